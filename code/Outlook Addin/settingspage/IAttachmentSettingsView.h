// The attachment settings page as its controller sees it. Controls are named by their dialog ids.
#pragma once

#include <string>
#include <vector>

class IAttachmentSettingsView {
public:
    enum Control : int {
        kProfileList = 354,
        kMinEmailSize = 302,
        kCheckPDF = 299,
        kCheckPowerPoint = 294,
        kCheckWord = 296,
        kCheckExcel = 297,
        kCheckJPEG = 298,
        kCheckPNG = 304,
        kCheckTIFF = 306,
        kCheckZip = 300,
        kCheckAskFlatten = 295,
        kZipGroup = 355,
        kCheckEnableZip = 303,
        kZipSizeLabel = 316,
        kMinZippedSize = 305,
        kZipSizeUnit = 314,
        kReductionLabel = 317,
        kMinReduction = 307,
        kReductionUnit = 315,
        kCheckAskZip = 311,
        kCheckCustomExt = 309,
        kCustomExt = 310,
    };

    virtual ~IAttachmentSettingsView() = default;
    virtual void setProfiles(const std::vector<std::u16string>& names, int selected) = 0;
    // The selected entry's index.
    virtual int selectedProfile() const = 0;
    virtual bool isChecked(Control check) const = 0;
    virtual void setChecked(Control check, bool on) = 0;
    virtual std::u16string text(Control field) const = 0;
    virtual void setText(Control field, const std::u16string& text) = 0;
    virtual void enable(Control control, bool on) = 0;
    virtual void hide(Control control) = 0;
    // A warning box; then the focus goes to the field.
    virtual void warn(const std::u16string& text, Control focus) = 0;
};
