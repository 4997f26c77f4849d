// The tag property of a mail and the details view's texts, on mails kept in folders.
#include <gtest/gtest.h>

#include "FolderOutlook.h"
#include "Outlook Addin/tag/EmailTagProperty.h"
#include "Outlook Addin/tag/MailDetails.h"
#include "QVEmailTagCodec64/QVEmailTagCodec64.h"
#include "TestSupport.h"

namespace {

// 2024-03-01 12:00:00 UTC.
constexpr std::uint64_t kMarch2024 = 133537680000000000ULL;

// Each mail() call builds a new object on the same folder, so a second call sees just what the
// first object wrote to disk.
class EmailTagPropertyTest : public ::testing::Test {
protected:
    std::shared_ptr<FolderMail> mail() { return std::make_shared<FolderMail>(dir_.path() / "mail"); }
    trmtest::TempDir dir_;
};

// Encodes in two passes: the call without a buffer returns the size needed, the second fills a
// string of that size. Minor and build are fixed at 2 and 3, so major 9 shows as 9.2.3.
std::string tagOf(int producer, int major, std::uint64_t time) {
    EmailTagInfo info{producer, major, 2, 3, time, 1};
    std::string bytes(static_cast<std::size_t>(EncodeEmailTag(&info, nullptr, 0)), '\0');
    EncodeEmailTag(&info, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    return bytes;
}

TEST_F(EmailTagPropertyTest, WrittenTagTravelsWithTheMailAndDecodes) {
    auto untagged = mail();
    // This check looks up both the tag's name and the legacy flag's name, which is why two
    // properties exist afterwards.
    EXPECT_FALSE(isMailTagged(*untagged));
    // Reading made the name's id in the store, but no value.
    EXPECT_EQ(untagged->properties().size(), 2u);
    EXPECT_FALSE(untagged->propertyValue(kEmailTagPropertySet, kEmailTagName));

    const std::uint64_t before = currentFileTime();
    writeEmailTag(*untagged);
    EXPECT_EQ(untagged->mapiSaves, 1);
    const auto stored = mail()->propertyValue(kEmailTagPropertySet, kEmailTagName); // read from the folder again
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->back(), '\0'); // the text and its NUL
    EmailTagInfo info{};
    ASSERT_TRUE(DecodeEmailTag(reinterpret_cast<const unsigned char*>(stored->data()), static_cast<int>(stored->size()), &info));
    EXPECT_EQ(info.producer, 0);
    // Version 9.1.4 folds into 9 * 100 + 1 * 10 + 4 = 914.
    EXPECT_EQ(info.versionMajor * 100 + info.versionMinor * 10 + info.versionBuild, 914);
    EXPECT_EQ(info.hiddenContentRemoved, 1);
    // 10000000 units of 100 ns are one second, the most that dropping the fraction can take off
    // the time.
    EXPECT_GE(info.optimisedTime + 10000000, before); // the tag keeps whole seconds
    EXPECT_TRUE(isMailTagged(*mail()));
}

// Runs each kind of tag through buildMailDetails, from known producers to bytes that cannot be
// decoded.
TEST_F(EmailTagPropertyTest, DetailsNameTheProducerAndTheTimes) {
    struct Case {
        const char* name;
        std::optional<std::string> tag;
        bool legacyFlag;
        std::u16string optimizedBy;
        bool timeShown;
    };
    const Case cases[] = {
        {"this add-in", tagOf(0, 9, kMarch2024), false, u"Trimora Desktop (v9.2.3)", true},
        {"server edition", tagOf(5, 7, kMarch2024), false, u"Trimora Server (v7.2.3)", true},
        {"other producer", tagOf(3, 7, kMarch2024), false, u"Unidentified application", true},
        {"legacy flag only", std::nullopt, true, u"Trimora Desktop (pre-V7)", false},
        {"tag that does not decode", std::string("not a tag"), false, u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the last case's properties must go before the mail is
        // built; its constructor creates the folder anew.
        std::filesystem::remove_all(dir_.path() / "mail");
        auto m = mail();
        m->sender = u"Ann";
        m->subject = u"Report";
        m->recipients = {u"Bob", u"Carl"};
        if (c.tag) {
            // The id has to be created first, because setBinaryProperty fails for an id the mail
            // does not know.
            std::uint16_t id = 0;
            m->getIDFromName(std::u16string(kEmailTagPropertySet), std::u16string(kEmailTagName), true, id);
            m->setBinaryProperty(id, *c.tag);
        }
        if (c.legacyFlag)
            m->setBooleanProperty(kLegacyFlagPropertySet, kLegacyFlagName, true);
        // Holds for the undecodable tag too: the presence of a value counts, not its content.
        EXPECT_TRUE(isMailTagged(*m));
        const MailDetails details = buildMailDetails(*m);
        EXPECT_EQ(details.sender, u"Ann");
        EXPECT_EQ(details.recipients, u"Bob...");
        EXPECT_EQ(details.subject, u"Report");
        EXPECT_EQ(details.date, u""); // never received
        EXPECT_EQ(details.optimizedBy, c.optimizedBy);
        // The expected text comes from the same function because it varies with locale and time
        // zone.
        if (c.timeShown)
            EXPECT_EQ(details.lastOptimized, tagTimeText(kMarch2024));
        else
            EXPECT_EQ(details.lastOptimized, c.legacyFlag ? u" - " : u"");
    }
    // Without this check the comparisons above would also pass if both sides were the invalid
    // text.
    EXPECT_NE(tagTimeText(kMarch2024), u"Invalid DateTime");
    EXPECT_EQ(tagTimeText(~0ULL), u"Invalid DateTime");
}

// A flag that is present but false does not count as tagged. With the MAPI object gone,
// writeEmailTag gets no property id, so it stores nothing and does not reach saveChanges.
TEST_F(EmailTagPropertyTest, LegacyFlagFalseOrNoMapiObjectIsNotTagged) {
    auto m = mail();
    m->setBooleanProperty(kLegacyFlagPropertySet, kLegacyFlagName, false);
    EXPECT_FALSE(isMailTagged(*m));
    m->noMapiObject = true;
    writeEmailTag(*m);
    EXPECT_FALSE(isMailTagged(*m));
    EXPECT_EQ(m->mapiSaves, 0);
}

} // namespace
