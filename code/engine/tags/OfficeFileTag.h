// Choosing the tag form for a file, and writing the tag after an optimisation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/tags/IFileTag.h"

class ISettings;

// A FileTagOLE when the file begins like a compound file, otherwise a FileTagOOXML. Opens nothing
// for writing, so read-only and shared files get the right form.
std::shared_ptr<IFileTag> createFileTag(const std::u16string& path);

// Writes version 9.1.4, the settings (when given) and the file's size after the whole tag is
// written. For Word and Excel Open XML packages (detected types 5 and 6) cropping and flattening
// are recorded as off. Returns false when the recorded size does not match the file's final size
// (see writeTagVersionAndSize); the tag is then complete and valid, its size a few bytes off,
// well within what the skip decision tolerates.
// Failures of writing the tag pass to the caller.
[[nodiscard]] bool writeOfficeFileTag(const std::u16string& path, int detectedType, const ISettings* settings,
                                      bool serverEdition);

// Stores version 9.1.4 and the file's size in the tag and writes it, pass after pass until the
// recorded size equals the size afterwards: the first pass adds the tag, the second records the
// new size, a third follows when the size gained a digit. A compressed package can swing between
// two sizes a byte apart (each number compresses to the other's size); then no pass matches and
// the answer is false, with the recorded size a few bytes off.
[[nodiscard]] bool writeTagVersionAndSize(const std::u16string& path, bool serverEdition, IFileTag& tag);

// The file's size in bytes; 0 when there is no file (also for a folder).
std::int64_t getFileSize(const std::u16string& path);
