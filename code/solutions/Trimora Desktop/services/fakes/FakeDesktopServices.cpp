/*
 * Records what is asked of the platform services and answers from values the test sets beforehand.
 * Scripted dialog answers are queues, consumed from the front. FakeDesktopServices puts its fakes
 * in force when constructed and restores the earlier set when destroyed; the instance channel is
 * not part of that set and passes requests straight to a receiver.
 */
#include "services/fakes/FakeDesktopServices.h"

bool RecordingShellOpen::open(const std::u16string& target) {
    opened.push_back(target);
    return answer;
}

bool RecordingShellOpen::openFileLocation(const std::u16string& path) {
    locations.push_back(path);
    return answer;
}

void RecordingHelpViewer::displayTopic(WindowHandle owner, const std::u16string& page, const std::u16string& anchor) {
    calls.push_back({owner, page, anchor});
}

int ScriptedTaskDialogHost::run(WindowHandle parent, const TaskDialogContent& content,
                                const std::function<void(const std::u16string&)>& onLink, bool& verificationChecked) {
    shown.push_back(content);
    parents.push_back(parent);
    // With links scripted, onLink must hold a function, as calling an empty one throws.
    for (const auto& link : linksToClick)
        onLink(link);
    verificationChecked = checkVerification;
    if (answers.empty())
        return kDialogCancel;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::u16string ScriptedFileImageSource::themeIconName(const std::u16string& path) {
    const auto found = themeIcons.find(path);
    return found == themeIcons.end() ? std::u16string() : found->second;
}

void ScriptedFileImageSource::requestThumbnail(const std::u16string& path, ThumbnailDone done) {
    requested.push_back(path);
    open.push_back({path, std::move(done)});
}

// Needs an open request. It leaves the queue before its callback runs, so the callback may request
// another thumbnail.
void ScriptedFileImageSource::answerNext(std::shared_ptr<const FileImage> picture) {
    Request request = std::move(open.front());
    open.pop_front();
    request.done(std::move(picture));
}

bool FakeFileDialog::show(WindowHandle) {
    shown = true;
    chosen = answer;
    // Copied after chosen is filled, so the test can read settings and result once the dialog is
    // gone.
    if (owner)
        owner->shown.push_back(*this);
    return !chosen.empty();
}

bool FakeFileDialog::setFolder(const std::u16string& f) {
    folder = f;
    return true;
}

bool FakeFileDialog::setFileTypes(const std::u16string& filter) { return parseFileTypes(filter, types); }

std::unique_ptr<IFileDialog> FakeFileDialogs::create(FileDialogKind kind) {
    auto dialog = std::make_unique<FakeFileDialog>();
    dialog->kind = kind;
    if (!answers.empty()) {
        dialog->answer = answers.front();
        answers.pop_front();
    }
    // A plain pointer that show writes through, so this object must outlive its dialogs.
    dialog->owner = this;
    return dialog;
}

FakeDesktopServices::FakeDesktopServices() : previous_(desktopServices()) {
    // The order must match the members of DesktopServices.
    setDesktopServices({shell, help, fileDialogs, taskDialogs, fileImages, email, sessionEnd});
}

// Nested instances must end in reverse order, or an outdated set comes back into force.
FakeDesktopServices::~FakeDesktopServices() { setDesktopServices(previous_); }

InstanceLock FakeInstanceChannel::acquire(const std::u16string& name) {
    lockName = name;
    return lock;
}

bool FakeInstanceChannel::listen(IInstanceRequests& requests, std::u16string& error) {
    error = listenError;
    if (!error.empty())
        return false;
    // Requests sent through this fake go to holder, not listener, so the test links the two
    // itself.
    listener = &requests;
    return true;
}

bool FakeInstanceChannel::probe() { return holder && holder->areYouMe(); }

bool FakeInstanceChannel::bringToFront() {
    if (!holder)
        return false;
    holder->bringToFront();
    return true;
}

bool FakeInstanceChannel::sendCopyData(std::uint32_t kind, const std::string& bytes) {
    // Recorded even when there is no holder or it refuses.
    sent.push_back(bytes);
    return holder && holder->copyData(kind, bytes);
}
