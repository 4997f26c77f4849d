// The add-in connected to an Outlook whose mails are folders, with the launch fixture's sandbox
// (registry, temporary folder, the stand-in desktop program).
#pragma once

#include <memory>

#include "FolderOutlook.h"
#include "InMemoryOfficeHost.h"
#include "LaunchTest.h"
#include "Outlook Addin/addin/COAddin.h"
#include "services/fakes/FakeDesktopServices.h"

class RecordingSettingsPage : public IAttachmentSettingsPage {
public:
    int doModal(PPSettings&, std::shared_ptr<IProfileProvider>, bool) override {
        ++shown;
        return answer;
    }
    int shown = 0;
    int answer = 1;
};

class RecordingDetailsView : public IMailDetailsView {
public:
    void showDetails(const MailDetails& details) override { shown.push_back(details); }
    std::vector<MailDetails> shown;
};

class OutlookAddinFixture : public LaunchTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void connect(std::u16string version = u"16.0.0.5000");
    // A compose window (its inspector listed in Outlook) holding a mail with these files.
    std::shared_ptr<FolderMail> openMail(const std::string& name, const std::vector<std::filesystem::path>& files);
    // A file of that many bytes in the sandbox.
    std::filesystem::path file(const std::string& name, std::size_t size, char fill = 'x');
    // A DWORD of the Outlook context for the current user.
    static void setOutlookValue(std::u16string_view name, std::uint32_t value, bool machine = false);
    static bool tagged(FolderMail& mail);

    FakeDesktopServices services_;
    std::shared_ptr<FolderOutlook> outlook_ = std::make_shared<FolderOutlook>();
    RecordingMessageBoxes boxes_;
    RecordingSettingsPage page_;
    RecordingDetailsView details_;
    std::unique_ptr<COAddin> addin_;
    HostWindow nextWindow_ = 0x100;
};
