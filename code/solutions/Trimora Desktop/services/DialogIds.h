// The results a modal window ends with, as the program and its callers count them.
#pragma once

enum DialogId : int {
    DialogIdOk = 1,
    DialogIdCancel = 2,
    DialogIdRetry = 4,
    DialogIdYes = 6,
    DialogIdNo = 7,
    DialogIdClose = 8,
};
