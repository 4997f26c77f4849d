/*
 * Builds the world the add-in tests run in: a fake Outlook with mails and windows, files on disk
 * and registry values. A test calls connect first, then openMail; the add-in notices a new window
 * only at the next tick or at startup completion.
 */
#include "OutlookAddinFixture.h"

#include "Outlook Addin/tag/EmailTagProperty.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"
#include "settings/constants/RegistryNames.h"

namespace fs = std::filesystem;

void OutlookAddinFixture::SetUp() {
    LaunchTest::SetUp();
    addin_ = std::make_unique<COAddin>(boxes_, page_, details_);
}

void OutlookAddinFixture::TearDown() {
    // The add-in goes before the base class takes down what it may still use.
    addin_.reset();
    LaunchTest::TearDown();
}

void OutlookAddinFixture::connect(std::u16string version) {
    // Set before OnConnection, so the add-in starts under the version the test asks for.
    outlook_->version = std::move(version);
    ASSERT_EQ(addin_->OnConnection(outlook_, 0, nullptr), os::S_OK);
}

std::shared_ptr<FolderMail> OutlookAddinFixture::openMail(const std::string& name,
                                                          const std::vector<fs::path>& files) {
    auto mail = std::make_shared<FolderMail>(root() / "mails" / name);
    for (const auto& f : files)
        mail->attach(f);
    // The counter gives each window its own handle, which keeps wrapper lookups distinct.
    mail->inspector = std::make_shared<FolderInspector>(nextWindow_++, mail);
    outlook_->inspectors.push_back(mail->inspector);
    // The newest mail becomes the active window, as ribbon calls work on that one.
    outlook_->activeInspector = mail->inspector;
    return mail;
}

fs::path OutlookAddinFixture::file(const std::string& name, std::size_t size, char fill) {
    const fs::path path = root() / "files" / name;
    fs::create_directories(path.parent_path());
    trmtest::writeFile(path, std::string(size, fill));
    return path;
}

void OutlookAddinFixture::setOutlookValue(std::u16string_view name, std::uint32_t value, bool machine) {
    registry::Key key;
    const std::u16string path = std::u16string(registryRootPath) + u"\\Outlook";
    // Machine values act as policy, user values as the user's own settings.
    ASSERT_EQ(registry::Key::createForTest(machine ? registry::RootKey::LocalMachine : registry::RootKey::CurrentUser,
                                           path, key),
              os::ERROR_SUCCESS_);
    ASSERT_EQ(key.setValue(name, registry::REG_DWORD, registry::dwordBytes(value)), os::ERROR_SUCCESS_);
}

bool OutlookAddinFixture::tagged(FolderMail& mail) {
    // Only the presence of the property counts, not its content.
    return mail.propertyValue(kEmailTagPropertySet, kEmailTagName).has_value();
}
