// The optimisation tag of a 97-2003 compound file: the item list of TagCodec.h kept twice among the
// user-defined properties, as the blob "QVTAG" and as its hexadecimal text "QVTAG2".
//
// Reading opens the file read-only without denying others anything, so a read-only file or one
// that another reader holds open is still recognised. write() opens it for exclusive read-write
// access, commits and releases it again; the file is replaced through a temporary sibling.
#pragma once

#include <string>
#include <vector>

#include "engine/tags/FileTagBase.h"
#include "engine/tags/TagCodec.h"

class FileTagOLE : public FileTagBase {
public:
    explicit FileTagOLE(std::u16string path);
    ~FileTagOLE() override;

    // Does nothing when the tag is empty. Throws IOException ("opening storage", the property-set
    // texts of UserDefinedPropertySet, or "committing storage").
    void write() override;

protected:
    // Throws IOException with the context "opening storage" when the file does not open as a
    // compound file; a property value that does not decode is an empty tag.
    void load() override;

private:
    std::u16string path_;
    std::vector<tagcodec::Item> unknown_;
};
