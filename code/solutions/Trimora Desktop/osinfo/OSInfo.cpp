/*
 * Builds the report texts from the fields the base class has parsed, falling back from the full
 * name to name plus version and then to "Unknown".
 */
#include "osinfo/OSInfo.h"

std::u16string OSInfo::name() const {
    if (std::u16string pretty = field("PRETTY_NAME"); !pretty.empty())
        return pretty;
    std::u16string name = field("NAME");
    if (name.empty())
        return u"Unknown";
    if (const std::u16string version = field("VERSION"); !version.empty())
        name += u" " + version;
    return name;
}

std::u16string OSInfo::kernel() const {
    std::u16string text = kernelName();
    // Empty parts add no space: "Linux", "" and "x86_64" give "Linux x86_64".
    for (const std::u16string* part : {&kernelRelease(), &machine()}) {
        if (!part->empty())
            text += (text.empty() ? u"" : u" ") + *part;
    }
    return text;
}
