// A results row of a file that was optimised: the output's name, "Success, file saved" with its
// notes (embedded objects flattened, pictures left for their metadata, an access list not kept),
// the reduction and the new size.
#pragma once

#include "lists/records/CTRMOptFileRecordBase.h"

class CTRMOptFileRecordSuccess : public CTRMOptFileRecordBase {
public:
    using CTRMOptFileRecordBase::CTRMOptFileRecordBase;

    StatusText getStatusText() const override;
    bool showsOutputName() const override { return true; }
};
