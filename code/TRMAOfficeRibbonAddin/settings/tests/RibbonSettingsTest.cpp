/*
 * Checks the attribute normalizer alone with a table of inputs, then the whole settings read
 * against registry values. The fixture's helpers write values under the desktop settings key, and
 * each read call picks up what is stored at that moment. Expected texts are compared in full, so a
 * change in spacing, quoting or attribute order fails here too.
 */
#include <gtest/gtest.h>

#include "LaunchTest.h"
#include "TRMAOfficeRibbonAddin/settings/RibbonAttribute.h"
#include "TRMAOfficeRibbonAddin/settings/RibbonSettings.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"

namespace {

class RibbonSettingsTest : public LaunchTest {
protected:
    // Creates the key on every call, so a test can set values in any order. A failed ASSERT leaves
    // only this helper, not the test that called it; the test runs on but is marked as failed.
    static void set(std::u16string_view name, std::uint32_t type, const std::string& data) {
        registry::Key key;
        ASSERT_EQ(registry::Key::createForTest(registry::RootKey::LocalMachine, u"Software\\Alderwyn\\Trimora\\9.0\\Desktop", key),
                  os::ERROR_SUCCESS_);
        ASSERT_EQ(key.setValue(name, type, data), os::ERROR_SUCCESS_);
    }
    // Stores the text as REG_SZ; values of other types go through set with their own type and
    // bytes.
    static void setText(std::u16string_view name, std::u16string_view text) { set(name, registry::REG_SZ, registry::szBytes(text)); }
};

// Goes through the tab function, so the allowed names are id, idMso and idQ; the accepted cases
// also show that the listed spelling replaces the typed one.
TEST(RibbonAttributeTest, NormalisesOneAllowedAttribute) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {u" IDMSO = 'TabInsert' ", u"idMso=\"TabInsert\""},
        {u"idQ=\"trm:tab\"", u"idQ=\"trm:tab\""},
        {u"id=\tplain\r\n", u"id=\"plain\""},
        {u"id=\"", u"id=\"\""},                       // a lone quote is an empty value
        {u"id='x\"", u"id=\"'x&quot;\""},             // unmatched quotes stay, escaped
        {u"id=a&b<c>", u"id=\"a&amp;b&lt;c&gt;\""},
        {u"TabHome", u""},                            // no "="
        {u"id=a=b", u""},                             // two
        {u"label=x", u""},                            // a name outside the list
        {u"=x", u""},
    };
    // The input is added to the failure message because the loop has one EXPECT for all cases;
    // narrowing it by character works as the inputs are plain ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(normalizeTabAttributes(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

// Relies on the desktop key holding none of these values when it starts. The group's expected text
// ends with the default insert-after attribute, which shows that the one is built from the other.
TEST_F(RibbonSettingsTest, DefaultsWithoutAnyValue) {
    const RibbonSettings s = RibbonSettings::read();
    EXPECT_EQ(s.tab, u"tab idMso=\"TabHome\"");
    EXPECT_EQ(s.insertAfter, u"insertAfterMso=\"GroupFont\"");
    EXPECT_EQ(s.group, u"idQ=\"trm:trmGroup\" label=\"Trimora\" insertAfterMso=\"GroupFont\"");
    EXPECT_EQ(s.buttonCustom, u"");
    EXPECT_EQ(s.namespaceText, u"");
    EXPECT_EQ(s.label, u"Optimize");
    EXPECT_EQ(s.screentip, u"Optimize with Trimora");
    EXPECT_EQ(s.supertip, u"Creates a smaller copy of your document.");
    EXPECT_EQ(s.size, u"normal");
}

TEST_F(RibbonSettingsTest, AdministratorValuesPlaceAndLabelTheButton) {
    setText(u"OfficeRibbonTab", u"idmso = 'TabReview'");
    setText(u"OfficeRibbonInsertAfterGroup", u"insertAfterQ=x:g");
    setText(u"OfficeRibbonButtonLabel", u"Shrink & send");
    // An empty screentip is stored on purpose: it has to give the same default as a missing one.
    setText(u"OfficeRibbonButtonScreentip", u"");
    setText(u"OfficeRibbonButtonCustomXML", u"keytip=\"K\"");
    setText(u"OfficeRibbonNamespace", u"xmlns:x=\"urn:x\"");
    set(u"OfficeRibbonLargeIcon", registry::REG_BINARY, std::string(1, '\1'));
    // The label comes back escaped, while the custom attributes and the namespace text keep their
    // quotes as typed.
    RibbonSettings s = RibbonSettings::read();
    EXPECT_EQ(s.tab, u"tab idMso=\"TabReview\"");
    EXPECT_EQ(s.group, u"idQ=\"trm:trmGroup\" label=\"Trimora\" insertAfterQ=\"x:g\"");
    EXPECT_EQ(s.label, u"Shrink &amp; send");
    EXPECT_EQ(s.screentip, u"Optimize with Trimora");
    EXPECT_EQ(s.buttonCustom, u"keytip=\"K\"");
    EXPECT_EQ(s.namespaceText, u"xmlns:x=\"urn:x\"");
    EXPECT_EQ(s.size, u"large");

    // A configured group stands alone; unusable positions and a DWORD size give the defaults.
    setText(u"OfficeRibbonGroup", u"idMso=GroupClipboard");
    setText(u"OfficeRibbonTab", u"label=x");
    setText(u"OfficeRibbonInsertAfterGroup", u"after=GroupFont");
    set(u"OfficeRibbonLargeIcon", registry::REG_DWORD, registry::dwordBytes(1));
    // The second read sees the first round's values wherever they were not overwritten. The group
    // now shows no label or insert-after part, although the latter is still resolved to its own
    // default.
    s = RibbonSettings::read();
    EXPECT_EQ(s.group, u"idMso=\"GroupClipboard\"");
    EXPECT_EQ(s.tab, u"tab idMso=\"TabHome\"");
    EXPECT_EQ(s.insertAfter, u"insertAfterMso=\"GroupFont\"");
    EXPECT_EQ(s.size, u"normal");
}

} // namespace
