// A file of the results list: its name with a status line under it (both whole in its tooltip),
// its original size, its reduction (or a status icon) and its new size. The subclass for the
// file's outcome decides the status, the icon and which name and size are shown; addItems then
// builds the cells.
#pragma once

#include <memory>
#include <string>

#include "fileicons/FileIconSource.h"
#include "lists/records/CTRMHyperlinkRecord.h"
#include "workflow/filelist/FileToOptimize.h"

// The status line of a results row and the link in it.
struct StatusText {
    std::u16string text;
    ReportLink link;
};

class CTRMOptFileRecordBase : public CTRMHyperlinkRecord {
public:
    // Null for a totals row.
    explicit CTRMOptFileRecordBase(std::shared_ptr<FileToOptimize> entry) : entry_(std::move(entry)) {}

    const std::shared_ptr<FileToOptimize>& entry() const { return entry_; }

    // Nothing by default.
    virtual StatusText getStatusText() const { return {}; }
    // The icon shown in place of the percentage; negative for the percentage.
    virtual int getReductionIconId() const { return -1; }
    // The new size; else the original size is repeated.
    virtual bool showsOptimizedSize() const { return true; }
    // The output's name; else the source's.
    virtual bool showsOutputName() const { return false; }

    // Adds the cells name, original size, reduction and new size (once, after construction).
    void addItems(std::shared_ptr<FileIconSource> iconSource);

private:
    std::shared_ptr<FileToOptimize> entry_;
};
