// Where the first column's content of a list begins: the window that holds the list lines its
// file pictures up under the first caption of its command bar.
#pragma once

class IReportTextPositioner {
public:
    virtual ~IReportTextPositioner() = default;
    // The x, in pixels of the list, at which the first column's picture begins.
    virtual int textStart() const = 0;
};
