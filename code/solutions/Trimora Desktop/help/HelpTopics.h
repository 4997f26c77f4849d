// Opening the program's help: the help file lies under the program's folder in one folder per
// language ("<folder>/lang/<code>/Trimora Desktop.chm"), with English as the fallback.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "help/IResourceLocaleAccessor.h"
#include "services/WindowHandle.h"

inline constexpr std::u16string_view kHelpFileName = u"Trimora Desktop.chm";

// Topics the windows open.
inline constexpr std::u16string_view kHelpTopicDesktopApplication = u"Desktop Application.html";
inline constexpr std::u16string_view kHelpTopicFileLimit = u"Desktop Application.html#100Files";
inline constexpr std::u16string_view kHelpTopicResults = u"Desktop Application.html#Results";
inline constexpr std::u16string_view kHelpTopicOptimizeProfile = u"Optimize Profile.html";
inline constexpr std::u16string_view kHelpTopicFlattenEmbeddedObjects = u"Optimize Profile.html#FlattenEmbeddedObjects";
inline constexpr std::u16string_view kHelpTopicPreferences = u"Preferences.html";
inline constexpr std::u16string_view kHelpTopicReplaceOriginalRisk = u"Save Profile.html#ReplaceOriginalRisk";
inline constexpr std::u16string_view kHelpTopicEmbeddedAlert = u"Email Attachment Settings.html#EmbeddedAlert";
inline constexpr std::u16string_view kHelpTopicZipSettings = u"Email Attachment Settings.html#ZipSettings";
inline constexpr std::u16string_view kHelpTopicTroubleshooting = u"Reasons why files may not reduce.html#TroubleShootingTips";
inline constexpr std::u16string_view kHelpTopicLegalNotices = u"legal notices.html";

// folder + "/lang/" + language code + "/" + file name.
std::u16string buildHelpFilePath(std::u16string_view folder, std::u16string_view languageCode, std::u16string_view fileName);

// Opens the help file at the topic (empty: its first page) through the installed help viewer.
// An empty folder means the program's own folder. A file missing in the accessor's language is
// taken in English.
void showHelpTopic(WindowHandle owner, const std::shared_ptr<IResourceLocaleAccessor>& locale, std::u16string_view fileName,
                   std::u16string_view topic, std::u16string_view folder);

// The call every window makes: the program's help file in its folder, in the program's language.
void showHelpTopic(WindowHandle owner, std::u16string_view topic);
