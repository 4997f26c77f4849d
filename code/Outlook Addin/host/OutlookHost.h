// What the add-in calls of the Outlook that loads it: the application with its inspectors (mail
// windows), explorer selection, send event, timer and message pump; mails with their attachments
// and MAPI named properties. No Outlook exists on Linux; a host implements these (the tests use
// testsupport/FolderOutlook.h, where a mail is a folder). Every call happens on Outlook's
// user-interface thread. Results are HRESULTs with their Windows values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TRMAOfficeRibbonAddin/addin/OfficeHost.h"

namespace outlook {

inline constexpr os::HRESULT MAPI_E_NOT_FOUND = static_cast<os::HRESULT>(0x8004010Fu);
// PR_ATTACH_FLAGS bit of an attachment that is an inline reference of an HTML body.
inline constexpr std::uint32_t ATT_MHTML_REF = 4;
// PT_BINARY and PT_BOOLEAN, the two property types the add-in reads.
inline constexpr std::uint16_t PT_BOOLEAN = 0x000B;
inline constexpr std::uint16_t PT_BINARY = 0x0102;

class IAttachment {
public:
    virtual ~IAttachment() = default;
    virtual os::HRESULT getFileName(std::u16string& name) = 0;
    virtual os::HRESULT getDisplayName(std::u16string& name) = 0;
    // Greater than 0 for an attachment placed inside a rich-text body.
    virtual os::HRESULT getPosition(std::int32_t& position) = 0;
    // 1-based, in the mail's order.
    virtual os::HRESULT getIndex(std::int32_t& index) = 0;
    // PR_ATTACH_FLAGS; MAPI_E_NOT_FOUND when the attachment has none.
    virtual os::HRESULT getAttachFlags(std::uint32_t& flags) = 0;
    // Writes the attachment's file (SaveAsFile).
    virtual os::HRESULT saveAsFile(const std::u16string& path) = 0;
    // PR_ATTACH_DATA_BIN through the property accessor.
    virtual os::HRESULT getData(std::string& bytes) = 0;
    virtual os::HRESULT setData(const std::string& bytes) = 0;
    // PR_ATTACH_DATA_BIN opened as a stream that discards the old value: blocks are written, then
    // commit() commits the stream and saves the attachment. Without commit nothing changes.
    class IDataStream {
    public:
        virtual ~IDataStream() = default;
        virtual os::HRESULT write(const char* data, std::size_t size, std::size_t& written) = 0;
        virtual os::HRESULT commit() = 0;
    };
    virtual os::HRESULT openDataStream(std::unique_ptr<IDataStream>& stream) = 0;
};

class IAttachments {
public:
    virtual ~IAttachments() = default;
    virtual os::HRESULT getCount(std::int32_t& count) = 0;
    // 1-based.
    virtual os::HRESULT item(std::int32_t index, std::shared_ptr<IAttachment>& attachment) = 0;
    virtual os::HRESULT remove(std::int32_t index) = 0;
    // Adds the file by value after the others, under its own file name.
    virtual os::HRESULT add(const std::u16string& path) = 0;
};

class IInspector;

class IMailItem {
public:
    virtual ~IMailItem() = default;
    virtual os::HRESULT getAttachments(std::shared_ptr<IAttachments>& attachments) = 0;
    virtual os::HRESULT getSent(bool& sent) = 0;
    virtual os::HRESULT save() = 0;
    virtual os::HRESULT getInspector(std::shared_ptr<IInspector>& inspector) = 0;
    virtual os::HRESULT getSenderName(std::u16string& name) = 0;
    virtual os::HRESULT getRecipientNames(std::vector<std::u16string>& names) = 0;
    virtual os::HRESULT getSubject(std::u16string& subject) = 0;
    // An OLE date (days since 1899-12-30, local time); 0 for a mail never received.
    virtual os::HRESULT getReceivedTime(double& date) = 0;

    // The mail's MAPI object (IMAPIProp): named properties and single-property access. A mail
    // without one answers E_NOINTERFACE-like failures from every call.
    // The id of the named property (MNID_STRING in the set); created in the store's name map when
    // missing and create is true.
    virtual os::HRESULT getIDFromName(const std::u16string& propertySet, const std::u16string& name, bool create,
                                      std::uint16_t& id) = 0;
    // MAPI_E_NOT_FOUND when the property holds no value.
    virtual os::HRESULT getBinaryProperty(std::uint16_t id, std::string& bytes) = 0;
    virtual os::HRESULT getBooleanProperty(std::uint16_t id, bool& value) = 0;
    virtual os::HRESULT setBinaryProperty(std::uint16_t id, const std::string& bytes) = 0;
    // SaveChanges(KEEP_OPEN_READWRITE) of the MAPI object.
    virtual os::HRESULT saveChanges() = 0;
};

class IInspector {
public:
    virtual ~IInspector() = default;
    // The inspector's window (IOleWindow::GetWindow); 0 when it has none.
    virtual HostWindow window() = 0;
    // Its current item; S_OK with null when the item is no mail.
    virtual os::HRESULT getCurrentMail(std::shared_ptr<IMailItem>& mail) = 0;
    // The inspector's Close and Activate events; the cookie, 0 when the sink cannot be advised.
    virtual std::uint32_t adviseClose(std::function<void()> onClose) = 0;
    virtual std::uint32_t adviseActivate(std::function<void()> onActivate) = 0;
    virtual void unadvise(std::uint32_t cookie) = 0;
};

// A temporary command bar of an inspector (Outlook before 2007).
class ICommandBarButton {
public:
    virtual ~ICommandBarButton() = default;
    virtual os::HRESULT setCaption(const std::u16string& caption) = 0;
    virtual os::HRESULT setTooltip(const std::u16string& tooltip) = 0;
    virtual os::HRESULT setTag(const std::u16string& tag) = 0;
    virtual os::HRESULT setDown(bool down) = 0;
    // The button's face: a 16 x 16 picture of the add-in (resource id).
    virtual os::HRESULT setFace(int bitmapId) = 0;
    virtual std::uint32_t adviseClick(std::function<void()> onClick) = 0;
    virtual void unadvise(std::uint32_t cookie) = 0;
};

class ILegacyCommandBar {
public:
    virtual ~ILegacyCommandBar() = default;
    virtual os::HRESULT addButton(std::shared_ptr<ICommandBarButton>& button) = 0;
    virtual os::HRESULT setVisible(bool visible) = 0;
    virtual os::HRESULT remove() = 0;
};

class IOutlookApplication {
public:
    virtual ~IOutlookApplication() = default;
    // The application's "Name"; S_OK with nothing when the value is not a text.
    virtual os::HRESULT getName(std::optional<std::u16string>& name) = 0;
    virtual os::HRESULT getVersion(std::u16string& version) = 0;
    // The Connect state of a COM add-in by its ProgID; S_FALSE when there is no such add-in.
    virtual os::HRESULT getComAddInConnect(const std::u16string& progId, bool& connect) = 0;
    virtual os::HRESULT setComAddInConnect(const std::u16string& progId, bool connect) = 0;

    virtual os::HRESULT getInspectorCount(std::int32_t& count) = 0;
    // 1-based.
    virtual os::HRESULT getInspector(std::int32_t index, std::shared_ptr<IInspector>& inspector) = 0;
    // S_OK with null when none.
    virtual os::HRESULT getActiveInspector(std::shared_ptr<IInspector>& inspector) = 0;
    // The active explorer's window and its selection, in order.
    virtual os::HRESULT getActiveExplorerWindow(HostWindow& window) = 0;
    virtual os::HRESULT getSelection(std::vector<std::shared_ptr<IMailItem>>& selection) = 0;

    // ItemSend: the handler gets the item (null when it is no mail) and the event's Cancel.
    // E_FAIL when a sink is advised already.
    virtual os::HRESULT adviseItemSend(std::function<void(std::shared_ptr<IMailItem>, bool& cancel)> onSend,
                                       std::uint32_t& cookie) = 0;
    virtual void unadviseItemSend(std::uint32_t cookie) = 0;

    // A thread timer calling onTick every interval on this thread; its id (0 on failure).
    virtual std::uintptr_t setTimer(int intervalMs, std::function<void()> onTick) = 0;
    virtual void killTimer(std::uintptr_t id) = 0;

    // EnableWindow, and one round of the thread's message pump.
    virtual void enableWindow(HostWindow window, bool enable) = 0;
    virtual void pumpMessages() = 0;

    // The inspector's legacy command bar "Trimora" (temporary, at the top).
    virtual os::HRESULT addLegacyCommandBar(const std::shared_ptr<IInspector>& inspector,
                                            std::shared_ptr<ILegacyCommandBar>& bar) = 0;
};

} // namespace outlook
