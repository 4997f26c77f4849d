// A profile list of a dialog as ProfileDropdownController drives it: a drop-down list. The
// dialog hands the user's choices (QComboBox::activated) to the controller itself.
#pragma once

#include "settings/object/IProfileDropdownView.h"

class QComboBox;

class ComboBoxProfileDropdownView : public IProfileDropdownView {
public:
    explicit ComboBoxProfileDropdownView(QComboBox& list) : list_(list) {}
    virtual ~ComboBoxProfileDropdownView() = default;

    void addItem(const std::u16string& text) override;
    void clear() override;
    void select(std::int32_t index) override;

private:
    QComboBox& list_;
};
