// The file and folder dialogs, on Qt's file dialog. Registered as an open modal window while it
// is shown; close() cancels it.
#pragma once

#include <memory>

#include "modal/IRMAware.h"
#include "services/IFileDialog.h"

// Only the name is needed here, as a pointer and a reference hold the type; code that uses what
// dialog() returns must include Qt's own header.
class QFileDialog;

class ModernFileDialog : public IFileDialog, public IRMAware {
public:
    explicit ModernFileDialog(FileDialogKind kind);
    // Defined out of line, because destroying dialog_ needs the complete QFileDialog, which is
    // only declared above.
    ~ModernFileDialog() override;

    bool show(WindowHandle owner) override;
    std::u16string getPath() const override;
    std::vector<std::u16string> getPaths() const override;
    bool setFolder(const std::u16string& folder) override;
    bool setFileTypes(const std::u16string& filter) override;
    void setTitle(const std::u16string& title) override;
    void setOkButtonLabel(const std::u16string& label) override;
    void setFileName(const std::u16string& name) override;
    void setDefaultExtension(const std::u16string& extension) override;
    void setPickFolders(bool on) override;
    void setMultipleSelection(bool on) override;
    void close() override;

    // The reference is borrowed: dialog_ keeps ownership, so it must not be deleted or kept longer
    // than this object.
    QFileDialog& dialog() { return *dialog_; }

private:
    std::unique_ptr<QFileDialog> dialog_;
    std::vector<std::u16string> chosen_;
};

class QtFileDialogs : public IFileDialogs {
public:
    std::unique_ptr<IFileDialog> create(FileDialogKind kind) override;
};
