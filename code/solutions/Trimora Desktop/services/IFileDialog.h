// The file and folder dialogs every window uses. A dialog is made for opening or saving, set up,
// shown once and then read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/WindowHandle.h"

enum class FileDialogKind { Open, Save };

class IFileDialog {
public:
    virtual ~IFileDialog() = default;

    // Shows the dialog modally; true when the user confirmed.
    virtual bool show(WindowHandle owner) = 0;
    // The chosen path (the first one after a multiple selection); empty when there is none.
    virtual std::u16string getPath() const = 0;
    // Every chosen path, in the dialog's order.
    virtual std::vector<std::u16string> getPaths() const = 0;

    // The folder the dialog starts in; false when it is not an existing folder.
    virtual bool setFolder(const std::u16string& folder) = 0;
    // Display names and patterns alternately, separated by "|" ("CSV (Comma delimited)|*.csv");
    // false, with no file types set, when a name has no pattern (see parseFileTypes).
    virtual bool setFileTypes(const std::u16string& filter) = 0;
    virtual void setTitle(const std::u16string& title) = 0;
    virtual void setOkButtonLabel(const std::u16string& label) = 0;
    // Save dialogs: the proposed name, and the extension (without its point) added to a typed
    // name that has none.
    virtual void setFileName(const std::u16string& name) = 0;
    virtual void setDefaultExtension(const std::u16string& extension) = 0;
    // Open dialogs: choose folders instead of files; allow several files.
    virtual void setPickFolders(bool on) = 0;
    virtual void setMultipleSelection(bool on) = 0;
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    virtual std::unique_ptr<IFileDialog> create(FileDialogKind kind) = 0;
};

struct FileType {
    std::u16string name;
    std::u16string pattern;  // one or more patterns separated by ";" ("*.jpg;*.jpeg")
};

// Splits a filter text at "|", skipping empty pieces, into name and pattern pairs; nothing when
// a name is left without a pattern.
bool parseFileTypes(const std::u16string& filter, std::vector<FileType>& types);

// Where a dialog opens that has no existing folder to open at: the user's Documents folder, or the
// home folder when there is none; never the program's working folder.
std::u16string defaultDialogFolder();

// The folder the user picks in a folder dialog opened at startFolder (at defaultDialogFolder when
// that is not an existing folder); empty when cancelled.
std::u16string askForFolder(IFileDialogs& dialogs, WindowHandle owner, const std::u16string& startFolder);
