#include "LayoutCheck.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "i18n/AccessKey.h"
#include "i18n/UserLanguages.h"
#include "strings/DesktopStringResources.h"
#include "ui/language/ProgramLanguage.h"

namespace {

QString shownText(const QString& text) {
    return QString::fromStdU16String(i18n::withoutAccessKey(text.toStdU16String()));
}

int textWidth(const QWidget& widget, const QString& text) { return widget.fontMetrics().horizontalAdvance(shownText(text)); }

// The room a push button gives its text: the style's contents rectangle less its icon.
int pushButtonRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    int room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
    if (!button.icon().isNull())
        room -= button.iconSize().width() + 4;
    return room;
}

int comboRoom(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = false;
    option.currentText = combo.currentText();
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width();
}

struct Measure {
    QString text;
    int room = 0;
    int need = 0;
};

// What the control must show and the room it has; nothing for controls without a text of their
// own, or whose texts wrap.
std::vector<Measure> measures(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->wordWrap() || label->text().isEmpty())
            return {};
        return {{label->text(), label->width(), label->minimumSizeHint().width()}};
    }
    if (qobject_cast<const QCommandLinkButton*>(&widget))
        return {}; // its title and note wrap
    if (const auto* button = qobject_cast<const QPushButton*>(&widget))
        return {{button->text(), pushButtonRoom(*button), textWidth(*button, button->text())}};
    if (qobject_cast<const QCheckBox*>(&widget) || qobject_cast<const QRadioButton*>(&widget) ||
        qobject_cast<const QToolButton*>(&widget)) {
        const auto& button = static_cast<const QAbstractButton&>(widget);
        if (button.text().isEmpty())
            return {};
        return {{button.text(), button.width(), button.sizeHint().width()}};
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        return {{group->title(), group->width(), group->minimumSizeHint().width()}};
    if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
        std::vector<Measure> all;
        const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        for (int i = 0; i < tabs->count(); ++i)
            all.push_back({tabs->tabText(i), tabs->tabRect(i).width(), textWidth(*tabs, tabs->tabText(i)) + space});
        return all;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        if (combo->isEditable() || combo->currentText().isEmpty())
            return {};
        return {{combo->currentText(), comboRoom(*combo), textWidth(*combo, combo->currentText())}};
    }
    return {};
}

} // namespace

std::vector<std::string> clippedTexts(const QWidget& window) {
    std::vector<std::string> cut;
    for (const QWidget* widget : window.findChildren<const QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        for (const Measure& m : measures(*widget))
            if (m.need > m.room)
                cut.push_back(std::string(widget->metaObject()->className()) + " \"" + shownText(m.text).toStdString() +
                              "\": " + std::to_string(m.room) + " px for a " + std::to_string(m.need) + " px text");
    }
    return cut;
}

void expectTextsFit(QWidget& window, const std::string& code, const std::string& name) {
    // As the user sees it: after the layouts took the last change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    screenshot(window, (name + "-" + code).c_str());
    for (const std::string& cut : clippedTexts(window))
        ADD_FAILURE() << name << " in " << code << ": " << cut;
}

void forEachProgramLanguage(const std::function<void(const std::string& code)>& step) {
    std::vector<std::string> codes;
    for (const auto& language : desktopStrings().languages())
        if (language.code != "en")
            codes.emplace_back(language.code);
    codes.emplace_back("en");
    for (const std::string& code : codes) {
        setProgramLanguages({QString::fromStdString(code)});
        SCOPED_TRACE(code);
        step(code);
    }
    setProgramLanguages({QStringLiteral("C")});
    i18n::useEnvironmentLanguages();
}
