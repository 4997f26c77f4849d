/*
 * Wraps one QFileDialog that is configured through the setters, run by show and then asked for the
 * chosen paths. The paths are copied out when the user accepts, so the getters answer from the
 * last run and are empty before the first one or after a cancel. The same dialog serves every run,
 * so its settings carry over.
 */
#include "ui/dialogs/ModernFileDialog.h"

#include <QFileDialog>

#include "modal/OpenModalWindows.h"
#include "platform/os/Files.h"
#include "ui/ForeignOwner.h"
#include "ui/WidgetHandle.h"

ModernFileDialog::ModernFileDialog(FileDialogKind kind) : dialog_(std::make_unique<QFileDialog>()) {
    dialog_->setAcceptMode(kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet, while opening demands one that does.
    dialog_->setFileMode(kind == FileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt's own start is the working folder; a folder asked for that is gone leaves this one.
    dialog_->setDirectory(QString::fromStdU16String(defaultDialogFolder()));
}

ModernFileDialog::~ModernFileDialog() = default;

bool ModernFileDialog::show(WindowHandle owner) {
    // This setParent replaces the window flags, so Qt::Dialog is added to keep a window of its own
    // instead of a child drawn inside the owner.
    dialog_->setParent(widgetOf(owner), dialog_->windowFlags() | Qt::Dialog);
    attachToForeignOwner(*dialog_, owner);
    const ModalRun run(this);
    // A cancelled run must not leave the paths of the run before it.
    chosen_.clear();
    if (dialog_->exec() != QDialog::Accepted)
        return false;
    for (const QString& path : dialog_->selectedFiles())
        chosen_.push_back(path.toStdU16String());
    return true;
}

std::u16string ModernFileDialog::getPath() const { return chosen_.empty() ? std::u16string() : chosen_.front(); }

std::vector<std::u16string> ModernFileDialog::getPaths() const { return chosen_; }

bool ModernFileDialog::setFolder(const std::u16string& folder) {
    if (!os::isDirectory(folder))
        return false;
    dialog_->setDirectory(QString::fromStdU16String(folder));
    return true;
}

bool ModernFileDialog::setFileTypes(const std::u16string& filter) {
    std::vector<FileType> types;
    if (!parseFileTypes(filter, types))
        return false;
    QStringList filters;
    for (const auto& type : types) {
        // Qt reads the patterns from the last parentheses, separated by blanks.
        const QString patterns = QString::fromStdU16String(type.pattern).replace(u';', u' ');
        // The name Text with the pattern *.csv;*.txt becomes Text (*.csv *.txt).
        filters << QString::fromStdU16String(type.name) + u" ("_qs + patterns + u')';
    }
    dialog_->setNameFilters(filters);
    return true;
}

void ModernFileDialog::setTitle(const std::u16string& title) { dialog_->setWindowTitle(QString::fromStdU16String(title)); }

void ModernFileDialog::setOkButtonLabel(const std::u16string& label) {
    dialog_->setLabelText(QFileDialog::Accept, QString::fromStdU16String(label));
}

void ModernFileDialog::setFileName(const std::u16string& name) { dialog_->selectFile(QString::fromStdU16String(name)); }

void ModernFileDialog::setDefaultExtension(const std::u16string& extension) {
    dialog_->setDefaultSuffix(QString::fromStdU16String(extension));
}

void ModernFileDialog::setPickFolders(bool on) {
    dialog_->setFileMode(on ? QFileDialog::Directory : QFileDialog::ExistingFile);
    dialog_->setOption(QFileDialog::ShowDirsOnly, on);
}

void ModernFileDialog::setMultipleSelection(bool on) {
    // setPickFolders writes the same file mode, so the later of the two calls decides, and turning
    // either off selects a single existing file.
    dialog_->setFileMode(on ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}

// Ends the exec running in show, which then returns false.
void ModernFileDialog::close() { dialog_->reject(); }

std::unique_ptr<IFileDialog> QtFileDialogs::create(FileDialogKind kind) { return std::make_unique<ModernFileDialog>(kind); }
