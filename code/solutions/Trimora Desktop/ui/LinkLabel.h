// A label for a text of the string table with links ("<a>How do ...?</a>"): shown as links,
// reachable by mouse and keyboard. A link without a target gets "#", which Qt needs to draw
// and activate it.
#pragma once

#include <string>

class QLabel;

QLabel* makeLinkLabel(const std::u16string& text);
