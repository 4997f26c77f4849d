// What a whole-file optimiser answers for one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qvng {

struct FileOptimizerResult {
    static constexpr std::int32_t kOptimized = 0;
    static constexpr std::int32_t kNotSmaller = 1;
    static constexpr std::int32_t kFailed = 2;
    // The user cancelled while the file was worked on; nothing was written.
    static constexpr std::int32_t kCancelled = 3;
    static constexpr std::int32_t kDiskFull = 4; // the output could not be written: the disk is full
    // Left as it is: the picture carries more metadata than one picture may (MetadataBudget).
    static constexpr std::int32_t kMetadataOverLimit = 5;
    static constexpr std::int32_t kTIFFAlreadyCompressed = 1000;
    static constexpr std::int32_t kTIFFUnsupportedTags = 1001;
    static constexpr std::size_t kMaxMessageLength = 2048;

    std::int32_t code = kOptimized;
    // Empty unless code is kFailed or a TIFF refusal; never longer than kMaxMessageLength.
    std::u16string message;

    static FileOptimizerResult make(std::int32_t code, std::u16string_view message = {}) {
        return {code, std::u16string(message.substr(0, kMaxMessageLength))};
    }
    // A failure that names its reason and the file as the error model words a detail:
    // "<text> [[<reason>,<file>]]".
    static FileOptimizerResult failed(std::u16string_view text, std::u16string_view reason, std::u16string_view file) {
        std::u16string message(text);
        message.append(u" [[").append(reason).append(u",").append(file).append(u"]]");
        return make(kFailed, message);
    }
};

} // namespace qvng
