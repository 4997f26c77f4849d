// The profile editor sheet as its controller sees it: every control of the name row and of the
// five pages (PDF, PowerPoint, Word, Excel, JPEG) read and written one value at a time. The
// desktop program's sheet implements it; a page's controls exist once that page has been shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class SettingsProfileSheetController;

class ISettingsProfileView {
public:
    virtual ~ISettingsProfileView() = default;

    virtual std::u16string getProfileName() const = 0;
    virtual void setProfileName(const std::u16string& name) = 0;

    // Quality: the number the quality field shows (0 when it shows none). Display size: the
    // entry selected in the page's size list; setting a size the list lacks selects its third
    // entry.
    virtual std::int32_t getPDFQuality() const = 0;
    virtual void setPDFQuality(std::int32_t quality) = 0;
    virtual bool getPDFResize() const = 0;
    virtual void setPDFResize(bool on) = 0;
    virtual void setPDFDisplaySize(std::int32_t width, std::int32_t height) = 0;
    virtual void getPDFDisplaySize(std::int32_t& width, std::int32_t& height) const = 0;
    virtual bool getPDFDeletePrivateAppData() const = 0;
    virtual void setPDFDeletePrivateAppData(bool on) = 0;
    virtual bool getPDFSubsetEmbeddedFonts() const = 0;
    virtual void setPDFSubsetEmbeddedFonts(bool on) = 0;
    virtual bool getPDFAllowJPEGConversion() const = 0;
    virtual void setPDFAllowJPEGConversion(bool on) = 0;

    virtual std::int32_t getPPTQuality() const = 0;
    virtual void setPPTQuality(std::int32_t quality) = 0;
    virtual bool getPPTResize() const = 0;
    virtual void setPPTResize(bool on) = 0;
    virtual void setPPTDisplaySize(std::int32_t width, std::int32_t height) = 0;
    virtual void getPPTDisplaySize(std::int32_t& width, std::int32_t& height) const = 0;
    virtual bool getPPTDeleteCroppedAreas() const = 0;
    virtual void setPPTDeleteCroppedAreas(bool on) = 0;
    virtual bool getPPTFlattenEmbeddedObjects() const = 0;
    virtual void setPPTFlattenEmbeddedObjects(bool on) = 0;
    virtual bool getPPTOptimizeImagesOnSlideMasters() const = 0;
    virtual void setPPTOptimizeImagesOnSlideMasters(bool on) = 0;
    virtual bool getPPTAllowJPEGConversion() const = 0;
    virtual void setPPTAllowJPEGConversion(bool on) = 0;
    virtual bool getPPTAllowQuantization() const = 0;
    virtual void setPPTAllowQuantization(bool on) = 0;

    virtual std::int32_t getWordQuality() const = 0;
    virtual void setWordQuality(std::int32_t quality) = 0;
    virtual bool getWordResize() const = 0;
    virtual void setWordResize(bool on) = 0;
    virtual void setWordDisplaySize(std::int32_t width, std::int32_t height) = 0;
    virtual void getWordDisplaySize(std::int32_t& width, std::int32_t& height) const = 0;
    virtual bool getWordDeleteCroppedAreas() const = 0;
    virtual void setWordDeleteCroppedAreas(bool on) = 0;
    virtual bool getWordFlattenEmbeddedObjects() const = 0;
    virtual void setWordFlattenEmbeddedObjects(bool on) = 0;
    virtual bool getWordAllowJPEGConversion() const = 0;
    virtual void setWordAllowJPEGConversion(bool on) = 0;
    virtual bool getWordAllowQuantization() const = 0;
    virtual void setWordAllowQuantization(bool on) = 0;

    virtual std::int32_t getExcelQuality() const = 0;
    virtual void setExcelQuality(std::int32_t quality) = 0;
    virtual bool getExcelResize() const = 0;
    virtual void setExcelResize(bool on) = 0;
    virtual void setExcelDisplaySize(std::int32_t width, std::int32_t height) = 0;
    virtual void getExcelDisplaySize(std::int32_t& width, std::int32_t& height) const = 0;
    virtual bool getExcelDeleteCroppedAreas() const = 0;
    virtual void setExcelDeleteCroppedAreas(bool on) = 0;
    virtual bool getExcelFlattenEmbeddedObjects() const = 0;
    virtual void setExcelFlattenEmbeddedObjects(bool on) = 0;
    virtual bool getExcelAllowJPEGConversion() const = 0;
    virtual void setExcelAllowJPEGConversion(bool on) = 0;
    virtual bool getExcelAllowQuantization() const = 0;
    virtual void setExcelAllowQuantization(bool on) = 0;

    virtual std::int32_t getJPEGQuality() const = 0;
    virtual void setJPEGQuality(std::int32_t quality) = 0;
    virtual bool getJPEGResize() const = 0;
    virtual void setJPEGResize(bool on) = 0;
    virtual void setJPEGDisplaySize(std::int32_t width, std::int32_t height) = 0;
    virtual void getJPEGDisplaySize(std::int32_t& width, std::int32_t& height) const = 0;
    virtual bool getJPEGRemoveEXIF() const = 0;
    virtual void setJPEGRemoveEXIF(bool on) = 0;

    // The view keeps a reference, replacing the one it held.
    virtual void setController(std::shared_ptr<SettingsProfileSheetController> controller) = 0;
    // Shows the sheet ("New Optimize Profile" or "Edit Optimize Profile") until the user
    // confirms or cancels it; true when confirmed. Whichever way it closes, the sheet has the
    // controller apply the controls before this returns.
    virtual bool showModal(bool isNew) = 0;
    virtual void enableOK(bool on) = 0;
    // Shows or hides why the name cannot be taken: too long for the profile store.
    virtual void showNameTooLong(bool tooLong) = 0;

    virtual void enablePDFDisplaySize(bool on) = 0;
    virtual void enablePPTDisplaySize(bool on) = 0;
    virtual void enableWordDisplaySize(bool on) = 0;
    virtual void enableExcelDisplaySize(bool on) = 0;
    virtual void enableJPEGDisplaySize(bool on) = 0;
};
