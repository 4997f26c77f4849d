// An Outlook for the tests, whose mails are folders: "attachments/<n>" holds each attachment's
// bytes, "attachments.txt" one line per attachment (file name, position, MAPI flags, byte file)
// and "properties" the named properties (set, name, id, type, value in hexadecimal); every change
// is written through, so a mail read again from its folder is the mail as the add-in left it.
// The application records what the add-in asks of it (windows enabled, messages pumped, timers)
// and fails where a test says so.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "Outlook Addin/host/OutlookHost.h"

class FolderInspector;

class FolderMail : public outlook::IMailItem, public std::enable_shared_from_this<FolderMail> {
public:
    struct Attachment {
        std::u16string fileName;
        std::int32_t position = 0;
        std::optional<std::uint32_t> flags;  // PR_ATTACH_FLAGS; none: MAPI_E_NOT_FOUND
        std::string dataFile;                 // name in "attachments/"
    };
    struct Property {
        std::u16string set;
        std::u16string name;
        std::uint16_t type = 0;  // 0 while the name map holds only its id
        std::string value;
    };

    // Reads the mail from the folder (an empty mail when there is none yet).
    explicit FolderMail(std::filesystem::path folder);

    // Adds a file's bytes as an attachment named fileName (the file's own name when empty).
    void attach(const std::filesystem::path& file, std::u16string fileName = {}, std::int32_t position = 0,
                std::optional<std::uint32_t> flags = std::nullopt);
    std::vector<Attachment> attachmentList() const { return attachments_; }
    std::string bytesOf(std::size_t index) const;
    const std::map<std::uint16_t, Property>& properties() const { return properties_; }
    // A property's value by name; nothing when it holds none.
    std::optional<std::string> propertyValue(std::u16string_view set, std::u16string_view name) const;
    void setBooleanProperty(std::u16string_view set, std::u16string_view name, bool value);

    std::u16string sender, subject;
    std::vector<std::u16string> recipients;
    double receivedTime = 0;
    bool sent = false;
    int saves = 0;
    int mapiSaves = 0;
    std::shared_ptr<FolderInspector> inspector;
    // Failures to inject: the n-th call (1-based) of Remove fails; Add fails; the MAPI object is
    // missing.
    std::set<int> failingRemoves;
    bool failAdd = false;
    bool noMapiObject = false;

    // IMailItem
    os::HRESULT getAttachments(std::shared_ptr<outlook::IAttachments>& attachments) override;
    os::HRESULT getSent(bool& isSent) override;
    os::HRESULT save() override;
    os::HRESULT getInspector(std::shared_ptr<outlook::IInspector>& result) override;
    os::HRESULT getSenderName(std::u16string& name) override;
    os::HRESULT getRecipientNames(std::vector<std::u16string>& names) override;
    os::HRESULT getSubject(std::u16string& text) override;
    os::HRESULT getReceivedTime(double& date) override;
    os::HRESULT getIDFromName(const std::u16string& propertySet, const std::u16string& name, bool create,
                              std::uint16_t& id) override;
    os::HRESULT getBinaryProperty(std::uint16_t id, std::string& bytes) override;
    os::HRESULT getBooleanProperty(std::uint16_t id, bool& value) override;
    os::HRESULT setBinaryProperty(std::uint16_t id, const std::string& bytes) override;
    os::HRESULT saveChanges() override;

    // What the attachment objects call.
    std::filesystem::path dataPath(const Attachment& attachment) const;
    std::vector<Attachment>& attachmentsRef() { return attachments_; }
    void write() const;
    int removeCalls = 0;

private:
    void read();
    std::string newDataFile();

    std::filesystem::path folder_;
    std::vector<Attachment> attachments_;
    std::map<std::uint16_t, Property> properties_;
    int nextData_ = 1;
};

class FolderInspector : public outlook::IInspector {
public:
    FolderInspector(HostWindow window, std::shared_ptr<FolderMail> mail) : window_(window), mail_(std::move(mail)) {}

    // What Outlook does when the window closes or comes to the front.
    void close();
    void activate();
    std::size_t sinks() const { return sinks_.size(); }

    HostWindow window() override { return window_; }
    os::HRESULT getCurrentMail(std::shared_ptr<outlook::IMailItem>& mail) override;
    std::uint32_t adviseClose(std::function<void()> onClose) override;
    std::uint32_t adviseActivate(std::function<void()> onActivate) override;
    void unadvise(std::uint32_t cookie) override;

private:
    void fire(int kind);

    HostWindow window_;
    std::weak_ptr<FolderMail> mail_;  // the mail holds its inspector
    std::map<std::uint32_t, std::pair<int, std::function<void()>>> sinks_;
    std::uint32_t next_ = 1;
};

class FolderButton : public outlook::ICommandBarButton {
public:
    std::u16string caption, tooltip, tag;
    bool down = false;
    int face = 0;
    void click();

    os::HRESULT setCaption(const std::u16string& text) override;
    os::HRESULT setTooltip(const std::u16string& text) override;
    os::HRESULT setTag(const std::u16string& text) override;
    os::HRESULT setDown(bool isDown) override;
    os::HRESULT setFace(int bitmapId) override;
    std::uint32_t adviseClick(std::function<void()> onClick) override;
    void unadvise(std::uint32_t cookie) override;

private:
    std::map<std::uint32_t, std::function<void()>> sinks_;
    std::uint32_t next_ = 1;
};

class FolderCommandBar : public outlook::ILegacyCommandBar {
public:
    std::vector<std::shared_ptr<FolderButton>> buttons;
    bool visible = false;
    bool removed = false;

    os::HRESULT addButton(std::shared_ptr<outlook::ICommandBarButton>& button) override;
    os::HRESULT setVisible(bool isVisible) override;
    os::HRESULT remove() override;
};

class FolderOutlook : public outlook::IOutlookApplication {
public:
    std::optional<std::u16string> name = u"Outlook";
    std::u16string version = u"16.0.0.5000";
    std::map<std::u16string, bool> comAddIns;
    std::vector<std::shared_ptr<FolderInspector>> inspectors;
    std::shared_ptr<FolderInspector> activeInspector;
    HostWindow explorerWindow = 0x500;
    std::vector<std::shared_ptr<FolderMail>> selection;
    std::vector<std::pair<HostWindow, bool>> enabledWindows;
    int pumps = 0;
    std::function<void()> onPump;  // what the host does in a round of its message pump
    std::vector<std::shared_ptr<FolderCommandBar>> commandBars;

    // Sends the mail as Outlook does: the ItemSend sink decides; true when it cancelled.
    bool send(const std::shared_ptr<FolderMail>& mail);
    // One tick of every timer.
    void tick();
    bool sendSinkAdvised() const { return static_cast<bool>(sendSink_); }
    std::size_t timers() const { return timers_.size(); }

    os::HRESULT getName(std::optional<std::u16string>& result) override;
    os::HRESULT getVersion(std::u16string& result) override;
    os::HRESULT getComAddInConnect(const std::u16string& progId, bool& connect) override;
    os::HRESULT setComAddInConnect(const std::u16string& progId, bool connect) override;
    os::HRESULT getInspectorCount(std::int32_t& count) override;
    os::HRESULT getInspector(std::int32_t index, std::shared_ptr<outlook::IInspector>& inspector) override;
    os::HRESULT getActiveInspector(std::shared_ptr<outlook::IInspector>& inspector) override;
    os::HRESULT getActiveExplorerWindow(HostWindow& window) override;
    os::HRESULT getSelection(std::vector<std::shared_ptr<outlook::IMailItem>>& result) override;
    os::HRESULT adviseItemSend(std::function<void(std::shared_ptr<outlook::IMailItem>, bool&)> onSend,
                               std::uint32_t& cookie) override;
    void unadviseItemSend(std::uint32_t cookie) override;
    std::uintptr_t setTimer(int intervalMs, std::function<void()> onTick) override;
    void killTimer(std::uintptr_t id) override;
    void enableWindow(HostWindow window, bool enable) override;
    void pumpMessages() override;
    os::HRESULT addLegacyCommandBar(const std::shared_ptr<outlook::IInspector>& inspector,
                                    std::shared_ptr<outlook::ILegacyCommandBar>& bar) override;

private:
    std::function<void(std::shared_ptr<outlook::IMailItem>, bool&)> sendSink_;
    std::map<std::uintptr_t, std::function<void()>> timers_;
    std::uintptr_t nextTimer_ = 1;
};
