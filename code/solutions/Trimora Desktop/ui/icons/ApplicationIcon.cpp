#include "ui/icons/ApplicationIcon.h"

#include <QApplication>

namespace {

// The sizes drawn for the hicolor theme (icons/trimora/make-trimora-pngs.sh), built in by CMake.
constexpr int kSides[] = {TRM_ICON_SIDES};

QIcon builtInIcon() {
    QIcon icon;
    for (const int side : kSides)
        icon.addFile(QStringLiteral(":/trimora/trimora/trimora-%1.png").arg(side), QSize(side, side));
    return icon;
}

} // namespace

QIcon applicationIcon() { return QIcon::fromTheme(QStringLiteral("trimora"), builtInIcon()); }

void installApplicationIcon() { QApplication::setWindowIcon(applicationIcon()); }
