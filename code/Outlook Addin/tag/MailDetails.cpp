/*
 * Gathers the texts of the details view from a mail and its tag. buildMailDetails reads the plain
 * mail fields through small helpers that turn a failed call into an empty text, then branches on
 * the tag property: a decodable tag goes through optimizedByText and tagTimeText, an undecodable
 * one leaves both texts empty, and a missing one gives the fixed pre-V7 wording. Dates end in
 * localeText, so their form depends on the system locale.
 */
#include "Outlook Addin/tag/MailDetails.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include "Outlook Addin/strings/OutlookStringTable.h"
#include "Outlook Addin/tag/EmailTagProperty.h"
#include "QVEmailTagCodec64/QVEmailTagCodec64.h"
#include "utils/TextConversion.h"

namespace {

// 1970-01-01 in FILETIME units of 100 ns since 1601; dividing by 10000 gives milliseconds.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ULL;
constexpr double kMsPerDay = 86400000.0;
// The range of FILETIME values whose year a date shows (1601 to 9999).
constexpr std::uint64_t kLastFileTime = 2650467743999999999ULL;

std::u16string localeText(const QDateTime& time) {
    return QLocale::system().toString(time, QLocale::ShortFormat).toStdU16String();
}

std::u16string receivedText(outlook::IMailItem& mail) {
    double date = 0;
    // Zero stands for no received time. The negated range test also rejects NaN, which would
    // otherwise reach the integer cast.
    if (os::failed(mail.getReceivedTime(date)) || date == 0 || !(date > -657435.0 && date < 2958466.0))
        return {};
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return localeText(base.addMSecs(static_cast<qint64>(date * kMsPerDay)));
}

std::u16string recipientsText(outlook::IMailItem& mail) {
    std::vector<std::u16string> names;
    if (os::failed(mail.getRecipientNames(names)) || names.empty())
        return {};
    return names.size() > 1 ? names.front() + u"..." : names.front();
}

// The getter is passed as a member pointer. Text it may have set before failing is dropped.
std::u16string readText(outlook::IMailItem& mail, os::HRESULT (outlook::IMailItem::*get)(std::u16string&)) {
    std::u16string text;
    return os::succeeded((mail.*get)(text)) ? text : std::u16string();
}

} // namespace

std::u16string optimizedByText(int producer, int major, int minor, int build) {
    const int id = producer == 0 ? IDS_PRODUCER_DESKTOP : producer == 5 ? IDS_PRODUCER_SERVER : IDS_PRODUCER_UNKNOWN;
    std::u16string text = loadOutlookString(id);
    if (producer == 0 || producer == 5)
        text += u" (v" + qvutils::fromUTF8(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build)) + u")";
    return text;
}

std::u16string tagTimeText(std::uint64_t fileTimeUtc) {
    if (fileTimeUtc > kLastFileTime)
        return loadOutlookString(IDS_INVALID_DATE_TIME);
    // Dividing before the cast keeps the values within qint64. 133537680000000000 becomes
    // 13353768000000 - 11644473600000 = 1709294400000 ms, noon UTC on 1 March 2024; times before
    // 1970 come out negative.
    const auto ms = static_cast<qint64>(fileTimeUtc / 10000) - static_cast<qint64>(kUnixEpochFileTime / 10000);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toLocalTime();
    return local.isValid() ? localeText(local) : loadOutlookString(IDS_INVALID_DATE_TIME);
}

MailDetails buildMailDetails(outlook::IMailItem& mail) {
    MailDetails details;
    details.sender = readText(mail, &outlook::IMailItem::getSenderName);
    details.recipients = recipientsText(mail);
    details.subject = readText(mail, &outlook::IMailItem::getSubject);
    details.date = receivedText(mail);
    if (hasEmailTag(mail)) {
        const std::string bytes = readEmailTagBytes(mail);
        EmailTagInfo info{};
        if (!bytes.empty() && DecodeEmailTag(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<int>(bytes.size()), &info)) {
            details.optimizedBy = optimizedByText(info.producer, info.versionMajor, info.versionMinor, info.versionBuild);
            details.lastOptimized = tagTimeText(info.optimisedTime);
        }
    } else {
        // A missing tag property alone leads here; the legacy flag is not consulted.
        details.optimizedBy = loadOutlookString(IDS_PRODUCER_DESKTOP) + u" " + loadOutlookString(IDS_PRE_V7);
        details.lastOptimized = u" - ";
    }
    return details;
}
