/*
 * Plays the Office side for tests: calls are answered from public fields that a test sets
 * beforehand, and their effects are counted or recorded for it to check afterwards. Closing a
 * document makes its getters fail and hides it from the application.
 */
#include "InMemoryOfficeHost.h"

namespace {

class SaveAsControl : public ICommandBarControl {
public:
    explicit SaveAsControl(InMemoryCommandBars& bars) : bars_(bars) {}
    os::HRESULT execute() override {
        ++bars_.saveAsRuns;
        return os::S_OK;
    }

private:
    // Held by reference, so the command bars must outlive each control they hand out.
    InMemoryCommandBars& bars_;
};

} // namespace

os::HRESULT InMemoryDocument::getFullName(std::u16string& name) {
    name = fullName;
    return open ? os::S_OK : os::E_FAIL;
}

os::HRESULT InMemoryDocument::getPath(std::u16string& path) {
    path = folder;
    return open ? os::S_OK : os::E_FAIL;
}

os::HRESULT InMemoryDocument::getSaved(bool& isSaved) {
    isSaved = saved;
    return open ? os::S_OK : os::E_FAIL;
}

// Counts the attempt even when it is set to fail; only a successful result marks the document as
// saved.
os::HRESULT InMemoryDocument::save() {
    ++saves;
    if (os::succeeded(saveResult))
        saved = true;
    return saveResult;
}

os::HRESULT InMemoryDocument::close() {
    if (os::succeeded(closeResult))
        open = false;
    return closeResult;
}

std::shared_ptr<ICommandBarControl> InMemoryCommandBars::findControl(int id) {
    return id == 748 && hasSaveAs ? std::make_shared<SaveAsControl>(*this) : nullptr;
}

// Cookies start at 1 and go up by one, so a cookie is not given out again after unadvise.
std::uint32_t InMemoryCommandBars::advise(std::function<void()> onUpdate) {
    sinks_[next_] = std::move(onUpdate);
    return next_++;
}

void InMemoryCommandBars::unadvise(std::uint32_t cookie) { sinks_.erase(cookie); }

void InMemoryCommandBars::update() {
    // A sink must not unadvise itself during this loop: erasing the entry being visited would
    // invalidate the iterator.
    for (const auto& [cookie, sink] : sinks_)
        sink();
}

os::HRESULT InMemoryOfficeApplication::getActiveDocument(std::shared_ptr<IOfficeDocument>& document) {
    // Having no open document is reported as S_OK with a null pointer, so callers must test the
    // pointer as well.
    document = active && active->open ? active : nullptr;
    return os::S_OK;
}

int RecordingMessageBoxes::show(HostWindow owner, const std::u16string& text, const std::u16string& caption,
                                unsigned style) {
    shown.push_back({owner, text, caption, style});
    if (answers.empty())
        return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}
