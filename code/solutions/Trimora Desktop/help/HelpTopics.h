// Opening the program's help: HTML pages in the program's data folder, one folder per language
// code of the string tables ("<data folder>/lang/<code>/<page>"), with English as the fallback.
// A topic names a page and, after "#", an anchor in it ("Desktop Application.html#Results").
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "help/IResourceLocaleAccessor.h"
#include "services/WindowHandle.h"

// Topics the windows and the add-ins open; the help pages carry every one of them.
inline constexpr std::u16string_view kHelpTopicDesktopApplication = u"Desktop Application.html";
inline constexpr std::u16string_view kHelpTopicFileLimit = u"Desktop Application.html#100Files";
inline constexpr std::u16string_view kHelpTopicResults = u"Desktop Application.html#Results";
inline constexpr std::u16string_view kHelpTopicOptimizeProfile = u"Optimize Profile.html";
inline constexpr std::u16string_view kHelpTopicFlattenEmbeddedObjects = u"Optimize Profile.html#FlattenEmbeddedObjects";
inline constexpr std::u16string_view kHelpTopicPreferences = u"Preferences.html";
inline constexpr std::u16string_view kHelpTopicReplaceOriginalRisk = u"Save Profile.html#ReplaceOriginalRisk";
inline constexpr std::u16string_view kHelpTopicEmail = u"Email.html";
inline constexpr std::u16string_view kHelpTopicEmailAttachmentSettings = u"Email Attachment Settings.html";
inline constexpr std::u16string_view kHelpTopicEmbeddedAlert = u"Email Attachment Settings.html#EmbeddedAlert";
inline constexpr std::u16string_view kHelpTopicZipSettings = u"Email Attachment Settings.html#ZipSettings";
inline constexpr std::u16string_view kHelpTopicTroubleshooting = u"Reasons why files may not reduce.html#TroubleShootingTips";
inline constexpr std::u16string_view kHelpTopicLegalNotices = u"legal notices.html";

inline constexpr std::u16string_view kHelpTopics[] = {
    kHelpTopicDesktopApplication, kHelpTopicFileLimit, kHelpTopicResults, kHelpTopicOptimizeProfile,
    kHelpTopicFlattenEmbeddedObjects, kHelpTopicPreferences, kHelpTopicReplaceOriginalRisk, kHelpTopicEmail,
    kHelpTopicEmailAttachmentSettings, kHelpTopicEmbeddedAlert, kHelpTopicZipSettings, kHelpTopicTroubleshooting,
    kHelpTopicLegalNotices,
};

// The page an empty topic opens: the help's contents.
inline constexpr std::u16string_view kHelpContentsPage = u"index.html";

struct HelpTopic {
    std::u16string page;   // kHelpContentsPage for an empty topic
    std::u16string anchor; // empty: the top of the page
};
HelpTopic splitHelpTopic(std::u16string_view topic);

// The program's data folder for a program in programFolder: "share/trimora" in the nearest folder
// above it that has one with a "lang" folder (<prefix>/share/trimora for the program installed in
// <prefix>/bin; <build>/share/trimora for the program and the tests in the build tree). Where no
// folder above has one, the place of an installed program's: <parent>/share/trimora.
std::u16string programDataFolder(std::u16string_view programFolder);

// data folder + "/lang/" + language code + "/" + page.
std::u16string buildHelpFilePath(std::u16string_view dataFolder, std::u16string_view languageCode, std::u16string_view page);

// Opens the help at the topic (empty: its contents) through the installed help viewer, in the
// accessor's language, or in English where that language has no such page. programFolder is the
// desktop program's folder (empty: the folder of the running program).
void showHelpTopic(WindowHandle owner, const std::shared_ptr<IResourceLocaleAccessor>& locale, std::u16string_view topic,
                   std::u16string_view programFolder);

// The call every window of the program makes: its own help, in its language.
void showHelpTopic(WindowHandle owner, std::u16string_view topic);
