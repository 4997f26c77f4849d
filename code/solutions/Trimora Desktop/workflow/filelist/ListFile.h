// The list file through which the integrations hand paths to the desktop program (they write it
// with the launcher's createListFile): UTF-16LE without byte-order mark, every line ended by one line feed (0A 00). When read,
// carriage returns are ignored, a last line without its line feed is not read, and lines that read
// exactly "ENDINPUT" are skipped. Outlook's form puts the zip target (a path or "NOCOMPRESSION")
// on the first line and a line "ENDINPUT" after the paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors/Exception.h"
#include "platform/os/Win32Error.h"

// The detail is the message for the user, naming the file and the reason.
TRM_DECLARE_EXCEPTION(ListFileException, IOException, u"List file refused");

inline constexpr std::u16string_view kEndInput = u"ENDINPUT";
inline constexpr std::u16string_view kNoCompression = u"NOCOMPRESSION";

// Caps on what a list file may hold; beyond them it is refused, not cut.
inline constexpr std::int64_t kMaxListFileBytes = 8 << 20;
inline constexpr std::size_t kMaxListFileLines = 32768;
inline constexpr std::size_t kMaxListFileLineLength = 32767; // UTF-16 units, the longest Windows path

// The lines of the file other than "ENDINPUT", in order. Throws ListFileException when the file
// cannot be read, is too large, holds too many or too long lines, or is not UTF-16 text (an odd
// size, a NUL character, an unpaired surrogate other than those that stand for the bytes of a
// name that are not UTF-8).
std::vector<std::u16string> readListFile(const std::u16string& path);

// Appends one result line (the text and its line feed) to the existing list file, as the Outlook
// form takes them after "ENDINPUT". ERROR_SUCCESS_, or why the line was not written whole; a
// missing file is not created.
os::Win32Error appendListFileLine(const std::u16string& path, const std::u16string& line);

// A list file that the program or an integration made for one launch: a file directly in the
// temporary folder named by the temporary-name rule with the prefix "qvs" or "trm" ("qvs1A2B.tmp").
// Only such files are deleted after reading; a list the caller names elsewhere is left alone.
bool isTemporaryListFile(const std::u16string& path);
