// The custom document properties of an Open XML package (the part "docProps/custom.xml", with its
// package relationship and content-type declaration).
//
// Only properties of the user-defined format identifier count; they are read into a map ordered by
// name. save() writes back only the properties that were added or changed through get(): such a
// property keeps its element (attributes, pid) and gets a new value element; a new one is appended
// with a pid above every pid in the part. Every other element of the part, including properties
// holding vectors or arrays, stays exactly as it was.
//
// The zip archive belongs to the caller and must outlive this object; committing it is the
// caller's business. The XML platform must be up. Zip and XML failures pass to the caller.
#pragma once

#include <map>
#include <memory>
#include <string>

class TempFile;
class ZipCompression;

struct CustomProperty {
    std::u16string type;  // local name of the value element, e.g. "lpwstr"; empty: no such property
    std::u16string value; // text of the value element

    friend bool operator==(const CustomProperty&, const CustomProperty&) = default;
};

class CustomProperties {
public:
    explicit CustomProperties(ZipCompression& zip);
    virtual ~CustomProperties();
    CustomProperties(const CustomProperties&) = delete;
    CustomProperties& operator=(const CustomProperties&) = delete;

    bool has(const std::u16string& name);
    // The property for reading or changing; an empty one is added when the name is missing (it is
    // written only once it has a type).
    std::shared_ptr<CustomProperty> get(const std::u16string& name);
    // Writes the changes into the archive; does nothing when nothing was ever loaded.
    void save();

    static const std::u16string kPartName;
    static const std::u16string kNamespace;
    static const std::u16string kValueTypesNamespace;
    static const std::u16string kRelationshipType;
    static const std::u16string kUserDefinedFormatId;

private:
    void ensureLoaded();
    void ensurePart();
    void addPackageRelationship();

    ZipCompression& zip_;
    bool loaded_ = false;
    std::map<std::u16string, std::shared_ptr<CustomProperty>> properties_;
    std::map<std::u16string, CustomProperty> saved_; // as in the part, to tell what changed
    std::shared_ptr<TempFile> part_;
};
