// One XML part of a package: extracted from the package's zip into a temporary file, parsed on
// first use, changed in its DOM and written back into the zip (not committed) by save. Most
// operations work on relationships parts (dir/_rels/name.rels).
//
// Ownership: the zip belongs to the caller and must outlive the part; the document belongs to the
// part. One thread per part. Failures (zip, parse, temporary file) pass to the caller.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/xml/XMLPlatform.h"

class TempFile;
class ZipCompression;

class XMLPart {
public:
    XMLPart(std::u16string partName, ZipCompression& zip);
    virtual ~XMLPart();
    XMLPart(const XMLPart&) = delete;
    XMLPart& operator=(const XMLPart&) = delete;

    // Extracts and parses the part; does not set the loaded flag (the operations below do).
    virtual void load();
    void writeTo(const std::u16string& path);
    // Replaces the part's zip entry with the serialised document.
    void save();

    void addRelationship(const std::u16string& id, const std::u16string& type, const std::u16string& target);
    void removeRelationship(const std::u16string& id);
    bool hasRelationships();
    // Resolved Target of the first relationship of the type; empty when none.
    std::u16string targetForType(const std::u16string& type);
    void targetsForType(const std::u16string& type, std::vector<std::u16string>& out);
    // Target text (backslashes as "/") of the first non-external relationship with the id.
    std::u16string rawTargetForId(const std::u16string& id);
    // That target resolved; empty for none and for the detached target "NULL".
    std::u16string targetForId(const std::u16string& id);
    // One entry per id that has a relationship: its resolved target, or empty when external.
    void targetsForIds(const std::vector<std::u16string>& ids, std::vector<std::u16string>& out);
    std::u16string officeDocumentTarget();
    std::u16string vmlDrawingTarget();
    std::u16string slideLayoutTarget();
    void slideMasterTargets(std::vector<std::u16string>& out);
    void headerTargets(std::vector<std::u16string>& out);
    void footerTargets(std::vector<std::u16string>& out);
    // Points the relationship (without TargetMode) nowhere: External, Target "NULL", oleObject type.
    void detachRelationship(const std::u16string& id);
    // Each pair is (Id, ".ext") for a new extension or (Id, file name) for a new file name; saves
    // once when anything changed.
    void applyRelationshipUpdates(const std::vector<std::pair<std::u16string, std::u16string>>& updates);
    // The object's relationship becomes an image relationship to the preview target.
    void retargetAsImage(const std::u16string& objectRelationshipId, const std::u16string& previewTarget);
    // "rId" followed by one more than the largest number behind the first three characters of any Id.
    std::u16string nextRelationshipId();
    // Removes the first VML drawing relationship whose target resolves to the part name.
    void removeRelationshipsTo(const std::u16string& partName);
    // Every internal relationship whose target resolves to the old part name gets the new part's
    // file name in its Target (its folder part kept); saves once when anything changed.
    void renameTargets(const std::u16string& oldPartName, const std::u16string& newPartName);

    xercesc::DOMDocument* document() const { return document_; }
    const std::u16string& partName() const { return partName_; }
    ZipCompression& zip() const { return zip_; }
    bool isLoaded() const { return loaded_; }

protected:
    // Loads on first use and sets the loaded flag.
    void ensureLoaded();
    // The document, failing with qvDOMException when there is none.
    xercesc::DOMDocument& requireDocument() const;
    std::vector<xercesc::DOMElement*> relationships() const;
    std::u16string resolve(const std::u16string& targetText) const;

private:
    XMLParserPtr parser_;
    xercesc::DOMDocument* document_ = nullptr;
    ZipCompression& zip_;
    std::shared_ptr<TempFile> tempFile_;
    std::u16string partName_;
    bool loaded_ = false;
};
