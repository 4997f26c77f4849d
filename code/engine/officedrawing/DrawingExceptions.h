// Failures of reading Office drawing records, and the checks that raise them.
#pragma once

#include <cstdint>

#include "engine/errors/Exception.h"

// A shape property table that runs past its record after its picture property was read; the
// drawing cannot be trusted and the document fails.
TRM_DECLARE_EXCEPTION(PropertySizeException, Exception, u"Property record size exception");
// Any other damaged shape property table; the hosts leave that shape out.
TRM_DECLARE_EXCEPTION(BadPropertyRecordException, Exception, u"Bad Property record");
TRM_DECLARE_EXCEPTION(RecordSizeException, Exception, u"Unexpected record size exception");
TRM_DECLARE_EXCEPTION(RecordTypeException, Exception, u"Unexpected record type exception");

// "expected %010lu found %010lu": a record read is not what its place calls for.
class UnexpectedValueErrorDetail : public ErrorDetail {
public:
    UnexpectedValueErrorDetail(std::int64_t expected, std::int64_t found)
        : expected_(expected), found_(found) {}
    std::int32_t getErrorCode() const override { return 0; }
    std::u16string getDescription() const override;
    bool meansDamagedFile() const override { return true; }

private:
    std::int64_t expected_;
    std::int64_t found_;
};

// RecordTypeException when the types differ.
void expectRecordType(std::uint16_t expected, std::uint16_t found);
// RecordSizeException when found is below the minimum.
void expectRecordSize(std::uint32_t minimum, std::uint32_t found);
