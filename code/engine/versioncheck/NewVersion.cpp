/*
 * Compares a file's stored application version with a fixed threshold while the object is built,
 * one constructor for each file form; both end in refuse, so they throw the same exception and
 * detail.
 */
#include "engine/versioncheck/NewVersion.h"

#include "engine/ole/OLEStorage.h"
#include "engine/ooxml/AppProperties.h"

namespace {
[[noreturn]] void refuse() {
    throw NewVersionException(new StringErrorDetail(u"not yet supported"));
}
} // namespace

NewVersion::NewVersion(OLEStorage& source) {
    if (source.isVersionAtLeast(kCompoundFileThreshold))
        refuse();
}

NewVersion::NewVersion(const std::u16string& packagePath) {
    AppProperties properties(packagePath);
    if (properties.hasAppPart() && properties.isAppVersionAtLeast(kOpenXMLThreshold))
        refuse();
}
