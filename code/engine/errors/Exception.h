// Base of every failure in the engine and the desktop program. An exception carries the fixed text
// of its class and optionally one ErrorDetail, which it owns (shared between copies of the same
// exception object, never between two failures). getMessage gives text + " [" detail "]".
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "engine/errors/ErrorDetail.h"

class Exception : public std::exception {
public:
    // Takes ownership of the detail; null means no detail.
    explicit Exception(ErrorDetail* detail = nullptr) : detail_(detail) {}
    ~Exception() override = default;

    virtual std::u16string getText() const { return u"General exception"; }
    std::u16string getMessage() const;
    const ErrorDetail* getDetail() const { return detail_.get(); }
    // The failure was a full disk (its detail says so).
    bool meansDiskFull() const { return detail_ && detail_->meansDiskFull(); }
    // The file passes a limit of what the engine reads (its detail says so).
    bool meansBeyondLimits() const { return detail_ && detail_->meansBeyondLimits(); }
    // The file read is damaged (its detail says so).
    bool meansDamagedFile() const { return detail_ && detail_->meansDamagedFile(); }

    // UTF-8 form of getMessage, for logs and std::exception handlers.
    const char* what() const noexcept override;

private:
    std::shared_ptr<const ErrorDetail> detail_;
    mutable std::string what_;
};

// Declares an exception class that adds nothing but its fixed text.
#define TRM_DECLARE_EXCEPTION(Name, Base, Text)                                                      \
    class Name : public Base {                                                                       \
    public:                                                                                          \
        explicit Name(ErrorDetail* detail = nullptr) : Base(detail) {}                               \
        std::u16string getText() const override { return Text; }                                    \
    }

TRM_DECLARE_EXCEPTION(IOException, Exception, u"I/O exception");
TRM_DECLARE_EXCEPTION(FileNotFoundException, IOException, u"File not found");
TRM_DECLARE_EXCEPTION(TempFileCreationException, IOException, u"Temporary file creation failed");
TRM_DECLARE_EXCEPTION(FileCreateException, IOException, u"File creation failed");
TRM_DECLARE_EXCEPTION(SeekNotSupportedException, IOException, u"Seek not supported for this stream type");
TRM_DECLARE_EXCEPTION(UnexpectedEOFException, IOException, u"Unexpected end of stream");
// A document whose structure the engine does not know how to read.
TRM_DECLARE_EXCEPTION(UnexpectedStructureException, Exception, u"Unexpected file structure exception");
