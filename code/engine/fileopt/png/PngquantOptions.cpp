/*
 * Turns a pngquant command line into PngquantOptions, walking the arguments once and checking each
 * value before storing it. The parser sorts each argument into option, colour count or input path,
 * and the position it keeps is shared with the code that fetches option values, so a value taken
 * from the next argument is not read again as an argument. The first error stops the walk with an
 * exit code and a message, and settings stored before it remain. The default output name is worked
 * out last, because it depends on the input and the dithering.
 */
#include "engine/fileopt/png/PngquantOptions.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace qvng {

namespace {

// The whole text has to be the number: from_chars stops at the first character that does not fit,
// so "80x" fails on the end check, and empty text, a leading space or "+", or a value too large
// for int also give nullopt.
std::optional<int> integerIn(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<float> fractionIn(std::string_view text, float low, float high) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The range test is written as a negated "inside" so that NaN, which from_chars accepts and
    // which fails every comparison, is refused too.
    if (error != std::errc() || end != text.data() + text.size() || !(value >= low && value <= high))
        return std::nullopt;
    return value;
}

// "MIN-MAX" or "MAX" (then MIN is 0), each 0 to 100 and MIN not above MAX.
bool parseQuality(std::string_view text, PngquantOptions& options) {
    // Splits at the first dash: "65-80" gives 65 and 80, "70" gives 0 and 70. An empty side, as in
    // "-80" or "65-", is refused by integerIn. Both options are stored only after all checks, so a
    // bad text changes neither.
    const std::size_t dash = text.find('-');
    const auto min =
        dash == std::string_view::npos ? std::optional<int>(0) : integerIn(text.substr(0, dash), 0, 100);
    const auto max = integerIn(dash == std::string_view::npos ? text : text.substr(dash + 1), 0, 100);
    if (!min || !max || *min > *max)
        return false;
    options.minQuality = *min;
    options.maxQuality = *max;
    return true;
}

// Holds references to the caller's arguments and options, and is meant for a single parse.
class Parser {
public:
    Parser(int argc, const char* const argv[], PngquantOptions& options)
        : argc_(argc), argv_(argv), options_(options) {}

    int parse() {
        bool optionsEnded = false;
        bool colourCountSeen = false;
        int inputs = 0;
        for (index_ = 1; index_ < argc_; ++index_) {
            const std::string_view arg = argv_[index_];
            // Only the first "--" is consumed; after it, arguments such as "-x.png" or "256" are
            // taken as file names.
            if (!optionsEnded && arg == "--") {
                optionsEnded = true;
            } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
                if (const int code = option(arg); code != kPngquantSuccess)
                    return code;
            } else if (!optionsEnded && inputs == 0 && !colourCountSeen && isDigits(arg)) {
                // A digits-only argument counts as the number of colours only before the input and
                // only once: in "64 a.png" it is 64 colours, in "64 32" the input is "32". One out
                // of range, such as "300", is an error and not a file name.
                const auto colours = integerIn(arg, 2, 256);
                if (!colours)
                    return fail(kPngquantInvalidArgument,
                                "the number of colours must be 2 to 256: " + std::string(arg));
                options_.maxColours = *colours;
                colourCountSeen = true;
            } else {
                if (arg == "-")
                    return fail(kPngquantInvalidArgument, "standard input and output are not supported");
                if (++inputs > 1)
                    return fail(kPngquantInvalidArgument, "only one input file is supported");
                options_.inputPath = arg;
            }
        }
        if (inputs == 0)
            return fail(kPngquantMissingArgument, "no input file");
        // Done after the loop, since -o or --nofs may follow the input path.
        if (options_.outputPath.empty())
            options_.outputPath = defaultOutputPath();
        return kPngquantSuccess;
    }

private:
    static bool isDigits(std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    }

    // Returns the code it is given, so that callers can record the message and leave in one
    // statement.
    int fail(int code, std::string why) {
        options_.failure = std::move(why);
        return code;
    }

    // The value of an option: after "=" in the same argument, else the next argument.
    std::optional<std::string_view> value(std::string_view& name) {
        // Cuts name down to the part before the first "=", so the caller compares and reports the
        // bare option: "--speed=3" leaves "--speed" and returns "3". A further "=" stays in the
        // value.
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            const std::string_view attached = name.substr(equals + 1);
            name = name.substr(0, equals);
            return attached;
        }
        if (index_ + 1 >= argc_)
            return std::nullopt;
        // Moves the index that parse() loops on, so the value is skipped there. It is taken
        // whatever it looks like: after "-o", even "--force" is the path.
        return std::string_view(argv_[++index_]);
    }

    int option(std::string_view arg) {
        std::string_view name = arg;
        if (name == "-f" || name == "--force") {
            options_.force = true;
        } else if (name == "--skip-if-larger") {
            options_.skipIfLarger = true;
        } else if (name == "--strip") {
            options_.strip = true;
        } else if (name == "--nofs" || name == "--ordered") {
            options_.floyd = 0.0f;
        } else if (name == "--floyd") {
            options_.floyd = 1.0f;
        } else if (name.rfind("--floyd=", 0) == 0) {
            // 8 is the length of "--floyd=". The level can only be attached, because a bare
            // "--floyd" means full dithering and leaves the next argument alone.
            const auto level = fractionIn(name.substr(8), 0.0f, 1.0f);
            if (!level)
                return fail(kPngquantInvalidArgument,
                            "--floyd takes a level from 0 to 1: " + std::string(arg));
            options_.floyd = *level;
        } else if (isValued(name)) {
            const auto given = value(name);
            if (!given)
                return fail(kPngquantMissingArgument, std::string(name) + " needs a value");
            return valued(name, *given);
        } else {
            return fail(kPngquantInvalidArgument, "unknown option " + std::string(arg));
        }
        return kPngquantSuccess;
    }

    // Looks only at the part before "=", or at the whole name when there is none, since find then
    // gives npos; value() does the actual split later.
    static bool isValued(std::string_view name) {
        const std::string_view bare = name.substr(0, name.find('='));
        return bare == "-o" || bare == "--output" || bare == "-s" || bare == "--speed" || bare == "-Q" ||
               bare == "--quality";
    }

    // Expects a name that isValued() accepted and value() trimmed, so whatever is neither output
    // nor speed must be the quality.
    int valued(std::string_view name, std::string_view given) {
        if (name == "-o" || name == "--output") {
            if (given.empty())
                return fail(kPngquantInvalidArgument, "the output path is empty");
            options_.outputPath = given;
        } else if (name == "-s" || name == "--speed") {
            const auto speed = integerIn(given, 1, 11);
            if (!speed)
                return fail(kPngquantInvalidArgument, "the speed must be 1 to 11: " + std::string(given));
            options_.speed = *speed;
        } else if (!parseQuality(given, options_)) {
            return fail(kPngquantInvalidArgument,
                        "the quality must be MIN-MAX from 0 to 100: " + std::string(given));
        }
        return kPngquantSuccess;
    }

    // The program's default output name: the input without ".png", then "-fs8.png" (dithered) or
    // "-or8.png".
    std::string defaultOutputPath() const {
        std::string path = options_.inputPath;
        // The size check keeps a bare ".png" from becoming an empty stem. "a.png" gives
        // "a-fs8.png" when dithered, while an ending in mixed case such as ".Png" is kept and
        // added to.
        if (path.size() > 4 && (path.ends_with(".png") || path.ends_with(".PNG")))
            path.resize(path.size() - 4);
        return path + (options_.floyd > 0.0f ? "-fs8.png" : "-or8.png");
    }

    int argc_;
    const char* const* argv_;
    PngquantOptions& options_;
    // A member and not a loop variable, because value() advances it too.
    int index_ = 0;
};

} // namespace

// Parsing starts at argv[1], so argv[0] is ignored. Options that the command line does not mention
// keep what the caller had in them, including an output path already set.
int pngquant_parse_options(int argc, const char* const argv[], PngquantOptions* options) {
    if (options == nullptr || argv == nullptr)
        return kPngquantMissingArgument;
    return Parser(argc, argv, *options).parse();
}

} // namespace qvng
