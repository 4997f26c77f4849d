/*
 * Builds a rich-text label without a parent through the task dialogs' link conversion; the caller
 * or a layout must take ownership.
 */
#include "ui/LinkLabel.h"

#include <QLabel>

#include "ui/taskdialog/QtTaskDialogHost.h"

QLabel* makeLinkLabel(const std::u16string& text) {
    auto* label = new QLabel(linkTextToHtml(text).replace(u"<a href=\"\">"_qs, u"<a href=\"#\">"_qs));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}
