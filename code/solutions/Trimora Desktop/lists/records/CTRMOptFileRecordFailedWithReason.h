// A results row of a file that was skipped, failed with a stated reason, was not reduced or was
// cancelled: the source's name, the reason, a status icon and the original size repeated.
#pragma once

#include "fileicons/ProgramIconIds.h"
#include "lists/records/CTRMOptFileRecordBase.h"

class CTRMOptFileRecordFailedWithReason : public CTRMOptFileRecordBase {
public:
    using CTRMOptFileRecordBase::CTRMOptFileRecordBase;

    StatusText getStatusText() const override { return {entry()->statusText, {}}; }
    int getReductionIconId() const override { return IDI_STATUS_NOT_REDUCED; }
    bool showsOptimizedSize() const override { return false; }
};
