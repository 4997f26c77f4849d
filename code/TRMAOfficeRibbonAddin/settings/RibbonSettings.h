// The ribbon button's place and texts, from the administrator's values under the machine's
// desktop settings key; each value that is missing, unreadable or not usable takes its default.
// Every text is ready to stand in the ribbon XML: position values are attribute texts, the
// label and tips escaped values; the custom attributes and namespace declarations are XML
// fragments by purpose and stand as the administrator wrote them.
#pragma once

#include <string>

struct RibbonSettings {
    std::u16string tab;          // "tab " and the tab's attribute
    std::u16string insertAfter;  // the group's insert-after attribute
    std::u16string group;        // the group's attributes
    std::u16string buttonCustom; // extra attributes of the button
    std::u16string screentip;
    std::u16string supertip;
    std::u16string label;
    std::u16string namespaceText; // extra declarations of the customUI element
    std::u16string size;          // "large" or "normal"

    // Reads "OfficeRibbonTab", "OfficeRibbonInsertAfterGroup", "OfficeRibbonGroup",
    // "OfficeRibbonButtonCustomXML", "OfficeRibbonButtonScreentip", "OfficeRibbonButtonSupertip",
    // "OfficeRibbonButtonLabel", "OfficeRibbonNamespace" and "OfficeRibbonLargeIcon". Never fails.
    static RibbonSettings read();
};
