// Recording stand-ins of the platform services for tests: they keep what was asked of them and
// answer from a script. FakeDesktopServices installs all of them for its lifetime.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/DesktopServices.h"
#include "services/IInstanceChannel.h"
#include "services/IRestartRegistration.h"

struct RecordingShellOpen : IShellOpen {
    bool open(const std::u16string& target) override;
    bool openFileLocation(const std::u16string& path) override;
    std::u16string errorText() const override { return answer ? std::u16string() : failure; }
    std::vector<std::u16string> opened;
    std::vector<std::u16string> locations;
    bool answer = true; // false: every call fails with the failure text
    std::u16string failure = u"xdg-open was not found; it comes with the package xdg-utils";
};

struct RecordingHelpViewer : IHelpViewer {
    struct Call {
        WindowHandle owner;
        std::u16string page;
        std::u16string anchor;
    };
    void displayTopic(WindowHandle owner, const std::u16string& page, const std::u16string& anchor) override;
    std::vector<Call> calls;
};

// Answers with the next scripted button (Cancel when the script is empty); before answering it
// clicks the scripted links, as a user would while the dialog is open.
struct ScriptedTaskDialogHost : ITaskDialogHost {
    int run(WindowHandle parent, const TaskDialogContent& content,
            const std::function<void(const std::u16string&)>& onLink, bool& verificationChecked) override;
    std::vector<TaskDialogContent> shown;
    std::vector<WindowHandle> parents;
    std::deque<int> answers;
    std::vector<std::u16string> linksToClick;
    bool checkVerification = false;
};

struct FakeFileDialogs;

struct FakeFileDialog : IFileDialog {
    bool show(WindowHandle owner) override;
    std::u16string getPath() const override { return chosen.empty() ? std::u16string() : chosen.front(); }
    std::vector<std::u16string> getPaths() const override { return chosen; }
    bool setFolder(const std::u16string& f) override;
    bool setFileTypes(const std::u16string& filter) override;
    void setTitle(const std::u16string& t) override { title = t; }
    void setOkButtonLabel(const std::u16string& l) override { okLabel = l; }
    void setFileName(const std::u16string& n) override { fileName = n; }
    void setDefaultExtension(const std::u16string& e) override { defaultExtension = e; }
    void setPickFolders(bool on) override { pickFolders = on; }
    void setMultipleSelection(bool on) override { multipleSelection = on; }

    FileDialogKind kind = FileDialogKind::Open;
    std::u16string folder, title, okLabel, fileName, defaultExtension;
    std::vector<FileType> types;
    bool pickFolders = false, multipleSelection = false, shown = false;
    std::vector<std::u16string> answer;  // what the user picks; empty means Cancel
    std::vector<std::u16string> chosen;
    FakeFileDialogs* owner = nullptr;
};

// Hands out dialogs that answer with the scripted paths and keeps a copy of each as it was shown.
struct FakeFileDialogs : IFileDialogs {
    std::unique_ptr<IFileDialog> create(FileDialogKind kind) override;
    std::deque<std::vector<std::u16string>> answers;
    std::vector<FakeFileDialog> shown;
};

// Theme icons by path from a script; thumbnail requests are kept until the test answers them.
struct ScriptedFileImageSource : IFileImageSource {
    struct Request {
        std::u16string path;
        ThumbnailDone done;
    };
    std::u16string themeIconName(const std::u16string& path) override;
    void requestThumbnail(const std::u16string& path, ThumbnailDone done) override;
    // Answers the oldest open request with the picture (null: the file gives no thumbnail).
    void answerNext(std::shared_ptr<const FileImage> picture);

    std::map<std::u16string, std::u16string> themeIcons;
    std::deque<Request> open;
    std::vector<std::u16string> requested;
};

// Keeps every message it is given and answers with the scripted result (with the scripted
// failed paths or error text).
struct RecordingEmailClient : IEmailClient {
    int send(const EmailMessage& message) override {
        messages.push_back(message);
        return result;
    }
    std::vector<std::u16string> failedAttachments() const override { return failed; }
    std::u16string errorText() const override { return error; }

    std::vector<EmailMessage> messages;
    int result = Sent;
    std::vector<std::u16string> failed;
    std::u16string error;
};

struct RecordingRestartRegistration : IRestartRegistration {
    void registerForRestart() override { ++registrations; }
    int registrations = 0;
};

// The test ends the session with end().
struct ManualSessionEnd : ISessionEnd {
    void setHandler(std::function<void()> h) override { handler = std::move(h); }
    void end() {
        if (handler)
            handler();
    }
    std::function<void()> handler;
};

class FakeDesktopServices {
public:
    FakeDesktopServices();
    ~FakeDesktopServices();
    FakeDesktopServices(const FakeDesktopServices&) = delete;
    FakeDesktopServices& operator=(const FakeDesktopServices&) = delete;

    std::shared_ptr<RecordingShellOpen> shell = std::make_shared<RecordingShellOpen>();
    std::shared_ptr<RecordingHelpViewer> help = std::make_shared<RecordingHelpViewer>();
    std::shared_ptr<FakeFileDialogs> fileDialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<ScriptedTaskDialogHost> taskDialogs = std::make_shared<ScriptedTaskDialogHost>();
    std::shared_ptr<ScriptedFileImageSource> fileImages = std::make_shared<ScriptedFileImageSource>();
    std::shared_ptr<RecordingEmailClient> email = std::make_shared<RecordingEmailClient>();
    std::shared_ptr<ManualSessionEnd> sessionEnd = std::make_shared<ManualSessionEnd>();

private:
    DesktopServices previous_;
};

// An instance channel between two test "instances": the lock answer is scripted, requests go to
// the receiver that listen() was given (the running instance), or are lost when none answers.
struct FakeInstanceChannel : IInstanceChannel {
    InstanceLock acquire(const std::u16string& name) override;
    bool listen(IInstanceRequests& requests, std::u16string& error) override;
    bool probe() override;
    bool bringToFront() override;
    bool sendCopyData(std::uint32_t kind, const std::string& bytes) override;
    std::u16string desktopName() const override { return desktop; }

    InstanceLock lock = InstanceLock::Acquired;
    std::u16string listenError;  // not empty: listen() fails with it
    std::u16string desktop = u":0";
    std::u16string lockName;
    IInstanceRequests* listener = nullptr;  // the running instance's side
    IInstanceRequests* holder = nullptr;    // where a second instance's requests go
    std::vector<std::string> sent;
};
