/*
 * Finds texts that a window cuts off and texts that bypass the string table, and runs a step once
 * for each language. clippedTexts has measures() turn each visible child widget into pairs of room
 * and need in pixels, and reports those whose need is larger. unmarkedTexts collects the texts of
 * the window and its visible children that carry neither mark, which has a meaning only while
 * MarkedTableTexts is the table in force. expectTextsFit chooses between the two by the code that
 * the language loops hand to their step. Those loops change the language and the table for the
 * whole program and put them back after the last step.
 */
#include "LayoutCheck.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWizardPage>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "i18n/AccessKey.h"
#include "i18n/UserLanguages.h"
#include "strings/DesktopStringResources.h"
#include "ui/report/ReportHeaderView.h"
#include "ui/language/ProgramLanguage.h"

namespace {

// The character that marks an access key is not drawn as such, so counting it would make a text
// look wider than it is.
QString shownText(const QString& text) {
    return QString::fromStdU16String(i18n::withoutAccessKey(text.toStdU16String()));
}

int textWidth(const QWidget& widget, const QString& text) { return widget.fontMetrics().horizontalAdvance(shownText(text)); }

// The room a push button gives its text: the style's contents rectangle less its icon.
int pushButtonRoom(const QPushButton& button) {
    // Filled by hand because the button's own initStyleOption is protected.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    int room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
    // The contents rectangle holds icon and text together: a 16 pixel icon takes 20 pixels from
    // the text's room.
    if (!button.icon().isNull())
        room -= button.iconSize().width() + 4;
    return room;
}

// The room is the field beside the arrow, as the style lays it out. The option is set to not
// editable because measures() leaves editable boxes out.
int comboRoom(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = false;
    option.currentText = combo.currentText();
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width();
}

// One text with its room and need in pixels. It counts as cut when need is larger than room; equal
// values fit.
struct Measure {
    QString text;
    int room = 0;
    int need = 0;
};

// What the control must show and the room it has (a text that wraps: its widest word, which
// it cannot wrap); nothing for controls without a text of their own.
std::vector<Measure> measures(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->text().isEmpty())
            return {};
        // For a label that does not wrap, the minimum size hint takes in the whole text, so one
        // expression serves both kinds.
        return {{label->text(), label->width(), label->minimumSizeHint().width()}};
    }
    if (const auto* view = qobject_cast<const QTextEdit*>(&widget)) {
        const QString text = view->toPlainText();
        if (text.isEmpty())
            return {};
        // The document is wider than the viewport when it holds something that cannot be wrapped.
        // Its width is a fraction and is rounded up, so 200.3 needs 201 pixels. The 40 characters
        // are just for the message.
        return {{text.left(40), view->viewport()->width(), static_cast<int>(std::ceil(view->document()->size().width()))}};
    }
    // Has to come before the QPushButton test: a command link is a push button too and would be
    // measured as a single line.
    if (qobject_cast<const QCommandLinkButton*>(&widget))
        return {}; // its title and note wrap
    if (const auto* button = qobject_cast<const QPushButton*>(&widget))
        return {{button->text(), pushButtonRoom(*button), textWidth(*button, button->text())}};
    if (qobject_cast<const QCheckBox*>(&widget) || qobject_cast<const QRadioButton*>(&widget) ||
        qobject_cast<const QToolButton*>(&widget)) {
        // The cast holds for all three, as each derives from QAbstractButton. Their size hint
        // includes the indicator or icon, so it is compared with the full width and not with the
        // text's part of it.
        const auto& button = static_cast<const QAbstractButton&>(widget);
        if (button.text().isEmpty())
            return {};
        return {{button.text(), button.width(), button.sizeHint().width()}};
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        return {{group->title(), group->width(), group->minimumSizeHint().width()}};
    if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
        std::vector<Measure> all;
        // The padding that the style adds to a tab's text. With a padding of 24, a text of 50
        // pixels needs a tab of 74.
        const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        for (int i = 0; i < tabs->count(); ++i)
            all.push_back({tabs->tabText(i), tabs->tabRect(i).width(), textWidth(*tabs, tabs->tabText(i)) + space});
        return all;
    }
    if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) {
        std::vector<Measure> all;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // Null for any other header, which then gets the general rule: the section less the margin
        // on both sides, so 100 pixels with a margin of 4 leave 92.
        const auto* report = dynamic_cast<const ReportHeaderView*>(header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString caption = header->model()->headerData(i, header->orientation()).toString();
            const int room = report ? report->captionRoom(i) : header->sectionSize(i) - 2 * margin;
            const int need = textWidth(*header, caption);
            // The header elides a caption as wide as its room too, as its font measures it whole.
            const bool elided = header->fontMetrics().elidedText(caption, Qt::ElideRight, room) != caption;
            // An elided caption must count as cut even if its measured width equals the room, so
            // its need is raised to at least one pixel more: room 80 and width 80 give a need of
            // 81.
            all.push_back({caption, room, elided ? std::max(need, room + 1) : need});
        }
        return all;
    }
    if (const auto* bar = qobject_cast<const QToolBar*>(&widget)) {
        // Buttons the bar has no room for go behind its extension arrow, out of sight.
        if (bar->orientation() != Qt::Horizontal)
            return {};
        // The size hint is the width with every button in sight. The title, or else the object
        // name, serves to name the bar in the message.
        return {{bar->windowTitle().isEmpty() ? bar->objectName() : bar->windowTitle(), bar->width(),
                 bar->sizeHint().width()}};
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        // The text of an editable box may be the user's own and can be scrolled, so it is not
        // measured.
        if (combo->isEditable() || combo->currentText().isEmpty())
            return {};
        return {{combo->currentText(), comboRoom(*combo), textWidth(*combo, combo->currentText())}};
    }
    return {};
}

// The table with every text between marks, English underneath.
class MarkedTableTexts : public IStringResources {
public:
    // The marks go around each text as it is loaded, so a text put together from several entries
    // has several pairs.
    std::u16string loadString(int id) const override { return u"\u27e6" + table_.loadString(id) + u"\u27e7"; }

private:
    DesktopStringResources table_;
};

// Numbers and screen sizes ("1024x768") are the same in every language.
bool hasWords(const QString& text) {
    // Sizes are removed before letters are looked for, because of their "x": "1024x768" leaves
    // nothing and needs no mark, while "1024x768 pixels" still has words.
    static const QRegularExpression screenSize(uR"(\d+x\d+)"_qs);
    static const QRegularExpression letter(uR"(\p{L})"_qs);
    return QString(text).remove(screenSize).contains(letter);
}

// Gathers the unmarked texts of one window, each with the kind of place it was found in. It keeps
// a reference to the data, so the caller's vector has to outlive it.
class UnmarkedTexts {
public:
    explicit UnmarkedTexts(const std::vector<QString>& data) : data_(data) {}

    void add(const char* what, const QString& text) {
        // One mark of either kind is enough, so a text made of a table entry and a file name
        // passes. Data must match the whole text: a path inside a longer unmarked sentence does
        // not excuse the sentence.
        if (hasWords(text) && !text.contains(QChar(0x27e6)) && !text.contains(QChar(0x27e7)) &&
            std::find(data_.begin(), data_.end(), text) == data_.end())
            found_.push_back(std::string(what) + " \"" + text.toStdString() + "\"");
    }
    void addActions(const QList<QAction*>& actions) {
        for (const QAction* action : actions) {
            if (action->isSeparator())
                continue;
            add("menu entry", action->text());
            // An action without a tooltip of its own answers with one made from its text, which
            // would report the same text twice.
            if (action->toolTip() != shownText(action->text()))
                add("menu entry's tooltip", action->toolTip());
            if (const QMenu* menu = action->menu())
                addActions(menu->actions());
        }
    }
    void addWidget(const QWidget& widget);
    // The entries of a list or tree, and of their child rows a few levels down.
    void addCells(const QAbstractItemModel& model, const QModelIndex& parent, int depth) {
        for (int row = 0; row < model.rowCount(parent); ++row)
            for (int column = 0; column < model.columnCount(parent); ++column) {
                const QModelIndex cell = model.index(row, column, parent);
                add("entry", model.data(cell).toString());
                add("entry's tooltip", model.data(cell, Qt::ToolTipRole).toString());
                // Child rows hang on the first column by Qt's convention. The top rows have depth
                // 0, so rows down to depth 4 are read, and the limit ends the walk in a model that
                // nests without end.
                if (column == 0 && depth < 4 && model.hasChildren(cell))
                    addCells(model, cell, depth + 1);
            }
    }
    // Can be called on an rvalue only, as it moves the list out and leaves the collector without
    // it.
    std::vector<std::string> found() && { return std::move(found_); }

private:
    const std::vector<QString>& data_;
    std::vector<std::string> found_;
};

// Qt's own texts, which come from Qt's translations: the standard buttons of a button box.
bool isStandardButton(const QAbstractButton& button) {
    // The cast gives null for a button with no parent or another kind of parent. Buttons added to
    // the box with a text of the program's own are NoButton and are still checked.
    const auto* box = qobject_cast<const QDialogButtonBox*>(button.parentWidget());
    return box && box->standardButton(const_cast<QAbstractButton*>(&button)) != QDialogButtonBox::NoButton;
}

void UnmarkedTexts::addWidget(const QWidget& widget) {
    // Outside the chain below, since a widget of any kind can have a tooltip.
    add("tooltip", widget.toolTip());
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        add("QLabel", label->text());
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        // Only the text of a standard button is left out; its tooltip has been added above.
        if (!isStandardButton(*button))
            add(button->metaObject()->className(), button->text());
        // A closed menu is not a visible child of the window, so its entries are reached through
        // the button.
        if (const auto* tool = qobject_cast<const QToolButton*>(button); tool && tool->menu())
            addActions(tool->menu()->actions());
    } else if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        add("QGroupBox", group->title());
    else if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            add("tab", tabs->tabText(i));
            add("tab's tooltip", tabs->tabToolTip(i));
        }
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        if (!combo->isEditable())
            for (int i = 0; i < combo->count(); ++i)
                add("drop-down entry", combo->itemText(i));
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget))
        add("placeholder", edit->placeholderText());
    else if (const auto* view = qobject_cast<const QTextEdit*>(&widget))
        add("text", view->toPlainText());
    else if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) {
        // Headers are handled before the general item views: a QHeaderView is a QAbstractItemView
        // too, and would have its model's cells read in place of its captions. A header without a
        // model has no captions to ask for.
        for (int i = 0; header->model() && i < header->count(); ++i)
            if (!header->isSectionHidden(i))
                add("column", header->model()->headerData(i, header->orientation()).toString());
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget)) {
        // A folder tree shows the file system's own names.
        if (view->model() && !qobject_cast<const QFileSystemModel*>(view->model()))
            addCells(*view->model(), QModelIndex(), 0);
    } else if (const auto* menuBar = qobject_cast<const QMenuBar*>(&widget))
        addActions(menuBar->actions());
    else if (const auto* page = qobject_cast<const QWizardPage*>(&widget)) {
        add("page title", page->title());
        add("page subtitle", page->subTitle());
    }
}

} // namespace

std::vector<std::string> unmarkedTexts(const QWidget& window, const std::vector<QString>& data) {
    UnmarkedTexts texts(data);
    texts.add("window title", window.windowTitle());
    // findChildren gives the descendants but not the window itself, which can be a wizard page or
    // another widget with texts.
    texts.addWidget(window);
    for (const QWidget* widget : window.findChildren<const QWidget*>())
        if (widget->isVisibleTo(&window))
            texts.addWidget(*widget);
    return std::move(texts).found();
}

std::vector<std::string> clippedTexts(const QWidget& window) {
    std::vector<std::string> cut;
    for (const QWidget* widget : window.findChildren<const QWidget*>()) {
        // Widgets on a tab or page that is not in front are passed over; a test has to bring the
        // page to the front and check again.
        if (!widget->isVisibleTo(&window))
            continue;
        // A tab bar or a header gives several measures, so one widget can add several lines.
        for (const Measure& m : measures(*widget))
            if (m.need > m.room)
                cut.push_back(std::string(widget->metaObject()->className()) + " \"" + shownText(m.text).toStdString() +
                              "\": " + std::to_string(m.room) + " px for a " + std::to_string(m.need) + " px text");
    }
    return cut;
}

void expectTextsFit(QWidget& window, const std::string& code, const std::string& name, const std::vector<QString>& data) {
    // As the user sees it: after the layouts took the last change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Layout requests were delivered just before; this handles what they set off, such as resizes,
    // so that the widths measured are the final ones.
    QCoreApplication::processEvents();
    // Taken before the checks, so that a window that fails has its picture too.
    screenshot(window, (name + "-" + code).c_str());
    // The marks make every text longer than the user would see it, so this pass does not look for
    // cut texts.
    if (code == kMarkedTexts) {
        for (const std::string& text : unmarkedTexts(window, data))
            ADD_FAILURE() << name << " shows a text that is not from the string table: " << text;
        return;
    }
    // ADD_FAILURE does not end the test, so one run lists all the cut texts of the window.
    for (const std::string& cut : clippedTexts(window))
        ADD_FAILURE() << name << " in " << code << ": " << cut;
}

void forEachLanguageOf(const i18n::ModuleStrings& table, const std::function<void(const std::string& code)>& step) {
    std::vector<std::string> codes;
    // English is held back and added after the loop, so it runs last and exactly once: de, en, fr
    // becomes de, fr, en.
    for (const auto& language : table.languages())
        if (language.code != "en")
            codes.emplace_back(language.code);
    codes.emplace_back("en");
    for (const std::string& code : codes) {
        setProgramLanguages({QString::fromStdString(code)});
        // Adds the language to each failure reported inside the step, including those of checks
        // that do not name it.
        SCOPED_TRACE(code);
        step(code);
    }
    // An ASSERT that fails in the step returns from the step alone, so the loop goes on and these
    // lines are still reached.
    setProgramLanguages({QStringLiteral("C")});
    i18n::useEnvironmentLanguages();
}

void forEachProgramLanguage(const std::function<void(const std::string& code)>& step) {
    forEachLanguageOf(desktopStrings(), step);
    // The marked table replaces the real one after the languages have had their turn, and the step
    // must build its window anew to pick up the marks.
    setStringResources(std::make_shared<MarkedTableTexts>());
    {
        SCOPED_TRACE(kMarkedTexts);
        step(kMarkedTexts);
    }
    // Without this, tests that run later in the same process would read marked texts. The
    // languages are chosen again once the new table is in place.
    setStringResources(std::make_shared<DesktopStringResources>());
    i18n::useEnvironmentLanguages();
}
