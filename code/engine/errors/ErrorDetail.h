// What exactly went wrong inside an Exception: a Win32/COM result, an errno value, a zlib result,
// a free text, or two of these joined. Details are immutable once made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/Win32Error.h"

class ErrorDetail {
public:
    virtual ~ErrorDetail() = default;
    virtual std::int32_t getErrorCode() const = 0;
    virtual std::u16string getDescription() const = 0;
    // The failure was a full disk (or quota), in whatever form the layer below gave it.
    virtual bool meansDiskFull() const { return false; }
    // The file was refused for passing a limit of what the engine reads (nesting, counts, sizes,
    // memory): too large or too complex, rather than broken.
    virtual bool meansBeyondLimits() const { return false; }
    // The file being read contradicts its own structure: a damaged file, not a fault of the program
    // or of the system.
    virtual bool meansDamagedFile() const { return false; }
};

class StringErrorDetail : public ErrorDetail {
public:
    explicit StringErrorDetail(std::u16string text) : text_(std::move(text)) {}
    std::int32_t getErrorCode() const override { return 0; }
    std::u16string getDescription() const override { return text_; }

private:
    std::u16string text_;
};

// The text of a refusal for passing one of the engine's limits (meansBeyondLimits).
class LimitErrorDetail : public StringErrorDetail {
public:
    using StringErrorDetail::StringErrorDetail;
    bool meansBeyondLimits() const override { return true; }
};

// "HRESULT(<hex>)", then " - " and the system text for Win32-facility results, then " - " context.
class HRESULTErrorDetail : public ErrorDetail {
public:
    HRESULTErrorDetail(os::HRESULT result, std::u16string context = {}) : result_(result), context_(std::move(context)) {}
    std::int32_t getErrorCode() const override { return result_; }
    std::u16string getDescription() const override;
    bool meansDiskFull() const override { return os::isDiskFull(result_); }

private:
    os::HRESULT result_;
    std::u16string context_;
};

// "errno(<n>) - <C library text>"
class ErrnoErrorDetail : public ErrorDetail {
public:
    explicit ErrnoErrorDetail(int err) : err_(err) {}
    std::int32_t getErrorCode() const override { return err_; }
    std::u16string getDescription() const override;
    bool meansDiskFull() const override { return os::isDiskFull(os::win32FromErrno(err_)); }

private:
    int err_;
};

// Marks the failure of a check on what a file holds (a length past the end of its stream, a record
// of the wrong type): the file is damaged. Reads as the detail it wraps, a text by default.
class DamagedFileDetail : public ErrorDetail {
public:
    explicit DamagedFileDetail(std::u16string text);
    explicit DamagedFileDetail(ErrorDetail* detail) : detail_(detail) {}
    std::int32_t getErrorCode() const override { return detail_->getErrorCode(); }
    std::u16string getDescription() const override { return detail_->getDescription(); }
    bool meansDamagedFile() const override { return true; }

private:
    std::unique_ptr<ErrorDetail> detail_;
};

// "[<first>,<second>]"; both parts are always present.
class DualErrorDetail : public ErrorDetail {
public:
    DualErrorDetail(ErrorDetail* first, ErrorDetail* second);
    std::int32_t getErrorCode() const override { return 0; }
    std::u16string getDescription() const override;
    bool meansDiskFull() const override { return first_->meansDiskFull() || second_->meansDiskFull(); }
    bool meansBeyondLimits() const override { return first_->meansBeyondLimits() || second_->meansBeyondLimits(); }
    bool meansDamagedFile() const override { return first_->meansDamagedFile() || second_->meansDamagedFile(); }

private:
    std::unique_ptr<ErrorDetail> first_;
    std::unique_ptr<ErrorDetail> second_;
};

// The detail of a failure of one named file, archive or entry, in the streams' order (the reason
// first, the name second): "[<reason>,<name>]".
ErrorDetail* reasonAndName(std::u16string reason, std::u16string name);
// The same for a refusal whose reason is a limit of the engine (meansBeyondLimits).
ErrorDetail* limitAndName(std::u16string reason, std::u16string name);

// "zlib(<code name>)" then " - " and zlib's message when there is one.
class ZlibErrorDetail : public ErrorDetail {
public:
    ZlibErrorDetail(int code, std::u16string message = {}) : code_(code), message_(std::move(message)) {}
    std::int32_t getErrorCode() const override { return code_; }
    std::u16string getDescription() const override;

private:
    int code_;
    std::u16string message_;
};
