// One cell of a list row: its caption, alignment and tooltip, and how it sorts against the cell
// of another row in the same column. Subclasses add pictures, sizes and second lines; the views
// draw them. Owned by its row.
#pragma once

#include <string>
#include <string_view>

// The alignment of a cell's content, as flags.
enum ReportAlignment : int {
    ReportAlignLeft = 0,
    ReportAlignCenter = 1,
    ReportAlignRight = 2,
    ReportAlignVCenter = 4,
    ReportAlignColumn = -1, // the column's alignment
};

// A link inside a text: start and length in UTF-16 units; a length of 0 is no link.
struct ReportLink {
    int start = 0;
    int length = 0;
};

class ReportRecordItem {
public:
    explicit ReportRecordItem(std::u16string caption = {}) : caption_(std::move(caption)) {}
    virtual ~ReportRecordItem() = default;
    ReportRecordItem(const ReportRecordItem&) = delete;
    ReportRecordItem& operator=(const ReportRecordItem&) = delete;

    // The text that is shown, measured and compared.
    virtual const std::u16string& caption() const { return caption_; }
    void setCaption(std::u16string caption) { caption_ = std::move(caption); }
    int alignment() const { return alignment_; }
    void setAlignment(int alignment) { alignment_ = alignment; }
    const std::u16string& tooltip() const { return tooltip_; }
    void setTooltip(std::u16string tooltip) { tooltip_ = std::move(tooltip); }

    // Below, equal to or above zero as this cell sorts before, with or after the other: by caption,
    // letters of the basic Latin alphabet compared without case.
    virtual int compare(const ReportRecordItem& other) const;

private:
    std::u16string caption_;
    std::u16string tooltip_;
    int alignment_ = ReportAlignColumn;
};

// Compares two texts unit by unit with "A" to "Z" taken as "a" to "z".
int compareWithoutCase(std::u16string_view a, std::u16string_view b);
