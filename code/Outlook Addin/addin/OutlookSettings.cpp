/*
 * Turns the stored Outlook settings into the add-in's answers. Each read builds a new PPSettings,
 * so a change made on the settings page or by policy counts at the next call without any cache to
 * refresh.
 */
#include "Outlook Addin/addin/OutlookSettings.h"

#include <array>
#include <utility>

#include "Outlook Addin/settingspage/AttachmentSettings.h"
#include "Outlook Addin/strings/OutlookStringTable.h"

std::unique_ptr<PPSettings> readOutlookSettings() {
    return std::make_unique<PPSettings>(SettingsTypeOutlook, loadAttachmentProfiles());
}

bool defaultSwitchState() {
    try {
        const auto settings = readOutlookSettings();
        // Only the user-decides policy looks at the remembered status; a policy value outside the
        // known ones falls to the default branch and gives on.
        switch (settings->getAttachmentOptimization()) {
        case AttachmentOptimizationUserDecides: return settings->getOptimizationStatus();
        case AttachmentOptimizationAlwaysOff: return false;
        default: return true;
        }
    } catch (...) {
        return true;
    }
}

void saveSwitchAsDefault(bool state) {
    try {
        const auto settings = readOutlookSettings();
        // Under a fixed policy the click still changes its own window, but nothing is written.
        if (settings->getAttachmentOptimization() != AttachmentOptimizationUserDecides)
            return;
        settings->setOptimizationStatus(state);
        settings->save();
    } catch (...) {
        // The choice is only not remembered.
    }
}

std::u16string settingsSupertip(const PPSettings& settings) {
    // The table's order is the order of the lines in the tip.
    const std::array<std::pair<bool (PPSettings::*)() const, int>, 8> types{{
        {&PPSettings::getOptimizePowerPoint, IDS_TYPE_POWERPOINT},
        {&PPSettings::getOptimizeWord, IDS_TYPE_WORD},
        {&PPSettings::getOptimizeExcel, IDS_TYPE_EXCEL},
        {&PPSettings::getOptimizeJPEG, IDS_TYPE_JPEG},
        {&PPSettings::getOptimizePNG, IDS_TYPE_PNG},
        {&PPSettings::getOptimizeTIFF, IDS_TYPE_TIFF},
        {&PPSettings::getOptimizePDF, IDS_TYPE_PDF},
        {&PPSettings::getOptimizeZip, IDS_TYPE_ZIP},
    }};
    // The heading is dropped again when no getter answers true. With zip alone on, the result is
    // the heading, a line break and the zip text.
    std::u16string text = loadOutlookString(IDS_SUMMARY_HEAD);
    bool any = false;
    for (const auto& [get, id] : types)
        if ((settings.*get)()) {
            text += u"\n" + loadOutlookString(id);
            any = true;
        }
    return any ? text : loadOutlookString(IDS_NO_TYPES);
}
