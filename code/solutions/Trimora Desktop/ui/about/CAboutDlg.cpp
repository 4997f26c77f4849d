/*
 * Builds the About window entirely in the constructor and wires its two ways of reacting: the
 * legal notices link opens a help topic and OK ends the dialog. The helpers above the class set up
 * fonts, a coloured strip and a filled background, which the constructor stacks into a white upper
 * part, a sunken line and the button row. Both ways of ending go through done, with kDialogOK for
 * the button and kDialogCancel for close.
 */
#include "ui/about/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "help/HelpTopics.h"
#include "services/DialogIds.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "strings/ProductVersion.h"
#include "ui/TableText.h"
#include "ui/WidgetHandle.h"

namespace {

constexpr double kTitleScale = 2.4;
constexpr double kVersionScale = 1.5;

// A font has its size in pixels or in points, and pixelSize() is -1 when points were used, so the
// unit in use is the one scaled. Both branches drop the fraction: 9 points times 2.4 is 21.6 and
// becomes 21.
QFont scaled(const QFont& base, double factor) {
    QFont font = base;
    if (base.pixelSize() > 0)
        font.setPixelSize(static_cast<int>(base.pixelSize() * factor));
    else
        font.setPointSizeF(static_cast<int>(base.pointSizeF() * factor));
    return font;
}

// The band across the top, drawn in the product's colour without outline.
class Band : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect().adjusted(0, 0, 1, 0), QColor(117, 128, 175)); }
};

// The palette colour alone would not show, because a plain child widget leaves its background to
// the parent until autoFillBackground is on.
void filled(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CRMAwareDialog(parent) {
    setWindowTitle(tableText(IDS_ABOUT_TITLE));
    auto* outer = new QVBoxLayout(this);
    // No margin at the top and sides, so that the band and the white area reach the window's
    // edges; the texts and buttons bring their own margins.
    outer->setContentsMargins(0, 0, 0, 8);

    auto* upper = new QWidget;  // the white background of the upper part
    filled(*upper, Qt::white);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 12);
    auto* band = new Band;
    band->setFixedHeight(12);
    upperLayout->addWidget(band);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(20, 12, 20, 0);
    title_ = new QLabel(QString::fromStdU16String(
        formatMessage(loadString(IDS_ABOUT_PRODUCT_TITLE), {kMajorVersionText})));
    title_->setFont(scaled(title_->font(), kTitleScale));
    QPalette dark = title_->palette();
    dark.setColor(QPalette::WindowText, QColor(64, 64, 64));
    title_->setPalette(dark);
    version_ = new QLabel(tableText(IDS_VERSION_TEXT));
    version_->setFont(scaled(version_->font(), kVersionScale));
    auto* notice = new QLabel(tableText(IDS_COPYRIGHT));
    legal_ = new QLabel(tableText(IDS_LEGAL_NOTICES_LINK));
    // Replaces the label's default flags, so that the link can also be reached and opened from the
    // keyboard.
    legal_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(legal_, &QLabel::linkActivated, this, [this] { showHelpTopic(handleOf(this), kHelpTopicLegalNotices); });
    for (QLabel* label : {title_, version_, notice, legal_})
        texts->addWidget(label);
    upperLayout->addLayout(texts);
    outer->addWidget(upper);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->setContentsMargins(12, 0, 12, 0);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(kDialogOK); });
    outer->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Ok)->setFocus();
    // Ties the window to its layout's size hint: it grows with longer texts or larger fonts, and
    // the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void CAboutDlg::close() { done(kDialogCancel); }
