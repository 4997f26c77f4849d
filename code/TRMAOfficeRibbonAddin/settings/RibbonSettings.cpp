/*
 * Builds the ribbon's XML pieces from registry values under one machine key, reading the registry
 * anew on each call. Position values are normalized first and shown texts are escaped, and in both
 * an empty result selects the default. The insert-after attribute has to be settled before the
 * group, whose default text contains it.
 */
#include "TRMAOfficeRibbonAddin/settings/RibbonSettings.h"

#include "TRMAOfficeRibbonAddin/settings/RibbonAttribute.h"
#include "TRMAOfficeRibbonAddin/settings/XmlText.h"
#include "TRMAOfficeRibbonAddin/strings/RibbonStringTable.h"
#include "TRMAOfficeRibbonAddin/utils/RegistryValues.h"
#include "settings/constants/RegistryNames.h"

namespace {

// The machine key of the desktop settings context.
std::u16string desktopMachineKey() { return std::u16string(registryRootPath) + std::u16string(contextSubkeys[0]); }

// The result of the registry call is not passed on: callers judge by the text alone, so a value
// that is present but empty counts as not set.
std::u16string readText(std::u16string_view valueName) {
    std::u16string text;
    readRegistryString(registry::RootKey::LocalMachine, desktopMachineKey(), valueName, text);
    return text;
}

// A text the button shows: the value, or the string-table default when it is empty.
std::u16string readShownText(std::u16string_view valueName, int defaultId) {
    std::u16string text = readText(valueName);
    return xmlAttributeText(text.empty() ? loadRibbonString(defaultId) : text);
}

// Takes the normalizer's empty text as "not usable"; the fallback must already be finished
// attribute text, since it is not normalized or escaped here.
std::u16string orDefault(std::u16string normalized, std::u16string_view fallback) {
    return normalized.empty() ? std::u16string(fallback) : normalized;
}

} // namespace

RibbonSettings RibbonSettings::read() {
    RibbonSettings s;
    s.tab = u"tab " + orDefault(normalizeTabAttributes(readText(u"OfficeRibbonTab")), u"idMso=\"TabHome\"");
    s.insertAfter = orDefault(normalizeAttribute(readText(u"OfficeRibbonInsertAfterGroup"), {u"insertAfterMso", u"insertAfterQ"}),
                              u"insertAfterMso=\"GroupFont\"");
    // A configured group replaces the whole text: it carries neither the label nor the position.
    s.group = orDefault(normalizeGroupAttributes(readText(u"OfficeRibbonGroup")),
                        u"idQ=\"trm:trmGroup\" label=\"Trimora\" " + s.insertAfter);
    s.buttonCustom = readText(u"OfficeRibbonButtonCustomXML");
    s.screentip = readShownText(u"OfficeRibbonButtonScreentip", IDS_DEFAULT_SCREENTIP);
    s.supertip = readShownText(u"OfficeRibbonButtonSupertip", IDS_DEFAULT_SUPERTIP);
    s.label = readShownText(u"OfficeRibbonButtonLabel", IDS_DEFAULT_LABEL);
    s.namespaceText = readText(u"OfficeRibbonNamespace");
    // Large needs both a successful boolean read and a nonzero value; a failed read gives "normal"
    // whatever was stored.
    std::uint8_t large = 0;
    const bool read = readRegistryBool(registry::RootKey::LocalMachine, desktopMachineKey(), u"OfficeRibbonLargeIcon", large);
    s.size = read && large != 0 ? u"large" : u"normal";
    return s;
}
