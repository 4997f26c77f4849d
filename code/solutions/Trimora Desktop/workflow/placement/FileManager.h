// The file operations of a placement over the os layer.
#pragma once

#include "workflow/placement/IFileManager.h"

// Holds the outcome of the last copy without a lock, so threads sharing one instance would mix up
// their results.
class FileManager : public IFileManager {
public:
    bool copyFile(const std::u16string& source, const std::u16string& destination, bool failIfExists) override;
    bool copyFileRetrying(const std::u16string& source, const std::u16string& destination, bool failIfExists,
                          const std::u16string& permissionsFrom) override;
    bool fileExists(const std::u16string& path) override;
    std::u16string documentsFolder() override;
    HRESULTErrorDetail lastError() const override { return lastError_; }
    os::AccessNarrowing accessNarrowed() const override { return accessNarrowed_; }

private:
    bool copy(const std::u16string& source, const std::u16string& destination, bool failIfExists,
              const std::u16string& permissionsFrom);

    // Each attempt of a retried copy overwrites this, so only the final outcome remains.
    HRESULTErrorDetail lastError_{os::S_OK};
    // The backup and the result copy share this field, so OutputFinalizer reads it after each.
    os::AccessNarrowing accessNarrowed_;
};
