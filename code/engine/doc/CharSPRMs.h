// The SPRM list of one CHPX: whether its special character is a picture, a data record or an
// embedded object, and where the sprmCPicLocation operand lies. The scan never leaves the CHPX.
#pragma once

#include <cstdint>

class MainStream;

class CharSPRMs {
public:
    CharSPRMs(MainStream& stream, std::uint32_t chpxPosition);

    bool isPicture() const { return isPicture_; }
    bool isData() const { return isData_; }
    bool isOle() const { return isOle_; }
    // sprmCFData is set, wherever it stands in the list.
    bool hasDataFlag() const { return hasDataFlag_; }
    bool hasPicLocation() const { return hasPicLocation_; }
    std::uint32_t picLocation() const { return picLocation_; }
    std::uint32_t picLocationPosition() const { return picLocationPosition_; }

    // Operand size of a SPRM by its spra; spra 6 (variable) answers 0.
    static std::uint32_t operandSize(std::uint16_t sprm);

private:
    bool isData_ = false;
    bool isOle_ = false;
    bool hasDataFlag_ = false;
    bool isPicture_ = false;
    bool hasPicLocation_ = false;
    std::uint32_t picLocation_ = 0;
    std::uint32_t picLocationPosition_ = 0;
};
