// The program's texts for the Qt views: a text of the string table by id.
#pragma once

#include <QString>

#include "settings/constants/StringResources.h"

inline QString tableText(int id) { return QString::fromStdU16String(loadString(id)); }
