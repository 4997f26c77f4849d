/*
 * Tests resolve against a registration and settings files that SetUp creates. Each resolver scans
 * them on its first "https:" address, so a test must finish its own registry keys and files before
 * that call. The expected results are pairs of address and local path. Later tests add to or
 * overwrite the common set-up to reach unreadable files, doubled namespaces and folder loops.
 */
#include <exception>
#include <filesystem>

#include <gtest/gtest.h>

#include "LaunchTest.h"
#include "OneDriveFixtures.h"
#include "TRMAOfficeRibbonAddin/onedrive/OneDrivePathResolver.h"
#include "platform/os/Text.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"

namespace fs = std::filesystem;
using namespace onedrivetest;

namespace {

// The letters come in both cases; the subkey name and the ".dat" record are made from this one
// constant, so they agree exactly.
const std::string kSalesFolder = "0123456789abcdef0123456789ABCDEF";
const std::string kHRFolder = "fedcba9876543210fedcba9876543210";

class OneDrivePathResolverTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        // The namespace has no closing slash, so this entry also depends on ensureTrailingSlash.
        provider(u"Team", {{u"LibraryType", u"teamsite"},
                           {u"UrlNamespace", u"https://contoso.sharepoint.com/sites/Team/Shared Documents"},
                           {u"MountPoint", u"/home/u/Contoso/Team - Documents"}});
        provider(u"Personal", {{u"LibraryType", u"Personal"},
                               {u"UrlNamespace", u"https://d.docs.live.net/"},
                               {u"CID", u"abc123"},
                               {u"MountPoint", u"/home/u/OneDrive"}});
        // Without a CID the namespace cannot be completed, so no library is added.
        provider(u"PersonalNoCid", {{u"LibraryType", u"personal"},
                                    {u"UrlNamespace", u"https://nocid.example/"},
                                    {u"MountPoint", u"/home/u/NoCid"}});
        // Two subkeys with one namespace and different mount points: addLibrary excludes the
        // namespace at the second.
        for (const auto* name : {u"First", u"Second"})
            provider(name, {{u"LibraryType", u"mysite"},
                            {u"UrlNamespace", u"https://contoso-my.sharepoint.com/personal/x/Documents/"},
                            {u"MountPoint", u"/home/u/" + std::u16string(name)}});
        provider(u"Other", {{u"LibraryType", u"unknown"}, {u"UrlNamespace", u"https://other.example/"}, {u"MountPoint", u"/x"}});
        // The "+1" must be cut off before the id is looked up in the ".dat" files.
        provider(os::utf8ToUtf16Lenient(kSalesFolder) + u"+1",
                 {{u"LibraryType", u"teamsite"},
                  {u"UrlNamespace", u"https://contoso.sharepoint.com/sites/Sales/Shared Documents/"},
                  {u"MountPoint", u"/home/u/Contoso/Sales - Reports"},
                  {u"IsFolderScope", u"1"}});
        provider(os::utf8ToUtf16Lenient(kHRFolder),
                 {{u"LibraryType", u"teamsite"},
                  {u"UrlNamespace", u"https://contoso.sharepoint.com/sites/HR/Docs/"},
                  {u"MountPoint", u"/home/u/HR"},
                  {u"IsFolderScope", u"1"}});

        const fs::path account = settingsFolder() / "Business1";
        fs::create_directories(account);
        // Sales synchronises Archive/2024/Reports; HR its library's root.
        trmtest::writeFile(account / "11111111-2222-3333-4444-555555555555.dat",
                           datFile({{kSalesFolder, id('b'), u"Reports"}, {id('b'), id('a'), u"2024"},
                                    {id('a'), id('f'), u"Archive"}}));
        // The upper-case name and extension must still be accepted as a settings file. Its single
        // record has no recorded parent, so the chain has one link and the ".ini" file decides.
        trmtest::writeFile(account / "AAAAAAAA-2222-3333-4444-555555555555.DAT", datFile({{kHRFolder, id('c'), u"Docs"}}));
        // It shares the ".dat" file's stem, by which it is found. The last quoted text is one
        // blank, which marks the folder as the library's root, so the name "Docs" is not added
        // again.
        trmtest::writeFile(account / "AAAAAAAA-2222-3333-4444-555555555555.ini",
                           iniFile({u"AddedScope = 1 " + os::utf8ToUtf16Lenient(kHRFolder) + u" 0 \"x\" \" \""}));
        // Its length would make the reader throw, so the mappings below succeed only if the name
        // keeps it from being opened.
        trmtest::writeFile(account / "broken-2222-3333-4444-555555555555.dat", "not one"); // not a settings file's name
    }

    // Has to be the place that addScopedLibrary builds from the local application data folder, or
    // the scoped libraries would not be found.
    fs::path settingsFolder() const { return root() / ".local/share/Microsoft/OneDrive/Settings"; }

    // A failed ASSERT_EQ leaves only this helper: the failure is recorded, but the calling test
    // goes on.
    static void provider(const std::u16string& name, const std::vector<std::pair<std::u16string, std::u16string>>& values) {
        registry::Key key;
        ASSERT_EQ(registry::Key::create(u"SOFTWARE\\SyncEngines\\Providers\\OneDrive\\" + name, key), os::ERROR_SUCCESS_);
        for (const auto& [value, text] : values)
            ASSERT_EQ(key.setValue(value, registry::REG_SZ, registry::szBytes(text)), os::ERROR_SUCCESS_);
    }
};

struct Mapping {
    std::u16string address;
    std::u16string expected;  // empty: unchanged
};

void expectMappings(OneDrivePathResolver& resolver, const std::vector<Mapping>& mappings) {
    for (const auto& m : mappings)
        EXPECT_EQ(resolver.resolve(m.address), m.expected.empty() ? m.address : m.expected)
            << os::utf16ToUtf8(m.address).value_or("");
}

TEST_F(OneDrivePathResolverTest, MapsCloudAddressesToTheirSynchronisedFiles) {
    OneDrivePathResolver resolver;
    // "Shared%20Documents" stays unmapped because addresses are compared undecoded with a
    // namespace that holds a real blank. Sales maps only below Archive/2024/Reports, the path
    // rebuilt from its three records. A plain ".." part is refused, while "%2E%2E" is kept as an
    // ordinary name.
    expectMappings(
        resolver,
        {
            {u"/home/u/local.docx", u""},
            {u"http://contoso.sharepoint.com/sites/Team/Shared Documents/a.docx", u""},
            {u"https://contoso.sharepoint.com/sites/Team/Shared Documents/Plans/a.docx",
             u"/home/u/Contoso/Team - Documents/Plans/a.docx"},
            {u"HTTPS://CONTOSO.SHAREPOINT.COM/SITES/TEAM/Shared Documents/a.docx", u"/home/u/Contoso/Team - Documents/a.docx"},
            // The rest is appended as it stands: its escapes are kept.
            {u"https://contoso.sharepoint.com/sites/Team/Shared Documents/Q%C3%A9/a%20b.docx",
             u"/home/u/Contoso/Team - Documents/Q%C3%A9/a%20b.docx"},
            {u"https://contoso.sharepoint.com/sites/Team/Shared%20Documents/a.docx", u""},
            {u"https://d.docs.live.net/abc123/Docs/x.pptx", u"/home/u/OneDrive/Docs/x.pptx"},
            {u"https://nocid.example/n.docx", u""},
            {u"https://contoso-my.sharepoint.com/personal/x/Documents/two.xlsx", u""},  // claimed twice
            {u"https://other.example/o.docx", u""},
            {u"https://contoso.sharepoint.com/sites/Sales/Shared Documents/Archive/2024/Reports/r.xlsx",
             u"/home/u/Contoso/Sales - Reports/r.xlsx"},
            {u"https://contoso.sharepoint.com/sites/Sales/Shared Documents/Archive/r.xlsx", u""},  // not synchronised
            {u"https://contoso.sharepoint.com/sites/HR/Docs/p.docx", u"/home/u/HR/p.docx"},
            {u"https://contoso.sharepoint.com/sites/Team/Shared Documents/../../../etc/passwd", u""},
            {u"https://contoso.sharepoint.com/sites/Team/Shared Documents/%2E%2E/x",
             u"/home/u/Contoso/Team - Documents/%2E%2E/x"},
        });
}

// A settings folder or file that cannot be read fails the whole scan, for every library alike;
// the add-in then passes the document's own address on.
TEST_F(OneDrivePathResolverTest, AnUnreadableSettingsFileOrFolderFailsTheWholeScan) {
    // Team is a whole library that needs no settings file, yet it fails with the scan.
    const std::u16string team = u"https://contoso.sharepoint.com/sites/Team/Shared Documents/a.docx";
    // The name has the right shape, so the file is opened while the folder-scoped entries are
    // processed, and its 12 bytes fail the length check.
    trmtest::writeFile(settingsFolder() / "Business1" / "99999999-2222-3333-4444-555555555555.dat", "wrong length");
    // Each check uses a fresh resolver, so none depends on the state of an earlier scan.
    EXPECT_THROW(OneDrivePathResolver().resolve(team), std::exception);
    fs::remove_all(settingsFolder());
    EXPECT_THROW(OneDrivePathResolver().resolve(team), std::exception);
    // A local path returns before the scan starts, so the absent settings folder does not matter.
    EXPECT_EQ(OneDrivePathResolver().resolve(u"/home/u/local.docx"), u"/home/u/local.docx");
}

// Claimed twice, even with one folder: which registration is meant cannot be told.
TEST_F(OneDrivePathResolverTest, ANamespaceClaimedTwiceIsNeverMapped) {
    // Both entries name the same mount point as well; the second emplace still fails, and that
    // alone excludes the namespace.
    for (const auto* name : {u"Again1", u"Again2"})
        provider(name, {{u"LibraryType", u"teamsite"},
                        {u"UrlNamespace", u"https://contoso.sharepoint.com/sites/Twice/Docs/"},
                        {u"MountPoint", u"/home/u/Twice"}});
    // A library below an excluded namespace is not mapped either.
    provider(u"Below", {{u"LibraryType", u"teamsite"},
                        {u"UrlNamespace", u"https://contoso.sharepoint.com/sites/Twice/Docs/Sub/"},
                        {u"MountPoint", u"/home/u/Sub"}});
    OneDrivePathResolver resolver;
    expectMappings(resolver, {{u"https://contoso.sharepoint.com/sites/Twice/Docs/a.docx", u""},
                              {u"https://contoso.sharepoint.com/sites/Twice/Docs/Sub/a.docx", u""}});
}

TEST_F(OneDrivePathResolverTest, AFolderLoopInASettingsFileEnds) {
    // Overwrites the Sales file from SetUp. The climb takes Reports, then Loop, whose parent is
    // the Sales folder again; its id was already seen, so the chain ends there and gives
    // "Loop/Reports/".
    trmtest::writeFile(settingsFolder() / "Business1" / "11111111-2222-3333-4444-555555555555.dat",
                       datFile({{kSalesFolder, id('b'), u"Reports"}, {id('b'), kSalesFolder, u"Loop"}}));
    OneDrivePathResolver resolver;
    expectMappings(resolver, {{u"https://contoso.sharepoint.com/sites/Sales/Shared Documents/Loop/Reports/r.xlsx",
                               u"/home/u/Contoso/Sales - Reports/r.xlsx"}});
}

} // namespace
