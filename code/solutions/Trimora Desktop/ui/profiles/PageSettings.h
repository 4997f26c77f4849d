// Base of the five pages of the profile editor: the JPEG quality (1 to 9, changed only with
// its arrows), the resize check box with the list of target-screen sizes, and room for the
// format's own check boxes. A page reports its first showing and clicks on its resize box
// through the calls its sheet gives it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QWidget>

#include "settings/profiles/DisplaySize.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QVBoxLayout;

class PageSettings : public QWidget {
public:
    PageSettings(const QString& title, std::function<void()> onReady, std::function<void(bool)> onResizeToggled);

    const QString& title() const { return title_; }
    // The page is shown for the first time (in this run of the sheet).
    void initialize();

    // The size list's entries, in list order.
    void setDisplaySizes(const std::vector<DisplaySize>& sizes);
    // The first equal entry, else the third.
    void setDisplaySize(std::int32_t width, std::int32_t height);
    void getDisplaySize(std::int32_t& width, std::int32_t& height) const;
    // q below 1 shows 1, above 9 shows 9: the field cannot hold anything else.
    void setQuality(std::int32_t q);
    std::int32_t quality() const;

    QSpinBox* qualityBox() const { return quality_; }
    QCheckBox* resizeBox() const { return resize_; }
    QComboBox* sizeList() const { return sizes_; }
    // The page's controls in tab order.
    std::vector<QWidget*> focusChain() const;

protected:
    // Adds one of the format's check boxes below the size row.
    QCheckBox* addCheckBox(const QString& text);

private:
    QString title_;
    std::function<void()> onReady_;
    QSpinBox* quality_;
    QCheckBox* resize_;
    QComboBox* sizes_;
    QVBoxLayout* checkBoxes_;
    std::vector<DisplaySize> sizeValues_;
};
