/*
 * Shows a task dialog modally and returns the id of the button that ended it. The window is built
 * completely from the content before it runs; command links and common buttons then end it through
 * done with their own ids, while Escape and the window's close button end it with the cancel id,
 * if the content allows that. Links in the content and footer do not end the dialog: their targets
 * go to the caller's function while it stays open. The check box is read after the run, while the
 * window still exists.
 */
#include "ui/taskdialog/QtTaskDialogHost.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCommandLinkButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "modal/OpenModalWindows.h"
#include "ui/ForeignOwner.h"
#include "ui/WidgetHandle.h"
#include "ui/WrappingText.h"

// Walks the links from left to right, escaping the stretch before each one and at last the rest.
// With one link from 5 up to 20 in a text of 30 characters, the plain parts are 0 to 4 and 20 to
// 29.
QString linkTextToHtml(const std::u16string& text) {
    // The caption is matched lazily, so two links in one text stay two instead of merging from the
    // first opening to the last closing tag. It may run over line breaks. Without a target the
    // first group is empty, and the link is written with an empty target.
    static const QRegularExpression link(uR"re(<a(?:\s+href\s*=\s*"([^"]*)")?\s*>(.*?)</a>)re"_qs,
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString source = QString::fromStdU16String(text);
    QString html;
    qsizetype at = 0;
    // Escaping comes before the line breaks are replaced; the other way round the inserted break
    // tags would be escaped too and show up as text.
    auto plain = [](const QString& part) { return part.toHtmlEscaped().replace(u'\n', u"<br>"_qs); };
    for (auto it = link.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += plain(source.mid(at, m.capturedStart() - at));
        html += u"<a href=\""_qs + m.captured(1).toHtmlEscaped() + u"\">"_qs + plain(m.captured(2)) + u"</a>"_qs;
        at = m.capturedEnd();
    }
    return html + plain(source.mid(at));
}

namespace {

// The content and the footer: texts that name files and folders, whose names may run wider than
// the window without a blank.
WrappingText* richText(const std::u16string& text, const std::function<void(const std::u16string&)>& onLink) {
    // The lambda holds its own copy of onLink. The widget has no parent here; the layout it is
    // added to gives it one, and with it an owner.
    return new WrappingText(linkTextToHtml(text), WrappingText::Rich,
                            [onLink](const QString& target) { onLink(target.toStdU16String()); });
}

// A custom icon goes before the standard ones. An icon value without a case gives a null icon, for
// which the constructor leaves out the icon label, so the texts start at the left edge.
QIcon mainIcon(const TaskDialogContent& content, const QStyle& style) {
    if (!content.customIcon.empty())
        return QIcon(QString::fromStdU16String(content.customIcon));
    switch (content.icon) {
    case TaskDialogIconWarning:
    case TaskDialogIconShield:
        return style.standardIcon(QStyle::SP_MessageBoxWarning);
    case TaskDialogIconError:
        return style.standardIcon(QStyle::SP_MessageBoxCritical);
    case TaskDialogIconInformation:
        return style.standardIcon(QStyle::SP_MessageBoxInformation);
    case TaskDialogIconQuestion:
        return style.standardIcon(QStyle::SP_MessageBoxQuestion);
    default:
        return {};
    }
}

// Each way out of the dialog ends in done, whose argument becomes the result of exec and so of
// run. The buttons pass their ids directly and work even when cancelling is not allowed; close,
// reject and closeEvent respect allowCancellation_.
class TaskDialogWindow : public QDialog, public IRMAware {
public:
    TaskDialogWindow(QWidget* parent, const TaskDialogContent& content, const std::function<void(const std::u16string&)>& onLink);

    // A box already answered (the end of the session answers message boxes first) keeps its answer.
    void close() override {
        // done hides the window, so a hidden one has its result already, and a second done would
        // replace it with the cancel id.
        if (isVisible())
            reject();
    }
    void reject() override {
        // Escape arrives here. The cancel id is passed in place of QDialog's own rejected code
        // because run hands the result on as a button id.
        if (allowCancellation_)
            done(kDialogCancel);
    }
    bool verificationChecked() const { return verification_ && verification_->isChecked(); }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        // Qt sizes a new window for its texts' widest lines, then narrows it to two thirds of the
        // screen: the texts wrap into more lines than the height was made for.
        if (!fitted_) {
            // Only the first show fits the height; a later one keeps the size the window has then.
            fitted_ = true;
            fitHeight();
        }
    }
    void closeEvent(QCloseEvent* event) override {
        if (allowCancellation_)
            done(kDialogCancel);
        // Ignored in both cases: done has already ended the dialog, and where cancelling is not
        // allowed this is what keeps the window open.
        event->ignore();
    }

private:
    // Grows or shrinks to the height the wrapped texts need at the window's width.
    void fitHeight() {
        // The white area's own layout learns of the shown or hidden details first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The layout must be current before heightForWidth is asked, or the answer would still
        // count details that were just hidden, or miss those just shown.
        layout()->activate();
        // The width stays. Without a height that depends on the width, heightForWidth answers -1
        // and the minimum height holds.
        resize(width(), std::max(minimumHeight(), heightForWidth(width())));
    }
    // The common buttons in the box; returns the one whose result is defaultButton (null if none).
    QPushButton* addCommonButtons(QDialogButtonBox& box, const TaskDialogCommonButtons& common, int defaultButton);

    bool allowCancellation_;
    bool fitted_ = false;
    // Stays null when the content has no verification text; verificationChecked then answers
    // false.
    QCheckBox* verification_ = nullptr;
};

TaskDialogWindow::TaskDialogWindow(QWidget* parent, const TaskDialogContent& content,
                                   const std::function<void(const std::u16string&)>& onLink)
    : QDialog(parent), allowCancellation_(content.allowCancellation) {
    QPushButton* defaultButton = nullptr;
    setWindowTitle(QString::fromStdU16String(content.windowTitle));
    // Takes the close button off the title bar. Escape and close requests from the window manager
    // still come, which is why reject and closeEvent check the flag as well.
    if (!allowCancellation_)
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* outer = new QVBoxLayout(this);

    // The white main area: icon beside the instruction, content, command links and details.
    auto* main = new QFrame;
    main->setAutoFillBackground(true);
    main->setBackgroundRole(QPalette::Base);
    auto* mainRow = new QHBoxLayout(main);
    const QIcon icon = mainIcon(content, *style());
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel;
        iconLabel->setPixmap(icon.pixmap(32, 32));
        iconLabel->setAlignment(Qt::AlignTop);
        mainRow->addWidget(iconLabel);
    }
    auto* texts = new QVBoxLayout;
    mainRow->addLayout(texts, 1);
    if (!content.mainInstruction.empty()) {
        auto* instruction = new QLabel(QString::fromStdU16String(content.mainInstruction));
        QFont font = instruction->font();
        // A 10-point dialog font gives an instruction of 13.5 points.
        font.setPointSizeF(font.pointSizeF() * 1.35);
        instruction->setFont(font);
        instruction->setStyleSheet(u"color: #1f3c88;"_qs);
        instruction->setWordWrap(true);
        texts->addWidget(instruction);
    }
    if (!content.content.empty())
        texts->addWidget(richText(content.content, onLink));
    for (const auto& button : content.buttons) {
        const QString text = QString::fromStdU16String(button.text);
        const qsizetype lineBreak = text.indexOf(u'\n');
        // The first line is the caption and the rest the description: "Save", a line break and
        // "Keep both files" fill both parts. Without a break the index is -1, for which left
        // returns the whole text.
        auto* link = new QCommandLinkButton(text.left(lineBreak), lineBreak < 0 ? QString() : text.mid(lineBreak + 1));
        // Copied for the lambda, which runs long after the loop's reference has gone.
        const int id = button.id;
        connect(link, &QPushButton::clicked, this, [this, id] { done(id); });
        if (id == content.defaultButton)
            defaultButton = link;
        texts->addWidget(link);
    }
    WrappingText* details = nullptr;
    if (!content.expandedInformation.empty()) {
        details = new WrappingText(QString::fromStdU16String(content.expandedInformation), WrappingText::Plain);
        // Focus by click only keeps the details out of the Tab order.
        details->setFocusPolicy(Qt::ClickFocus);
        details->setVisible(false);
        texts->addWidget(details);
    }
    // Spare height gathers below the texts instead of spreading between them.
    texts->addStretch(1);
    outer->addWidget(main, 1);

    // The button row: expander and check box on the left, the common buttons on the right.
    auto* row = new QHBoxLayout;
    if (details) {
        auto* expander = new QToolButton;
        expander->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        expander->setArrowType(Qt::DownArrow);
        expander->setAutoRaise(true);
        expander->setText(QString::fromStdU16String(content.collapsedControlText));
        const QString open = QString::fromStdU16String(content.expandedControlText);
        const QString closed = QString::fromStdU16String(content.collapsedControlText);
        connect(expander, &QToolButton::clicked, this, [this, expander, details, open, closed] {
            const bool show = !details->isVisible();
            details->setVisible(show);
            expander->setText(show ? open : closed);
            expander->setArrowType(show ? Qt::UpArrow : Qt::DownArrow);
            // After the details changed their visibility, so that the window grows when they open
            // and shrinks again when they close.
            fitHeight();
        });
        row->addWidget(expander);
    }
    if (!content.verificationText.empty()) {
        verification_ = new QCheckBox(QString::fromStdU16String(content.verificationText));
        verification_->setChecked(content.verificationChecked);
        row->addWidget(verification_);
    }
    row->addStretch(1);
    auto* box = new QDialogButtonBox;
    // A common button with the default id wins over a command link with the same id.
    if (QPushButton* common = addCommonButtons(*box, content.commonButtons, content.defaultButton))
        defaultButton = common;
    row->addWidget(box);
    outer->addLayout(row);

    if (!content.footer.empty()) {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        outer->addWidget(line);
        outer->addWidget(richText(content.footer, onLink));
    }
    setMinimumWidth(460);
    // Only now, with every button inside the dialog: a button made default or given the focus
    // before it belongs to the dialog is forgotten when the dialog shows, and Enter then presses
    // the first push button.
    if (defaultButton) {
        defaultButton->setDefault(true);
        defaultButton->setFocus();
    }
}

// The table order is not the order on screen: QDialogButtonBox places its buttons by role, as the
// platform has it. Each button's clicked signal is connected instead of the box's accepted and
// rejected, which could not tell Yes from OK or No from Cancel.
QPushButton* TaskDialogWindow::addCommonButtons(QDialogButtonBox& box, const TaskDialogCommonButtons& common, int defaultButton) {
    const struct {
        bool on;
        QDialogButtonBox::StandardButton button;
        int id;
    } buttons[] = {
        {common.ok, QDialogButtonBox::Ok, kDialogOK},          {common.yes, QDialogButtonBox::Yes, kDialogYes},
        {common.no, QDialogButtonBox::No, kDialogNo},          {common.retry, QDialogButtonBox::Retry, kDialogRetry},
        {common.cancel, QDialogButtonBox::Cancel, kDialogCancel}, {common.close, QDialogButtonBox::Close, kDialogClose},
    };
    QPushButton* found = nullptr;
    for (const auto& b : buttons) {
        if (!b.on)
            continue;
        QPushButton* button = box.addButton(b.button);
        if (b.id == defaultButton)
            found = button;
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
    }
    return found;
}

} // namespace

int QtTaskDialogHost::run(WindowHandle parent, const TaskDialogContent& content,
                          const std::function<void(const std::u16string&)>& onLink, bool& verificationChecked) {
    TaskDialogWindow window(widgetOf(parent), content, onLink);
    attachToForeignOwner(window, parent);
    // Declared after the window, so it is destroyed before the window it points to.
    const ModalRun run(&window);
    const int result = window.exec();
    // Written however the dialog ended, also after a cancel; without a check box the caller's
    // value becomes false.
    verificationChecked = window.verificationChecked();
    return result;
}
