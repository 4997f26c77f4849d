/*
 * Saves a mail's attachments to disk, has the desktop program work on the files and carries its
 * answer back into the mail. run() drives the order: saveAttachments() fills records_, savedPaths_
 * and total_, runDesktopOptimizer() writes the list file and waits, and the exit code then picks
 * replaceSmaller(), applyZip() or nothing. The saved paths tie the two sides together, since the
 * program reports its results by them. total_ and savedPaths_ only grow, so one object serves one
 * run. The destructor removes the files, which replacing and restoring still read.
 */
#include "Outlook Addin/addin/AttachmentPipeline.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "Outlook Addin/addin/OutlookSettings.h"
#include "Outlook Addin/strings/OutlookStringTable.h"
#include "Outlook Addin/tag/EmailTagProperty.h"
#include "launcher/DesktopProcess.h"
#include "launcher/InstalledExePath.h"
#include "launcher/ListFile.h"
#include "platform/os/Files.h"
#include "utils/PathUtils.h"
#include "utils/ScopeGuard.h"
#include "utils/TextConversion.h"

namespace {

// Stands in the list file's first line, where a zip path would be, when no zip is to be made.
constexpr std::u16string_view kNoCompression = u"NOCOMPRESSION";
// Closes the paths the add-in writes; the program's own lines are read from behind it.
constexpr std::u16string_view kEndInput = u"ENDINPUT";
// An exclusive bound: a file of exactly this size already counts as too large.
constexpr std::uint64_t kFourGiB = 1ULL << 32;
// The list file the add-in wrote, with the desktop program's result lines: never this large.
constexpr std::int64_t kMaxListFileBytes = 8 << 20;
constexpr std::size_t kBlock = 4096;
constexpr int kMaxZipNameNumber = 9999;
constexpr auto kWaitSlice = std::chrono::milliseconds(100);

// The window as 16 upper-case hex digits, zero-filled: 0x1A2B gives "/hwnd=0000000000001A2B". That
// is 22 characters and the terminator, so 32 bytes are enough.
std::u16string hwndArgument(HostWindow window) {
    char text[32];
    std::snprintf(text, sizeof text, "/hwnd=%016llX", static_cast<unsigned long long>(window));
    return qvutils::fromUTF8(text);
}

bool contains(const std::vector<std::u16string>& lines, const std::u16string& path) {
    return std::find(lines.begin(), lines.end(), path) != lines.end();
}

// Buffered bytes may reach the disk only in fclose, so its result counts as much as the write's.
// Both are taken before they are combined, which closes the file after a short write too.
os::HRESULT writeNewFile(const std::u16string& path, const std::string& bytes) {
    std::FILE* file = os::openFile(path, "wb");
    if (!file)
        return os::hresultFromWin32(os::win32FromErrno(errno));
    const bool written = os::writeBytes(file, bytes.data(), bytes.size()) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed ? os::S_OK : os::E_FAIL;
}

} // namespace

AttachmentPipeline::AttachmentPipeline(outlook::IOutlookApplication& application, IHostMessageBoxes& messageBoxes,
                                       PipelineMode mode)
    : application_(application), messageBoxes_(messageBoxes), mode_(mode) {}

AttachmentPipeline::~AttachmentPipeline() {
    // The saved attachments and the zip go with the folder; the list file is the run's own too.
    folder_.remove();
    if (!listFile_.empty())
        os::deleteFile(listFile_);
}

// A result of 0 also means "leave this one alone": such a record adds nothing to total_, and in
// replaceSmaller() no new size can be below it.
std::uint64_t AttachmentPipeline::smallFileSize(const std::u16string& path) {
    os::FileInfo info;
    if (os::fileInfo(path, info) != os::ERROR_SUCCESS_ || info.size < 0 ||
        static_cast<std::uint64_t>(info.size) >= kFourGiB)
        return 0;
    return static_cast<std::uint64_t>(info.size);
}

// Every early return hands back the default Outcome: not started, code 1002, no cancel and no tag,
// so the mail goes on unchanged.
AttachmentPipeline::Outcome AttachmentPipeline::run(outlook::IMailItem& mail, HostWindow window) {
    Outcome outcome;
    std::shared_ptr<outlook::IAttachments> attachments;
    std::int32_t count = 0;
    if (os::failed(mail.getAttachments(attachments)) || !attachments || os::failed(attachments->getCount(count)) ||
        count < 1)
        return outcome;
    // Only a send stops at the tag; a run on the selected mail goes ahead regardless.
    if (mode_ == PipelineSend && isMailTagged(mail))
        return outcome;
    // Must come before runDesktopOptimizer(), which dereferences settings_.
    settings_ = readOutlookSettings();
    inlinePosition_ = false;
    if (!saveAttachments(*attachments, count))
        return outcome;
    // Whole kilobytes, rounded down; a total exactly at the limit passes.
    if (mode_ == PipelineSend &&
        (total_ >> 10) < static_cast<std::uint64_t>(static_cast<std::int64_t>(settings_->getMinEmailSize())))
        return outcome;
    // Messages are pumped during the wait, so an enabled window would let the user edit or send
    // the mail in the middle of the run.
    if (window != 0)
        application_.enableWindow(window, false);
    const std::optional<int> exitCode = runDesktopOptimizer(window);
    // Enabled again before the exit code is looked at, so a program that never started does not
    // leave the window locked, and before applyZip() may show a message over it.
    if (window != 0)
        application_.enableWindow(window, true);
    if (!exitCode)
        return outcome;
    outcome.started = true;
    outcome.exitCode = *exitCode;
    switch (*exitCode) {
    // The tag is set even when no file came back smaller: the mail has been through the program.
    case DesktopProcess::kExitDone:
        replaceSmaller(nullptr);
        outcome.tag = true;
        break;
    case DesktopProcess::kExitCancelled: outcome.cancelSend = true; break;
    case DesktopProcess::kExitSendZipped:
        // A zip that could not be put in leaves the mail as it was, and untagged: the tag would
        // tell the next send that the attachments went through the desktop program.
        outcome.tag = applyZip(mail, window);
        outcome.cancelSend = !outcome.tag;
        break;
    default: break;
    }
    return outcome;
}

// records_ gets one element for each attachment, skipped ones included, so element i - 1 belongs
// to attachment i. False when nothing could be saved, and the run ends there.
bool AttachmentPipeline::saveAttachments(outlook::IAttachments& attachments, std::int32_t count) {
    if (folder_.create(u"trmoutlook") != os::ERROR_SUCCESS_)
        return false;
    records_.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 1; i <= count; ++i) {
        SavedAttachment& record = records_[static_cast<std::size_t>(i - 1)];
        if (!saveOne(i, attachments, record)) {
            record.savedPath.clear();
            continue;
        }
        // Measured before the program runs: replaceSmaller() looks at the same path afterwards and
        // compares with this size.
        record.size = smallFileSize(record.savedPath);
        total_ += record.size;
        savedPaths_.push_back(record.savedPath);
    }
    return !savedPaths_.empty();
}

// Tries one attachment; false skips it without ending the run. savedPath is set last, so a record
// with a path has its attachment, index and file in place.
bool AttachmentPipeline::saveOne(std::int32_t i, outlook::IAttachments& attachments, SavedAttachment& record) {
    if (os::failed(attachments.item(i, record.attachment)) || !record.attachment)
        return false;
    outlook::IAttachment& attachment = *record.attachment;
    std::uint32_t flags = 0;
    const os::HRESULT hr = attachment.getAttachFlags(flags);
    // An attachment without the flags property is an ordinary one and passes. Any other failure
    // skips it, as does the mark of a part that the HTML body refers to.
    if (hr != outlook::MAPI_E_NOT_FOUND && (os::failed(hr) || (flags & outlook::ATT_MHTML_REF) != 0))
        return false;
    std::u16string name;
    if (os::failed(attachment.getFileName(name)))
        return false;
    // A position above 0 places the attachment within the body text. One such attachment rules out
    // zipping for the whole mail, even if it is itself skipped further down.
    std::int32_t position = 0;
    if (os::succeeded(attachment.getPosition(position)) && position > 0)
        inlinePosition_ = true;
    // The position in the mail's collection, by which applyZip() removes the attachment later.
    if (os::failed(attachment.getIndex(record.index)))
        return false;
    // A name without an extension is nothing the desktop program optimises.
    if (AttachmentFolder::safeFileName(name).find(u'.') == std::u16string::npos)
        return false;
    std::u16string path;
    if (folder_.pathFor(static_cast<std::size_t>(i - 1), name, path) != os::ERROR_SUCCESS_)
        return false;
    // The two modes reach the data differently here and in replaceAttachmentData(): a send lets
    // Outlook write the file, the other mode moves the bytes itself.
    if (mode_ == PipelineSend) {
        if (os::failed(attachment.saveAsFile(path)))
            return false;
        attachment.getDisplayName(record.displayName);
    } else {
        std::string bytes;
        if (os::failed(attachment.getData(bytes)) || os::failed(writeNewFile(path, bytes)))
            return false;
    }
    record.savedPath = path;
    return true;
}

std::u16string AttachmentPipeline::makeZipTarget(const std::vector<std::u16string>& savedPaths,
                                                 const PPSettings& settings) const {
    if (inlinePosition_ || mode_ != PipelineSend || !settings.getEnableZip())
        return std::u16string(kNoCompression);
    // An empty conversion means that the name has characters the code page lacks; the next path is
    // tried then.
    const auto first = std::find_if(savedPaths.begin(), savedPaths.end(), [](const std::u16string& path) {
        return !qvutils::toCodePageLossless(qvutils::fileName(path), qvutils::kOemCodePage).empty();
    });
    if (first == savedPaths.end())
        return std::u16string(kNoCompression);
    // The zip takes the file's name without its last extension: "Report.docx" gives "Report.zip",
    // then "Report (2).zip" if that exists. " (9999)" is the last name tried.
    const std::u16string base = first->substr(0, first->rfind(u'.'));
    const std::u16string extension = settings.getUseCustomZipFileExt() ? settings.getCustomZipFileExt() : u".zip";
    std::u16string path = base + extension;
    for (int n = 2; os::exists(path); ++n) {
        if (n > kMaxZipNameNumber)
            return std::u16string(kNoCompression);
        path = base + u" (" + qvutils::decimalText(n) + u")" + extension;
    }
    return path;
}

std::optional<int> AttachmentPipeline::runDesktopOptimizer(HostWindow window) {
    const std::u16string program = readInstalledExePath();
    if (program.empty())
        return std::nullopt;
    // Kept in the member because applyZip() attaches the file from this path.
    zipTarget_ = makeZipTarget(savedPaths_, *settings_);
    // The list's order is fixed: zip target or "NOCOMPRESSION", the saved paths, then "ENDINPUT".
    std::vector<std::u16string> lines{zipTarget_};
    lines.insert(lines.end(), savedPaths_.begin(), savedPaths_.end());
    lines.emplace_back(kEndInput);
    if (createListFile(lines, listFile_) != os::ERROR_SUCCESS_)
        return std::nullopt;
    std::vector<std::u16string> arguments;
    if (window != 0)
        arguments.push_back(hwndArgument(window));
    arguments.emplace_back(mode_ == PipelineSend ? u"/outlook" : u"/outlookEnhancedIntegration");
    arguments.push_back(listFile_);
    DesktopProcess process;
    if (!process.start(program, arguments))
        return std::nullopt;
    // Without a window there is nothing to keep painted: the thread only waits.
    return window != 0 ? process.wait(kWaitSlice, [this] { application_.pumpMessages(); }) : process.wait();
}

// With null each saved record is considered, otherwise only those whose path is listed. A file
// going from 500000 to 320000 bytes is put back; one of equal size, or one now missing (size 0),
// leaves its attachment alone.
void AttachmentPipeline::replaceSmaller(const std::vector<std::u16string>* onlyThese) {
    for (const auto& record : records_) {
        if (record.savedPath.empty() || (onlyThese && !contains(*onlyThese, record.savedPath)))
            continue;
        const std::uint64_t size = smallFileSize(record.savedPath);
        if (size > 0 && size < record.size)
            replaceAttachmentData(*record.attachment, record.savedPath);
    }
}

os::HRESULT AttachmentPipeline::replaceAttachmentData(outlook::IAttachment& attachment, const std::u16string& path) {
    if (mode_ == PipelineSelectedMail) {
        std::string bytes;
        if (const os::Win32Error e = os::readWholeFile(path, bytes, static_cast<std::int64_t>(kFourGiB - 1));
            e != os::ERROR_SUCCESS_)
            return os::hresultFromWin32(e);
        return attachment.setData(bytes);
    }
    std::FILE* file = os::openFile(path, "rb");
    if (!file)
        return os::hresultFromWin32(os::win32FromErrno(errno));
    // Closes the file on each return below, the failing ones included.
    const qvutils::ScopeGuard close([file] { std::fclose(file); });
    std::unique_ptr<outlook::IAttachment::IDataStream> stream;
    if (const os::HRESULT hr = attachment.openDataStream(stream); os::failed(hr) || !stream)
        return os::failed(hr) ? hr : os::E_FAIL;
    std::vector<char> block(kBlock, 0);
    for (;;) {
        const std::size_t read = std::fread(block.data(), 1, block.size(), file);
        // fread gives 0 both at the end and on an error; only ferror tells them apart, and a file
        // cut short must not be committed.
        if (read == 0) {
            if (std::ferror(file))
                return os::E_FAIL; // nothing is committed
            break;
        }
        std::size_t written = 0;
        // A short write counts as a failure even when the call itself succeeded.
        if (const os::HRESULT hr = stream->write(block.data(), read, written); os::failed(hr) || written != read)
            return os::failed(hr) ? hr : os::E_FAIL;
    }
    return stream->commit();
}

// Lines end at '\n', and a last one without it is dropped. "ENDINPUT" must match exactly. An empty
// result differs from no result: applyZip() then takes all saved files as zipped.
std::optional<std::vector<std::u16string>> AttachmentPipeline::readZipResultLines(const std::u16string& listFile) {
    std::string bytes;
    if (listFile.empty() || os::readWholeFile(listFile, bytes, kMaxListFileBytes) != os::ERROR_SUCCESS_)
        return std::nullopt;
    const std::u16string text = qvutils::fromUTF16LE(bytes);
    std::vector<std::u16string> lines;
    bool afterEnd = false;
    for (std::size_t start = 0, end; (end = text.find(u'\n', start)) != std::u16string::npos; start = end + 1) {
        const std::u16string line = text.substr(start, end - start);
        if (afterEnd)
            lines.push_back(line);
        else
            afterEnd = line == kEndInput;
    }
    return lines;
}

// Listed paths stayed outside the zip and are only replaced if smaller; saved files not listed are
// in the zip. With a, b and c saved and b listed, a and c leave the mail and the zip joins it.
bool AttachmentPipeline::applyZip(outlook::IMailItem& mail, HostWindow window) {
    const auto lines = readZipResultLines(listFile_);
    if (!lines)
        return true; // the user's attachments stay as they are
    replaceSmaller(&*lines);
    std::vector<const SavedAttachment*> zipped;
    for (const auto& record : records_)
        if (!record.savedPath.empty() && !contains(*lines, record.savedPath))
            zipped.push_back(&record);
    if (zipped.empty())
        return true; // nothing went into the zip
    std::shared_ptr<outlook::IAttachments> attachments;
    std::int32_t count = 0;
    // The zip goes in (last) before anything comes out, so a failure part-way can be undone.
    bool ok = os::succeeded(mail.getAttachments(attachments)) && attachments &&
              os::succeeded(attachments->getCount(count)) && os::exists(zipTarget_) &&
              os::succeeded(attachments->add(zipTarget_));
    // count was read before the add, so the zip sits one behind it; 0 records that no zip was
    // added.
    const std::int32_t zipIndex = ok ? count + 1 : 0;
    std::vector<const SavedAttachment*> removed;
    // From the last to the first, so that a removal does not shift the indexes still to be used.
    for (auto record = zipped.rbegin(); ok && record != zipped.rend(); ++record) {
        if (os::succeeded(attachments->remove((*record)->index))) {
            removed.push_back(*record);
            continue;
        }
        ok = false;
        // The first removal failing: the zip comes out again and the mail goes as it was.
        if (removed.empty() && os::succeeded(attachments->remove(zipIndex)))
            return true;
    }
    if (ok)
        return true;
    // Without a collection nothing was changed, which counts as restored.
    const bool restored = !attachments || restore(*attachments, removed, zipIndex);
    messageBoxes_.show(window, loadOutlookString(restored ? IDS_ZIP_FAILED_RESTORED : IDS_ZIP_FAILED),
                       loadOutlookString(IDS_PRODUCT_NAME), IHostMessageBoxes::MB_ICONWARNING);
    return false;
}

bool AttachmentPipeline::restore(outlook::IAttachments& attachments, const std::vector<const SavedAttachment*>& removed,
                                 std::int32_t zipIndex) {
    // Stays true only if each step succeeds, yet a failed step does not keep the later ones from
    // being tried.
    bool restored = true;
    if (zipIndex > 0) {
        // Each removed attachment stood before the zip and moved it down by one: added as number
        // 4, it is number 3 after one removal.
        const auto index = zipIndex - static_cast<std::int32_t>(removed.size());
        restored = os::succeeded(attachments.remove(index));
    }
    // Put back in the mail's order; each from the file the desktop program was given.
    for (auto record = removed.rbegin(); record != removed.rend(); ++record)
        restored = os::succeeded(attachments.add((*record)->savedPath)) && restored;
    return restored;
}
