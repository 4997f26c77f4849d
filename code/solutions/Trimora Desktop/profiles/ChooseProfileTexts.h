// What the profile chooser of an Explorer action shows: its caption, and for the actions that
// keep the originals the label of the output-location row.
#pragma once

#include <string>

#include "settings/constants/SettingsType.h"

struct ChooseProfileTexts {
    std::u16string caption;        // empty for actions that show no chooser
    std::u16string locationLabel;  // empty: the location row is hidden
};

ChooseProfileTexts chooseProfileTexts(ShellAction action);
