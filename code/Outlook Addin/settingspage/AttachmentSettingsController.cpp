#include "Outlook Addin/settingspage/AttachmentSettingsController.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "Outlook Addin/strings/OutlookStringTable.h"
#include "settings/profiles/IProfileProvider.h"
#include "utils/TextConversion.h"

namespace {

using V = IAttachmentSettingsView;

// The checks and the settings they edit; the zip part's (ask zip, custom extension) are stored
// only while zipping is on.
struct CheckSetting {
    V::Control check;
    bool (PPSettings::*get)() const;
    void (PPSettings::*set)(bool);
};
constexpr std::array<CheckSetting, 10> kAlwaysStored{{
    {V::kCheckPDF, &PPSettings::getOptimizePDF, &PPSettings::setOptimizePDF},
    {V::kCheckPowerPoint, &PPSettings::getOptimizePowerPoint, &PPSettings::setOptimizePowerPoint},
    {V::kCheckWord, &PPSettings::getOptimizeWord, &PPSettings::setOptimizeWord},
    {V::kCheckExcel, &PPSettings::getOptimizeExcel, &PPSettings::setOptimizeExcel},
    {V::kCheckJPEG, &PPSettings::getOptimizeJPEG, &PPSettings::setOptimizeJPEG},
    {V::kCheckPNG, &PPSettings::getOptimizePNG, &PPSettings::setOptimizePNG},
    {V::kCheckTIFF, &PPSettings::getOptimizeTIFF, &PPSettings::setOptimizeTIFF},
    {V::kCheckZip, &PPSettings::getOptimizeZip, &PPSettings::setOptimizeZip},
    {V::kCheckAskFlatten, &PPSettings::getAskFlattenEO, &PPSettings::setAskFlattenEO},
    {V::kCheckEnableZip, &PPSettings::getEnableZip, &PPSettings::setEnableZip},
}};

// Enabled only while "Enable zip compression" is checked.
constexpr std::array<V::Control, 9> kZipControls{V::kCheckCustomExt, V::kCheckAskZip,   V::kCustomExt,
                                                 V::kMinZippedSize,  V::kMinReduction,  V::kZipSizeLabel,
                                                 V::kReductionLabel, V::kZipSizeUnit,   V::kReductionUnit};
constexpr std::array<V::Control, 12> kHiddenWithoutZip{
    V::kCheckEnableZip, V::kCheckAskFlatten, V::kCheckCustomExt, V::kCheckAskZip,   V::kCustomExt,   V::kMinZippedSize,
    V::kMinReduction,   V::kZipSizeLabel,    V::kReductionLabel, V::kZipSizeUnit,   V::kReductionUnit, V::kZipGroup};

// The value of a number field (digits only, checked before); past the 32-bit range it stays at
// the largest value, as the platform's conversion does.
std::int32_t numberValue(const std::u16string& text) {
    std::int64_t value = 0;
    for (const char16_t c : text)
        value = std::min<std::int64_t>(value * 10 + (c - u'0'), std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(value);
}

} // namespace

AttachmentSettingsController::AttachmentSettingsController(PPSettings& settings,
                                                           std::shared_ptr<IProfileProvider> profiles, bool hideZip,
                                                           IAttachmentSettingsView& view)
    : settings_(settings), profiles_(std::move(profiles)), hideZip_(hideZip), view_(view) {}

bool AttachmentSettingsController::isNumber(const std::u16string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

void AttachmentSettingsController::initialize() {
    profileNames_ = profiles_ ? profiles_->listProfileNames() : std::vector<std::u16string>{};
    const auto current = std::find(profileNames_.begin(), profileNames_.end(), settings_.getSettingsProfile());
    view_.setProfiles(profileNames_, current == profileNames_.end() ? 0 : static_cast<int>(current - profileNames_.begin()));
    for (const auto& entry : kAlwaysStored)
        view_.setChecked(entry.check, (settings_.*entry.get)());
    view_.setChecked(V::kCheckCustomExt, settings_.getUseCustomZipFileExt());
    view_.setChecked(V::kCheckAskZip, settings_.getAskZipAttachments());
    view_.setText(V::kMinEmailSize, qvutils::decimalText(settings_.getMinEmailSize()));
    view_.setText(V::kMinZippedSize, qvutils::decimalText(settings_.getMinZippedEmailSize()));
    view_.setText(V::kMinReduction, qvutils::decimalText(settings_.getMinZippedEmailReduction()));
    view_.setText(V::kCustomExt, settings_.getCustomZipFileExt());
    if (hideZip_) {
        for (const V::Control control : kHiddenWithoutZip)
            view_.hide(control);
    } else {
        zipClicked();
    }
}

void AttachmentSettingsController::zipClicked() {
    const bool zip = view_.isChecked(V::kCheckEnableZip);
    for (const V::Control control : kZipControls)
        view_.enable(control, zip);
    if (zip)
        view_.enable(V::kCustomExt, view_.isChecked(V::kCheckCustomExt));
}

bool AttachmentSettingsController::checkNumbers() {
    for (const V::Control field : {V::kMinEmailSize, V::kMinZippedSize})
        if (!isNumber(view_.text(field))) {
            view_.warn(loadOutlookString(IDS_IGNORE_BELOW_NUMBER), field);
            return false;
        }
    const std::u16string reduction = view_.text(V::kMinReduction);
    if (!isNumber(reduction) || numberValue(reduction) >= 100) {
        view_.warn(loadOutlookString(isNumber(reduction) ? IDS_REDUCTION_RANGE : IDS_REDUCTION_NUMBER),
                   V::kMinReduction);
        return false;
    }
    return true;
}

void AttachmentSettingsController::store() {
    for (const auto& entry : kAlwaysStored)
        (settings_.*entry.set)(view_.isChecked(entry.check));
    settings_.setMinEmailSize(numberValue(view_.text(V::kMinEmailSize)));
    if (view_.isChecked(V::kCheckEnableZip)) {
        settings_.setMinZippedEmailSize(numberValue(view_.text(V::kMinZippedSize)));
        settings_.setMinZippedEmailReduction(numberValue(view_.text(V::kMinReduction)));
        settings_.setUseCustomZipFileExt(view_.isChecked(V::kCheckCustomExt));
        settings_.setAskZipAttachments(view_.isChecked(V::kCheckAskZip));
        if (view_.isChecked(V::kCheckCustomExt))
            settings_.setCustomZipFileExt(view_.text(V::kCustomExt));
    }
    // Entry 0 is the default profile, stored as the empty name.
    const int selected = view_.selectedProfile();
    settings_.setSettingsProfile(selected > 0 && static_cast<std::size_t>(selected) < profileNames_.size()
                                     ? profileNames_[static_cast<std::size_t>(selected)]
                                     : std::u16string());
}

bool AttachmentSettingsController::ok() {
    if (!checkNumbers())
        return false;
    store();
    return true;
}
