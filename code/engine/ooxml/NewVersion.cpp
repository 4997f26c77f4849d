/*
 * Throws when docProps/app.xml exists and its major AppVersion reaches kOpenXMLThreshold; a
 * package without that part passes.
 */
#include "engine/ooxml/NewVersion.h"

#include "engine/ooxml/AppProperties.h"

NewVersion::NewVersion(const std::u16string& packagePath) {
    AppProperties properties(packagePath);
    if (properties.hasAppPart() && properties.isAppVersionAtLeast(kOpenXMLThreshold))
        throw NewVersionException(new StringErrorDetail(u"not yet supported"));
}
