// Ids of the desktop program's texts, in id order; the English texts are in DesktopStringResources.cpp.
#pragma once

enum DesktopStringId : int {
    IDS_DIGITALLY_SIGNED_FILE = 141,
    IDS_ENCRYPTED_FILE = 164,
    IDS_FILE_TYPE_NOT_SUPPORTED = 179,
};
