// Windows laid out for every language: the program's windows are built in each language of its
// string table and none of their texts may be cut.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

// The controls of the shown window that are narrower than their text (the access key removed):
// labels, push, check and radio buttons, tool buttons, group box titles, tabs and the current
// entry of a drop-down list. One line each: "QPushButton \"Optimieren\": 61 px for a 70 px text".
std::vector<std::string> clippedTexts(const QWidget& window);

// Fails the test for each cut text of the window, naming the window and the language; under Xvfb
// with TRM_SCREENSHOT_DIR set, saves a picture of it as "<name>-<code>".
void expectTextsFit(QWidget& window, const std::string& code, const std::string& name);

// Runs the step with each language of the program's table in force in turn (its texts and Qt's),
// English last, then hands the choice back to the environment.
void forEachProgramLanguage(const std::function<void(const std::string& code)>& step);
