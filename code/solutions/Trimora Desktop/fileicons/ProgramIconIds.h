// The program's own pictures by resource id: the icons of the file kinds, the generic file icon,
// the list's status icons and the empty list's drop picture. The views draw them (ui/icons/).
#pragma once

enum ProgramIconId : int {
    IDI_FILE_JPEG = 248,
    IDI_FILE_PDF = 249,
    IDI_FILE_POWERPOINT = 250,
    IDI_FILE_WORD = 251,
    IDI_FILE_EXCEL = 252,
    IDI_FILE_ZIP = 253,
    IDB_DROP_FILES = 255, // the picture on an empty list
    IDI_FILE_GENERIC = 257,
    IDI_FILE_PNG = 279,
    IDI_FILE_TIFF = 280,
    IDI_STATUS_NOT_REDUCED = 1210, // skipped, failed with a reason, not reduced
    IDI_STATUS_ERROR = 1211,
};
