// Where the Outlook add-in keeps the e-mail optimisation tag: the named property "QVOpt" of the
// mail (the bytes of the tag codec), and the older flag "TrimoraOutlookOptimized" it still
// honours. A MAPI failure reads as "not tagged"; writing failures are ignored (the mail then goes
// out untagged).
#pragma once

#include <cstdint>
#include <string>

#include "Outlook Addin/host/OutlookHost.h"

inline constexpr std::u16string_view kEmailTagPropertySet = u"{C2FAC176-45D5-4C50-9A2D-F80F3BBC648B}";
inline constexpr std::u16string_view kEmailTagName = u"QVOpt";
inline constexpr std::u16string_view kLegacyFlagPropertySet = u"{00601680-6729-4D9C-BF84-CFDA1D9565AB}";
inline constexpr std::u16string_view kLegacyFlagName = u"TrimoraOutlookOptimized";

// The mail carries the tag, or the legacy flag set true.
bool isMailTagged(outlook::IMailItem& mail);
// "QVOpt" holds a value.
bool hasEmailTag(outlook::IMailItem& mail);
// The value of "QVOpt"; empty when absent.
std::string readEmailTagBytes(outlook::IMailItem& mail);
// Stores the value of "QVOpt" and saves the message.
void writeEmailTagBytes(outlook::IMailItem& mail, const std::string& bytes);

// The add-in's own tag at the time (FILETIME, UTC): producer 0, version 9.1.4, hidden content
// removed; the encoder's whole buffer (the text and its NUL), empty when it cannot be made.
std::string makeAddinEmailTag(std::uint64_t fileTimeUtc);
// The current time as a FILETIME (UTC).
std::uint64_t currentFileTime();
// Stores the add-in's tag of this moment in the mail; nothing when it cannot be made.
void writeEmailTag(outlook::IMailItem& mail);
