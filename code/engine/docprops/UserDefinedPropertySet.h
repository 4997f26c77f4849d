// The user-defined property set of a compound file (the second section of
// "\005DocumentSummaryInformation"): properties read and written by name; every other property
// keeps its bytes. The storage is held for the object's lifetime; committing the storage itself is
// the caller's business. Failures are IOException with an HRESULTErrorDetail.
#pragma once

#include <memory>
#include <string>

#include "platform/olestorage/PropertySet.h"

class UserDefinedPropertySet {
public:
    explicit UserDefinedPropertySet(olestorage::StoragePtr storage);
    ~UserDefinedPropertySet();
    UserDefinedPropertySet(const UserDefinedPropertySet&) = delete;
    UserDefinedPropertySet& operator=(const UserDefinedPropertySet&) = delete;

    // True when the set exists and holds the name (letter case ignored). Reading never creates
    // the set.
    bool read(const std::u16string& name, olestorage::PropertyValue& value);
    // Creates the set when it is missing (a Unicode set). A wide string written into an ANSI set
    // becomes an 8-bit string when it converts without loss; an 8-bit string written into a Unicode
    // set becomes a wide string.
    void write(const std::u16string& name, const olestorage::PropertyValue& value);
    // Writes the set's stream into the storage.
    void commit();
    // The set stores 8-bit strings; false when there is no set.
    bool isAnsi();

private:
    // False when reading finds no set.
    bool access(bool forWriting);

    olestorage::StoragePtr storage_;
    std::unique_ptr<olestorage::UserDefinedProperties> set_;
    bool writable_ = false;
    bool ansi_ = false;
};
