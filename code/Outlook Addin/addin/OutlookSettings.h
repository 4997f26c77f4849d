// The Outlook context's settings as the add-in reads them, afresh for every decision: the switch
// of a new mail window, the remembered last choice, and the summary the settings buttons show.
#pragma once

#include <memory>
#include <string>

#include "settings/object/PPSettings.h"

std::unique_ptr<PPSettings> readOutlookSettings();

// The switch of a new mail window: by "Attachment optimization" (0: "Optimization status",
// 1: on, 2: off, other values: on); on when the settings cannot be read.
bool defaultSwitchState();
// Remembers the user's choice as the next window's default, unless a policy fixes the default.
void saveSwitchAsDefault(bool state);

// "Currently set to optimize:" and one line per file type that is on; the "no file types" text
// when none is.
std::u16string settingsSupertip(const PPSettings& settings);
