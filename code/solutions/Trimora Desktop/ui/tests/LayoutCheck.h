// Windows laid out for every language: the program's windows are built in each language of its
// string table and none of their texts may be cut; and once more with every text of the table
// marked, where every text the window shows must carry the mark: a text written in a view or a
// presenter instead of the table would stay English in every language.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "i18n/ModuleStrings.h"

// The controls of the shown window that are narrower than their text (the access key removed):
// labels (a wrapped one narrower than its widest word), text views, push, check and radio
// buttons, tool buttons, group box titles, tabs, column captions and the current entry of a
// drop-down list, and horizontal tool bars narrower than their buttons (which hide behind the
// bar's arrow). One line each: "QPushButton \"Optimieren\": 61 px for a 70 px text".
std::vector<std::string> clippedTexts(const QWidget& window);

// The pseudo-language of the last pass of forEachProgramLanguage: English with every text of the
// string table between "\u27e6" and "\u27e7".
inline constexpr const char* kMarkedTexts = "marked";

// The texts the window shows, menus and tooltips included, that carry no mark of the table: the
// title, labels, text views, buttons (not the standard buttons Qt translates), group boxes, tabs,
// drop-down entries, columns and the entries of lists, placeholders, menu and tool button
// entries, tooltips.
// The data are texts of the user's own (a file's name or path, an error's details) that it may
// show as they are.
std::vector<std::string> unmarkedTexts(const QWidget& window, const std::vector<QString>& data = {});

// Fails the test for each cut text of the window, naming the window and the language; under Xvfb
// with TRM_SCREENSHOT_DIR set, saves a picture of it as "<name>-<code>". In the marked pass it
// fails for each text that is neither from the table nor data instead.
void expectTextsFit(QWidget& window, const std::string& code, const std::string& name,
                    const std::vector<QString>& data = {});

// Runs the step with each language of the program's table in force in turn (its texts and Qt's),
// English, then the marked texts, then hands the choice back to the environment.
void forEachProgramLanguage(const std::function<void(const std::string& code)>& step);

// The same for another module's table (the mail add-in's windows), without the marked pass.
void forEachLanguageOf(const i18n::ModuleStrings& table, const std::function<void(const std::string& code)>& step);
