// The file operations of a placement, with the last failure kept for the message and the last
// copy's narrowed access for the result.
#pragma once

#include <string>

#include "engine/errors/ErrorDetail.h"
#include "platform/os/AccessNarrowing.h"

class IFileManager {
public:
    virtual ~IFileManager() = default;
    // Copies the file (an existing destination is an error with failIfExists, else replaced). A new
    // copy takes the source's permissions, a replaced destination keeps its own.
    virtual bool copyFile(const std::u16string& source, const std::u16string& destination, bool failIfExists) = 0;
    // copyFile, tried again every 200 ms while the failure is a sharing violation (24 waits); a new
    // copy takes the permissions of permissionsFrom, the document the copied file stands for.
    virtual bool copyFileRetrying(const std::u16string& source, const std::u16string& destination,
                                  bool failIfExists, const std::u16string& permissionsFrom) = 0;
    // Something exists at the path; any error answers false.
    virtual bool fileExists(const std::u16string& path) = 0;
    virtual std::u16string documentsFolder() = 0;
    virtual HRESULTErrorDetail lastError() const = 0;
    // Who lost the access the last copy's source gave them.
    virtual os::AccessNarrowing accessNarrowed() const = 0;
};
