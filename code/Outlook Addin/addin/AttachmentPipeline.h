// One run over a mail's attachments: each eligible attachment saved into a private folder of this
// run (launcher/AttachmentFolder.h), the files handed to the desktop program through an Outlook
// list file and waited for (the window disabled, the host's messages pumped every 100 ms), and
// the program's answer applied: smaller files replace their attachments (0), the zipped ones are
// replaced by the zip (1003), the send is cancelled (1001), or the mail stays as it was (1002 and
// every other end). The folder and the list file are gone when run() returns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Outlook Addin/addin/PipelineMode.h"
#include "Outlook Addin/host/OutlookHost.h"
#include "launcher/AttachmentFolder.h"

class PPSettings;

class AttachmentPipeline {
public:
    struct SavedAttachment {
        std::u16string savedPath;  // empty when the attachment was not saved
        std::u16string displayName;
        std::shared_ptr<outlook::IAttachment> attachment;
        std::uint64_t size = 0;
        std::int32_t index = 0;
    };

    // How a run ended, for the caller's send event and tag.
    struct Outcome {
        bool started = false;            // the desktop program ran and its exit code was read
        int exitCode = 1002;
        bool cancelSend = false;         // 1001, or the zip could not be put in
        bool tag = false;                // the mail is to carry the optimisation tag
    };

    AttachmentPipeline(outlook::IOutlookApplication& application, IHostMessageBoxes& messageBoxes, PipelineMode mode);
    ~AttachmentPipeline();
    AttachmentPipeline(const AttachmentPipeline&) = delete;
    AttachmentPipeline& operator=(const AttachmentPipeline&) = delete;

    // Runs over the mail; window is disabled during the wait and passed with "/hwnd=" (0: none,
    // and no message pumping).
    Outcome run(outlook::IMailItem& mail, HostWindow window);

    // The zip file's path for the saved paths: beside the first one whose file name a zip entry
    // can carry (code page 437), with ".zip" or the custom extension and " (2)", " (3)", ... while
    // the name is taken; "NOCOMPRESSION" when zipping is off or no name qualifies.
    std::u16string makeZipTarget(const std::vector<std::u16string>& savedPaths, const PPSettings& settings) const;
    // The lines after the first "ENDINPUT" of a list file; nothing when it cannot be read.
    static std::optional<std::vector<std::u16string>> readZipResultLines(const std::u16string& listFile);
    // A file's size; 0 when it is missing or 4 GiB or larger.
    static std::uint64_t smallFileSize(const std::u16string& path);

private:
    bool saveAttachments(outlook::IAttachments& attachments, std::int32_t count);
    bool saveOne(std::int32_t i, outlook::IAttachments& attachments, SavedAttachment& record);
    // The desktop program's exit code; nothing when it was not started or its end not read.
    std::optional<int> runDesktopOptimizer(HostWindow window);
    void replaceSmaller(const std::vector<std::u16string>* onlyThese);
    os::HRESULT replaceAttachmentData(outlook::IAttachment& attachment, const std::u16string& path);
    // The zip outcome; false when the zip could not be put in (the mail is then put back as it
    // was, and the user told).
    bool applyZip(outlook::IMailItem& mail, HostWindow window);
    bool restore(outlook::IAttachments& attachments, const std::vector<const SavedAttachment*>& removed,
                 std::int32_t zipIndex);

    outlook::IOutlookApplication& application_;
    IHostMessageBoxes& messageBoxes_;
    PipelineMode mode_;
    std::unique_ptr<PPSettings> settings_;
    AttachmentFolder folder_;
    std::vector<SavedAttachment> records_;
    std::vector<std::u16string> savedPaths_;
    std::uint64_t total_ = 0;
    bool inlinePosition_ = false;
    std::u16string zipTarget_;
    std::u16string listFile_;
};
