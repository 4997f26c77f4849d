// The results a modal window ends with, as the program and its callers count them.
#pragma once

inline constexpr int kDialogOK = 1;
inline constexpr int kDialogCancel = 2;
inline constexpr int kDialogRetry = 4;
inline constexpr int kDialogYes = 6;
inline constexpr int kDialogNo = 7;
inline constexpr int kDialogClose = 8;
