// Profile files come from the user's folder and from older versions: any bytes must read as a
// profile with values inside their rules, and write back to text that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/profiles/ProfileValueRules.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto profile = TRMProfileLoaderJSON::parseProfile(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const ImageSettings* s : {&profile->getPDFImageSettings(), &profile->getPPTImageSettings(),
                                   &profile->getWordImageSettings(), &profile->getExcelImageSettings(),
                                   &profile->getJPEGImageSettings()}) {
        if (s->jpegQuality < 1 || s->jpegQuality > 9 || !isAllowedScreenSize(s->screenWidth, s->screenHeight))
            std::abort();
    }
    auto again = TRMProfileLoaderJSON::parseProfile(TRMProfileLoaderJSON::profileText(*profile));
    if (!again->equals(*profile) || again->getVerMajor() != profile->getVerMajor())
        std::abort();
    return 0;
}
