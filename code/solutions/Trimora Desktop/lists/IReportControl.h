// What a row asks of the list that shows it.
#pragma once

class IReportControl {
public:
    virtual ~IReportControl() = default;
    // The rows of the list, totals rows not counted.
    virtual int recordCount() const = 0;
};
