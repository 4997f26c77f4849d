#include "ui/commandbar/CTRMDialogWithCommandBar.h"

#include <algorithm>

#include <QEvent>
#include <QResizeEvent>

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "ui/HighContrast.h"
#include "ui/TableText.h"
#include "ui/commandbar/CTRMCommandBarTheme.h"
#include "ui/commandbar/CTRMControlPaddedPopup.h"
#include "ui/icons/ProgramIcons.h"

namespace {

constexpr QRgb kTopColour = qRgb(232, 239, 247);
constexpr QRgb kBandColour = qRgb(201, 224, 247);
constexpr QRgb kBodyColour = qRgb(245, 246, 247);
constexpr int kDefaultTextStart = 5;
constexpr const char* kCommandProperty = "trimoraCommand";


int commandOf(const QAction* action) {
    const QVariant id = action->property(kCommandProperty);
    return id.isValid() ? id.toInt() : -1;
}

// The action of the command among the menu's items and their submenus.
QAction* findInMenu(const QList<QAction*>& actions, int commandId) {
    for (QAction* action : actions) {
        if (commandOf(action) == commandId)
            return action;
        if (action->menu()) {
            if (QAction* found = findInMenu(action->menu()->actions(), commandId))
                return found;
        }
    }
    return nullptr;
}

} // namespace

CTRMDialogWithCommandBar::CTRMDialogWithCommandBar(QWidget* parent, bool showDropPicture, bool hasMenu)
    : CRMAwareCXTResizeDialog(parent), hasMenu_(hasMenu), layout_(new QVBoxLayout(this)), list_(this),
      content_(new QVBoxLayout) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(&list_, 1);
    // The bars and the list touch the window's edges; the controls under the list are spaced and
    // framed as the style says, which a layout inside the list's own would not be.
    auto* content = new QWidget;
    content->setLayout(content_);
    layout_->addWidget(content);
    list_.setTextPositioner(this);
    if (showDropPicture)
        list_.setDropPicture(dropPicture());
    list_.rowsView().viewport()->installEventFilter(this);
}

CTRMDialogWithCommandBar::~CTRMDialogWithCommandBar() {
    // The bars go before the theme they are drawn with.
    delete mainBar_;
    delete menuBar_;
}

bool CTRMDialogWithCommandBar::initCommandBars() {
    if (barsReady_)
        return true;
    const bool desktopColours = highContrast(palette());
    const QColor flat = palette().color(QPalette::Light);
    theme_ = std::make_unique<CTRMCommandBarTheme>(desktopColours ? flat : QColor(kTopColour),
                                                   desktopColours ? flat : QColor(kBandColour),
                                                   desktopColours ? palette().color(QPalette::Window) : QColor(kBodyColour));
    if (hasMenu_) {
        menuBar_ = new QMenuBar(this);
        menuBar_->setObjectName(u"Menu Bar"_qs);
        menuBar_->setStyle(theme_.get());
        layout_->setMenuBar(menuBar_);
    }
    mainBar_ = new QToolBar(this);
    mainBar_->setObjectName(u"MainBar"_qs);
    mainBar_->setStyle(theme_.get());
    mainBar_->setMovable(false);
    mainBar_->setFloatable(false);
    mainBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mainBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    layout_->insertWidget(0, mainBar_);
    // The columns line up under the bar's first caption, so they follow the bar's layout too.
    mainBar_->installEventFilter(this);
    barsReady_ = true;
    return true;
}

QAction* CTRMDialogWithCommandBar::commandAction(const QString& caption, int commandId, QObject* parent) {
    auto* action = new QAction(caption, parent);
    action->setProperty(kCommandProperty, commandId);
    connect(action, &QAction::triggered, this, [this, commandId] { onCommand(commandId); });
    return action;
}

void CTRMDialogWithCommandBar::addPaddedButton(int commandId, int captionId, int tooltipId) {
    if (!barsReady_)
        return;
    QAction* action = commandAction(tableText(captionId), commandId, mainBar_);
    action->setToolTip(tableText(tooltipId));
    auto* button = new CTRMControlPaddedButton(mainBar_);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mainBar_->addWidget(button)->setProperty(kCommandProperty, commandId);
    keepEveryButtonShown();
}

void CTRMDialogWithCommandBar::addPaddedPopup(const std::vector<PopupEntry>& entries, int tooltipId) {
    if (!barsReady_ || entries.empty())
        return;
    QAction* face = commandAction(tableText(entries.front().captionId), entries.front().commandId, mainBar_);
    auto* button = new CTRMControlPaddedPopup(tableText(tooltipId), tableText(IDS_MORE_OPTIONS), mainBar_);
    button->setDefaultAction(face);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(button);
    for (auto entry = entries.begin() + 1; entry != entries.end(); ++entry)
        menu->addAction(commandAction(tableText(entry->captionId), entry->commandId, menu));
    button->setMenu(menu);
    mainBar_->addWidget(button)->setProperty(kCommandProperty, entries.front().commandId);
    keepEveryButtonShown();
}

void CTRMDialogWithCommandBar::keepEveryButtonShown() {
    // The bar would put the buttons it has no room for behind its extension arrow; the window
    // grows instead, however long the buttons' texts run in the user's language.
    mainBar_->setMinimumWidth(mainBar_->sizeHint().width());
}

QAction* CTRMDialogWithCommandBar::addMenuCommand(QMenu& menu, const QString& caption, int commandId) {
    QAction* action = commandAction(caption, commandId, &menu);
    menu.addAction(action);
    return action;
}

QAction* CTRMDialogWithCommandBar::updateCommandStates(int commandId, const ICommandButtonStateController& controller) {
    const bool enabled = controller.isEnabled(commandId);
    QAction* found = nullptr;
    if (mainBar_) {
        for (QAction* holder : mainBar_->actions()) {
            if (commandOf(holder) != commandId)
                continue;
            if (auto* button = qobject_cast<QToolButton*>(mainBar_->widgetForAction(holder)))
                found = button->defaultAction();
            break;
        }
    }
    if (found)
        found->setEnabled(enabled);
    if (menuBar_) {
        if (QAction* item = findInMenu(menuBar_->actions(), commandId))
            item->setEnabled(enabled);
    }
    return found;
}

int CTRMDialogWithCommandBar::textStart() const {
    if (!mainBar_ || mainBar_->actions().isEmpty())
        return kDefaultTextStart;
    const auto* button = qobject_cast<const QToolButton*>(mainBar_->widgetForAction(mainBar_->actions().front()));
    if (!button)
        return kDefaultTextStart;
    int face = button->width();
    if (const auto* popup = dynamic_cast<const CTRMControlPaddedPopup*>(button))
        face -= popup->arrowRect().width();
    const int caption = mainBar_->fontMetrics().horizontalAdvance(button->text());
    const QPoint start = button->mapTo(this, QPoint(face / 2 - caption / 2, 0));
    return list_.rowsView().viewport()->mapFrom(this, start).x();
}

void CTRMDialogWithCommandBar::columnsFollow(QWidget& widget) {
    followed_.push_back(&widget);
    widget.installEventFilter(this);
}

bool CTRMDialogWithCommandBar::eventFilter(QObject* watched, QEvent* event) {
    // Only a change of the list's width: a horizontal scroll bar that shows while the user drags a
    // column wider takes height, and the columns stay as the user drags them.
    const bool listResized = event->type() == QEvent::Resize && watched == list_.rowsView().viewport() &&
                             static_cast<QResizeEvent*>(event)->oldSize().width() != list_.rowsView().viewport()->width();
    // The bar's own layout has placed its buttons by the time its filters see these events.
    const bool barLaidOut = watched == mainBar_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest);
    // Controls under the list are placed by their own layout after the list got its width.
    const bool followedMoved = (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
                               std::find(followed_.begin(), followed_.end(), watched) != followed_.end();
    if ((listResized || barLaidOut || followedMoved) && listReady_ && !isMinimized())
        recalculateColumns(list_.rowsView().viewport()->width() - list_.columnCount());
    return CRMAwareCXTResizeDialog::eventFilter(watched, event);
}
