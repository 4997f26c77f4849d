// Base of the binary Office document drivers: the source and output paths and the OLEStorage
// that holds both files. The source is opened at construction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ole/OLEStorage.h"

class CompoundFile {
public:
    // Opening failures of OLEStorage::open leave the constructor.
    CompoundFile(std::u16string sourcePath, std::u16string outputPath);
    virtual ~CompoundFile();

    OLEStorage& storage() { return storage_; }
    void createOutput();
    // Writes the output file; throws when it cannot be written completely.
    void commitOutput() { storage_.commit(); }
    [[nodiscard]] olestorage::HRESULT copyElement(const std::u16string& name) { return storage_.copyElement(name); }
    void copyNumberedChildren(const std::u16string& name, const std::vector<std::int32_t>& numbers) {
        storage_.copyNumberedChildren(name, numbers);
    }
    bool hasSubstorage(const std::u16string& name) { return storage_.hasSubstorage(name); }
    const std::u16string& sourcePath() const { return sourcePath_; }
    const std::u16string& outputPath() const { return outputPath_; }

private:
    OLEStorage storage_;
    std::u16string sourcePath_;
    std::u16string outputPath_;
};
