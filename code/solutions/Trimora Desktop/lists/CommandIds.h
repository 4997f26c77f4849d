// The commands of the list windows' bars and menus (the main window and the results dialog).
#pragma once

enum ListCommandId : int {
    ID_ADD_FILES = 167,
    ID_REMOVE = 169,
    ID_SEND_BY_EMAIL = 172,
    ID_OPEN_OPTIMIZED_LOCATION = 173,
    ID_OPEN_ORIGINAL_LOCATION = 174,
    ID_HELP_RESULTS = 175,
    ID_ADD_FOLDERS = 1224,
    ID_RESTART = 1245,
    ID_ZIP_AND_EMAIL = 32786,
    ID_OPEN_ORIGINAL = 32789,
    ID_OPEN = 32790,
    ID_ADD_TO_ZIP = 32798,
    ID_FILE_EXIT = 32808,
    ID_HELP_CONTENTS = 32809,
    ID_EXPORT = 32813,
};
