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
// (see writeTagVersionAndSize); the tag is then still in the file, with the size of the last pass.
// Failures of writing the tag pass to the caller.
[[nodiscard]] bool writeOfficeFileTag(const std::u16string& path, int detectedType, const ISettings* settings,
                                      bool serverEdition);

// Stores version 9.1.4 and the file's size in the tag and writes it, pass after pass until the
// recorded size equals the size afterwards (at most four passes: a package's size moves with the
// digits of the size and with how its properties part compresses). True when a pass matched.
[[nodiscard]] bool writeTagVersionAndSize(const std::u16string& path, bool serverEdition, IFileTag& tag);

// The file's size in bytes; 0 when nothing is found there.
std::int64_t getFileSize(const std::u16string& path);
