// Inserting values into a text of the string table.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/os/Win32Error.h"

// Replaces "%1" to "%9" with the arguments (a missing argument leaves the marker empty) and "%%"
// with "%"; any other "%" stays as it is. Arguments are inserted verbatim, never re-scanned, but
// for the bytes of a file name that are not UTF-8, which show as U+FFFD: a message is for showing.
std::u16string formatMessage(std::u16string_view pattern, std::initializer_list<std::u16string_view> args);

// The system's text of an error without its closing line break and full stop, to end a sentence
// of the string table with; "error <code>" when the system has none.
std::u16string systemReasonText(os::Win32Error error);
