/*
 * Implements the Outlook interfaces on folders and plain fields. A FolderMail loads attachments
 * and named properties in its constructor, and its changing methods rewrite both text files
 * through write(); sender, subject, counters and failure switches live in memory and are gone when
 * the folder is opened again. Attachment objects share ownership of the mail and find their record
 * by its data file name, so they survive shifts in the list. Inspectors, buttons and the
 * application keep callbacks in maps keyed by cookie or id and run them from a copy, so a callback
 * can remove itself.
 */
#include "FolderOutlook.h"

#include <fstream>
#include <sstream>

#include "utils/TextConversion.h"

namespace fs = std::filesystem;

namespace {

// MAPI gives named properties ids from 0x8000 upwards.
constexpr std::uint16_t kFirstNamedId = 0x8000;

// Two lower-case digits per byte, so "A" becomes "41". Names and values written this way cannot
// contain the tab or newline that separates fields and lines. Reading through unsigned char keeps
// bytes above 0x7F from giving a negative index.
std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes) {
        text.push_back(digits[c >> 4]);
        text.push_back(digits[c & 15]);
    }
    return text;
}

// Reads pairs of digits; a single digit left at the end is ignored, and a pair that is no number
// makes std::stoi throw.
std::string unhex(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// Empty fields at the start or in the middle are kept, but nothing is returned after a final tab:
// "a", tab, "b", tab gives two fields.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        result.push_back(field);
    return result;
}

// A file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content; binary mode keeps newline bytes from being translated on Windows. A
// file that cannot be opened gives false.
bool writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// A handle on one attachment that stores the data file name instead of an index, because indexes
// move when an earlier attachment is removed. Once its own record is gone, the calls that look it
// up return E_FAIL.
class FolderAttachment : public outlook::IAttachment {
public:
    FolderAttachment(std::shared_ptr<FolderMail> mail, std::string dataFile)
        : mail_(std::move(mail)), dataFile_(std::move(dataFile)) {}

    os::HRESULT getFileName(std::u16string& name) override { return with([&](auto& a) { name = a.fileName; }); }
    os::HRESULT getDisplayName(std::u16string& name) override { return getFileName(name); }
    os::HRESULT getPosition(std::int32_t& position) override { return with([&](auto& a) { position = a.position; }); }
    // The index is 1-based and worked out anew on each call: after item 1 of three is removed, the
    // former item 3 answers 2.
    os::HRESULT getIndex(std::int32_t& index) override {
        const auto& list = mail_->attachmentsRef();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].dataFile == dataFile_) {
                index = static_cast<std::int32_t>(i + 1);
                return os::S_OK;
            }
        return os::E_FAIL;
    }
    // Two results are combined: a missing record takes precedence, and a record without flags
    // gives MAPI_E_NOT_FOUND and leaves the output untouched.
    os::HRESULT getAttachFlags(std::uint32_t& flags) override {
        os::HRESULT hr = os::S_OK;
        const os::HRESULT found = with([&](auto& a) {
            if (a.flags)
                flags = *a.flags;
            else
                hr = outlook::MAPI_E_NOT_FOUND;
        });
        return os::failed(found) ? found : hr;
    }
    os::HRESULT saveAsFile(const std::u16string& path) override {
        std::string bytes;
        if (os::HRESULT hr = getData(bytes); os::failed(hr))
            return hr;
        return writeBytes(fs::path(qvutils::toUTF8(path)), bytes) ? os::S_OK : os::E_FAIL;
    }
    os::HRESULT getData(std::string& bytes) override {
        return with([&](auto& a) { bytes = readBytes(mail_->dataPath(a)); });
    }
    // Only the byte file changes. The record in attachments.txt stays valid as it is, so the
    // mail's write() is not needed.
    os::HRESULT setData(const std::string& bytes) override {
        bool written = false;
        const os::HRESULT hr = with([&](auto& a) { written = writeBytes(mail_->dataPath(a), bytes); });
        return os::failed(hr) ? hr : written ? os::S_OK : os::E_FAIL;
    }
    // Defined further down, since it creates a FolderDataStream, which must be a complete type by
    // then.
    os::HRESULT openDataStream(std::unique_ptr<IDataStream>& stream) override;

private:
    // Hands the callback the live record by reference, not a copy, and stops at the first match.
    // S_OK means only that the record was found; callbacks that can fail report that through a
    // captured variable.
    template <class F>
    os::HRESULT with(F use) {
        for (auto& attachment : mail_->attachmentsRef())
            if (attachment.dataFile == dataFile_) {
                use(attachment);
                return os::S_OK;
            }
        return os::E_FAIL; // removed meanwhile
    }

    std::shared_ptr<FolderMail> mail_;
    std::string dataFile_;
};

// Collects the written pieces in memory; the attachment keeps its old bytes until commit()
// replaces them in one go. It refers to the attachment without owning it, so the attachment must
// outlive the stream.
class FolderDataStream : public outlook::IAttachment::IDataStream {
public:
    explicit FolderDataStream(outlook::IAttachment& attachment) : attachment_(attachment) {}
    os::HRESULT write(const char* data, std::size_t size, std::size_t& written) override {
        buffer_.append(data, size);
        written = size;
        return os::S_OK;
    }
    os::HRESULT commit() override { return attachment_.setData(buffer_); }

private:
    outlook::IAttachment& attachment_;
    std::string buffer_;
};

os::HRESULT FolderAttachment::openDataStream(std::unique_ptr<IDataStream>& stream) {
    stream = std::make_unique<FolderDataStream>(*this);
    return os::S_OK;
}

// Works on the mail's own list, so changes made through one collection object show in the others
// at once.
class FolderAttachments : public outlook::IAttachments {
public:
    explicit FolderAttachments(std::shared_ptr<FolderMail> mail) : mail_(std::move(mail)) {}

    os::HRESULT getCount(std::int32_t& count) override {
        count = static_cast<std::int32_t>(mail_->attachmentsRef().size());
        return os::S_OK;
    }
    // Outlook collections count from 1, so index 1 is list element 0, and 0 is rejected.
    os::HRESULT item(std::int32_t index, std::shared_ptr<outlook::IAttachment>& attachment) override {
        auto& list = mail_->attachmentsRef();
        if (index < 1 || static_cast<std::size_t>(index) > list.size())
            return os::E_INVALIDARG;
        attachment = std::make_shared<FolderAttachment>(mail_, list[static_cast<std::size_t>(index - 1)].dataFile);
        return os::S_OK;
    }
    os::HRESULT remove(std::int32_t index) override {
        auto& list = mail_->attachmentsRef();
        // The counter goes up before the other checks, so calls with a bad index count too. With
        // failingRemoves {2}, the second call fails and changes nothing.
        if (mail_->failingRemoves.count(++mail_->removeCalls) || index < 1 || static_cast<std::size_t>(index) > list.size())
            return os::E_FAIL;
        // The byte file is deleted while the record still exists, because its path comes from that
        // record. After the erase, later attachments move down by one index.
        fs::remove(mail_->dataPath(list[static_cast<std::size_t>(index - 1)]));
        list.erase(list.begin() + (index - 1));
        mail_->write();
        return os::S_OK;
    }
    // The attachment takes the file's own name, position 0 and no flags, the defaults of attach().
    // Directories and missing paths are refused.
    os::HRESULT add(const std::u16string& path) override {
        if (mail_->failAdd)
            return os::E_FAIL;
        const fs::path file(qvutils::toUTF8(path));
        if (!fs::is_regular_file(file))
            return os::E_INVALIDARG;
        mail_->attach(file);
        return os::S_OK;
    }

private:
    std::shared_ptr<FolderMail> mail_;
};

} // namespace

FolderMail::FolderMail(fs::path folder) : folder_(std::move(folder)) {
    // Creates the mail folder along with its subfolder, so later writes have a place to go.
    fs::create_directories(folder_ / "attachments");
    read();
}

// Lines with too few fields are skipped, and a missing file simply yields no entries.
void FolderMail::read() {
    std::ifstream list(folder_ / "attachments.txt");
    for (std::string line; std::getline(list, line);) {
        const auto f = fields(line);
        if (f.size() != 4)
            continue;
        Attachment attachment{qvutils::fromUTF8(unhex(f[0])), std::stoi(f[1]), std::nullopt, f[3]};
        if (f[2] != "-")
            attachment.flags = static_cast<std::uint32_t>(std::stoul(f[2]));
        // The counter stays above the highest number in use: with files 1 and 4 present, the next
        // attachment gets 5 and cannot overwrite either.
        nextData_ = std::max(nextData_, std::stoi(f[3]) + 1);
        attachments_.push_back(attachment);
    }
    std::ifstream properties(folder_ / "properties");
    for (std::string line; std::getline(properties, line);) {
        line.push_back('\t'); // an empty value still gives its field
        const auto f = fields(line);
        if (f.size() < 4)
            continue;
        properties_[static_cast<std::uint16_t>(std::stoi(f[2]))] =
            Property{qvutils::fromUTF8(unhex(f[0])), qvutils::fromUTF8(unhex(f[1])),
                     static_cast<std::uint16_t>(std::stoi(f[3])), f.size() > 4 ? unhex(f[4]) : std::string()};
    }
}

// Rewrites both files in full. An attachment "a.txt" at position 0 without flags and with byte
// file 1 becomes the fields 612e747874, 0, - and 1; the dash keeps absent flags apart from flags
// of 0.
void FolderMail::write() const {
    std::ofstream list(folder_ / "attachments.txt", std::ios::trunc);
    for (const auto& a : attachments_)
        list << hex(qvutils::toUTF8(a.fileName)) << '\t' << a.position << '\t'
             << (a.flags ? std::to_string(*a.flags) : "-") << '\t' << a.dataFile << '\n';
    std::ofstream properties(folder_ / "properties", std::ios::trunc);
    for (const auto& [id, p] : properties_)
        properties << hex(qvutils::toUTF8(p.set)) << '\t' << hex(qvutils::toUTF8(p.name)) << '\t' << id << '\t'
                   << p.type << '\t' << hex(p.value) << '\n';
}

std::string FolderMail::newDataFile() { return std::to_string(nextData_++); }

fs::path FolderMail::dataPath(const Attachment& attachment) const { return folder_ / "attachments" / attachment.dataFile; }

void FolderMail::attach(const fs::path& file, std::u16string fileName, std::int32_t position,
                        std::optional<std::uint32_t> flags) {
    Attachment attachment{fileName.empty() ? qvutils::fromUTF8(file.filename().string()) : std::move(fileName),
                          position, flags, newDataFile()};
    // The copy comes before the list entry: if it throws, no record is left pointing at missing
    // bytes.
    fs::copy_file(file, dataPath(attachment), fs::copy_options::overwrite_existing);
    attachments_.push_back(attachment);
    write();
}

// The index is 0-based here, unlike in the Outlook interfaces; one out of range throws.
std::string FolderMail::bytesOf(std::size_t index) const { return readBytes(dataPath(attachments_.at(index))); }

// Entries of type 0 are only reserved names and are passed over. A boolean comes back as "1" or
// "0", and noMapiObject has no influence.
std::optional<std::string> FolderMail::propertyValue(std::u16string_view set, std::u16string_view name) const {
    for (const auto& [id, p] : properties_)
        if (p.set == set && p.name == name && p.type != 0)
            return p.value;
    return std::nullopt;
}

// Takes its id from getIDFromName, so noMapiObject must be off when a test calls this.
void FolderMail::setBooleanProperty(std::u16string_view set, std::u16string_view name, bool value) {
    std::uint16_t id = 0;
    getIDFromName(std::u16string(set), std::u16string(name), true, id);
    properties_[id].type = outlook::PT_BOOLEAN;
    properties_[id].value.assign(1, value ? '1' : '0');
    write();
}

// The mail must already be owned by a shared_ptr, or shared_from_this throws.
os::HRESULT FolderMail::getAttachments(std::shared_ptr<outlook::IAttachments>& attachments) {
    attachments = std::make_shared<FolderAttachments>(shared_from_this());
    return os::S_OK;
}

os::HRESULT FolderMail::getSent(bool& isSent) {
    isSent = sent;
    return os::S_OK;
}

// Only counts the call; changes to attachments and properties are on disk already.
os::HRESULT FolderMail::save() {
    ++saves;
    return os::S_OK;
}

os::HRESULT FolderMail::getInspector(std::shared_ptr<outlook::IInspector>& result) {
    result = inspector;
    return inspector ? os::S_OK : os::E_FAIL;
}

os::HRESULT FolderMail::getSenderName(std::u16string& name) {
    name = sender;
    return os::S_OK;
}

os::HRESULT FolderMail::getRecipientNames(std::vector<std::u16string>& names) {
    names = recipients;
    return os::S_OK;
}

os::HRESULT FolderMail::getSubject(std::u16string& text) {
    text = subject;
    return os::S_OK;
}

os::HRESULT FolderMail::getReceivedTime(double& date) {
    date = receivedTime;
    return os::S_OK;
}

// A name already known returns its id even if it has no value yet.
os::HRESULT FolderMail::getIDFromName(const std::u16string& propertySet, const std::u16string& name, bool create,
                                      std::uint16_t& id) {
    if (noMapiObject)
        return os::E_FAIL;
    for (const auto& [known, p] : properties_)
        if (p.set == propertySet && p.name == name) {
            id = known;
            return os::S_OK;
        }
    if (!create)
        return outlook::MAPI_E_NOT_FOUND;
    // Entries are not removed from the map, so its size gives a free id: 0x8000 for the first
    // name, 0x8001 for the second. The reservation is written out and survives a reload.
    id = static_cast<std::uint16_t>(kFirstNamedId + properties_.size());
    properties_[id] = Property{propertySet, name, 0, {}};
    write();
    return os::S_OK;
}

// The stored type must match. A reserved name or a boolean under this id is reported as not found.
os::HRESULT FolderMail::getBinaryProperty(std::uint16_t id, std::string& bytes) {
    const auto found = properties_.find(id);
    if (noMapiObject || found == properties_.end() || found->second.type != outlook::PT_BINARY)
        return outlook::MAPI_E_NOT_FOUND;
    bytes = found->second.value;
    return os::S_OK;
}

os::HRESULT FolderMail::getBooleanProperty(std::uint16_t id, bool& value) {
    const auto found = properties_.find(id);
    if (noMapiObject || found == properties_.end() || found->second.type != outlook::PT_BOOLEAN)
        return outlook::MAPI_E_NOT_FOUND;
    value = found->second.value == "1";
    return os::S_OK;
}

// The id must come from getIDFromName first. The type is set along with the value, which turns a
// reserved name into a property with content.
os::HRESULT FolderMail::setBinaryProperty(std::uint16_t id, const std::string& bytes) {
    const auto found = properties_.find(id);
    if (noMapiObject || found == properties_.end())
        return os::E_FAIL;
    found->second.type = outlook::PT_BINARY;
    found->second.value = bytes;
    write();
    return os::S_OK;
}

// The value is on disk since setBinaryProperty, so this counter is how a test sees that the add-in
// asked for a save.
os::HRESULT FolderMail::saveChanges() {
    ++mapiSaves;
    return os::S_OK;
}

void FolderInspector::close() { fire(0); }
void FolderInspector::activate() { fire(1); }

// Kind 0 is close and kind 1 is activate; both share one map and one series of cookies.
void FolderInspector::fire(int kind) {
    // A sink may unadvise itself (or others) while it runs.
    const auto sinks = sinks_;
    // The copy keeps the loop valid while sinks_ changes, and the count check skips a sink that an
    // earlier one removed in this round. Sinks added meanwhile wait for the next event.
    for (const auto& [cookie, sink] : sinks)
        if (sink.first == kind && sinks_.count(cookie))
            sink.second();
}

// The inspector holds the mail weakly, so this fails once the mail's last owner has let go.
os::HRESULT FolderInspector::getCurrentMail(std::shared_ptr<outlook::IMailItem>& mail) {
    mail = mail_.lock();
    return mail ? os::S_OK : os::E_FAIL;
}

// Cookies start at 1 and go up by one, so 0 is not handed out and a removed cookie is not reused.
std::uint32_t FolderInspector::adviseClose(std::function<void()> onClose) {
    sinks_[next_] = {0, std::move(onClose)};
    return next_++;
}

std::uint32_t FolderInspector::adviseActivate(std::function<void()> onActivate) {
    sinks_[next_] = {1, std::move(onActivate)};
    return next_++;
}

void FolderInspector::unadvise(std::uint32_t cookie) { sinks_.erase(cookie); }

// Runs the sinks present at the moment of the click, from a copy, so a handler may unadvise
// itself.
void FolderButton::click() {
    const auto sinks = sinks_;
    for (const auto& [cookie, sink] : sinks)
        sink();
}

os::HRESULT FolderButton::setCaption(const std::u16string& text) {
    caption = text;
    return os::S_OK;
}
os::HRESULT FolderButton::setTooltip(const std::u16string& text) {
    tooltip = text;
    return os::S_OK;
}
os::HRESULT FolderButton::setTag(const std::u16string& text) {
    tag = text;
    return os::S_OK;
}
os::HRESULT FolderButton::setDown(bool isDown) {
    down = isDown;
    return os::S_OK;
}
os::HRESULT FolderButton::setFace(int bitmapId) {
    face = bitmapId;
    return os::S_OK;
}
std::uint32_t FolderButton::adviseClick(std::function<void()> onClick) {
    sinks_[next_] = std::move(onClick);
    return next_++;
}
void FolderButton::unadvise(std::uint32_t cookie) { sinks_.erase(cookie); }

// The bar and the caller share the button, so a test can click the one the add-in set up.
os::HRESULT FolderCommandBar::addButton(std::shared_ptr<outlook::ICommandBarButton>& button) {
    buttons.push_back(std::make_shared<FolderButton>());
    button = buttons.back();
    return os::S_OK;
}
os::HRESULT FolderCommandBar::setVisible(bool isVisible) {
    visible = isVisible;
    return os::S_OK;
}
// Only marks the bar; its buttons stay available for inspection.
os::HRESULT FolderCommandBar::remove() {
    removed = true;
    return os::S_OK;
}

// Without a sink the result is false, not cancelled. The mail's sent field is left unchanged.
bool FolderOutlook::send(const std::shared_ptr<FolderMail>& mail) {
    bool cancel = false;
    if (sendSink_)
        sendSink_(mail, cancel);
    return cancel;
}

// Works from a copy because a timer may kill itself while it runs.
void FolderOutlook::tick() {
    const auto timers = timers_;
    for (const auto& [id, timer] : timers)
        timer();
}

os::HRESULT FolderOutlook::getName(std::optional<std::u16string>& result) {
    result = name;
    return os::S_OK;
}
os::HRESULT FolderOutlook::getVersion(std::u16string& result) {
    result = version;
    return os::S_OK;
}
// S_FALSE is a success code in COM, so a caller has to compare with S_OK to notice an unknown
// add-in; connect is then left as it was.
os::HRESULT FolderOutlook::getComAddInConnect(const std::u16string& progId, bool& connect) {
    const auto found = comAddIns.find(progId);
    if (found == comAddIns.end())
        return os::S_FALSE;
    connect = found->second;
    return os::S_OK;
}
os::HRESULT FolderOutlook::setComAddInConnect(const std::u16string& progId, bool connect) {
    comAddIns[progId] = connect;
    return os::S_OK;
}
os::HRESULT FolderOutlook::getInspectorCount(std::int32_t& count) {
    count = static_cast<std::int32_t>(inspectors.size());
    return os::S_OK;
}
os::HRESULT FolderOutlook::getInspector(std::int32_t index, std::shared_ptr<outlook::IInspector>& inspector) {
    if (index < 1 || static_cast<std::size_t>(index) > inspectors.size())
        return os::E_INVALIDARG;
    inspector = inspectors[static_cast<std::size_t>(index - 1)];
    return os::S_OK;
}
// Returns S_OK even when no inspector is active; the pointer is then null.
os::HRESULT FolderOutlook::getActiveInspector(std::shared_ptr<outlook::IInspector>& inspector) {
    inspector = activeInspector;
    return os::S_OK;
}
os::HRESULT FolderOutlook::getActiveExplorerWindow(HostWindow& window) {
    window = explorerWindow;
    return os::S_OK;
}
os::HRESULT FolderOutlook::getSelection(std::vector<std::shared_ptr<outlook::IMailItem>>& result) {
    result.assign(selection.begin(), selection.end());
    return os::S_OK;
}
// Holds one sink at a time: a second advise fails until the first is removed, which is why the
// cookie can be a constant.
os::HRESULT FolderOutlook::adviseItemSend(std::function<void(std::shared_ptr<outlook::IMailItem>, bool&)> onSend,
                                          std::uint32_t& cookie) {
    if (sendSink_)
        return os::E_FAIL;
    sendSink_ = std::move(onSend);
    cookie = 1;
    return os::S_OK;
}
void FolderOutlook::unadviseItemSend(std::uint32_t) { sendSink_ = nullptr; }
// The interval is ignored; callbacks run only when a test calls tick(). Ids start at 1.
std::uintptr_t FolderOutlook::setTimer(int, std::function<void()> onTick) {
    timers_[nextTimer_] = std::move(onTick);
    return nextTimer_++;
}
void FolderOutlook::killTimer(std::uintptr_t id) { timers_.erase(id); }
// Keeps the calls in order, so a test can check that a disabled window was enabled again.
void FolderOutlook::enableWindow(HostWindow window, bool enable) { enabledWindows.emplace_back(window, enable); }
void FolderOutlook::pumpMessages() {
    ++pumps;
    if (onPump)
        onPump();
}
// Each call adds a new bar, whichever inspector is passed.
os::HRESULT FolderOutlook::addLegacyCommandBar(const std::shared_ptr<outlook::IInspector>&,
                                               std::shared_ptr<outlook::ILegacyCommandBar>& bar) {
    commandBars.push_back(std::make_shared<FolderCommandBar>());
    bar = commandBars.back();
    return os::S_OK;
}
