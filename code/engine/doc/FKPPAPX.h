// One paragraph property page (a PAPX FKP of 512 bytes in "WordDocument") and the "Data" records
// its paragraphs point at through their first SPRM.
#pragma once

#include <cstdint>
#include <vector>

class DataStream;
class MainStream;

class FKPPAPX {
public:
    struct DataReference {
        std::uint32_t offset;          // the operand: where the record starts in the old "Data"
        std::uint32_t operandPosition; // where the operand lies in "WordDocument"
    };

    FKPPAPX(MainStream& main, DataStream& data, std::int32_t pn);

    const std::vector<DataReference>& direct() const { return direct_; }
    // Some paragraph points into "Data" other than by its first SPRM, or its SPRMs could not be
    // walked to their end: a rebuilt "Data" would leave such a pointer wrong.
    bool hasUncollectedReferences() const { return uncollected_; }

    // Copies the records of the references to the end of the new "Data" and moves the operands.
    void writeData();

private:
    void readPapx(const std::uint8_t* page, std::uint32_t offset);
    std::uint32_t copyRecord(std::uint32_t offset);

    std::int32_t pn_;
    DataStream& data_;
    MainStream& main_;
    std::vector<DataReference> direct_;
    std::vector<DataReference> propertyLists_;
    bool uncollected_ = false;
};
