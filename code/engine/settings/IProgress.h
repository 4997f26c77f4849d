// How an optimiser reports progress, and how a user's cancel reaches it. An optimiser announces
// its work with addWork, calls advance as work is done and stops as soon as advance answers true
// (cancelled), and finally calls complete. Units are the optimiser's own (bytes, parts). What the
// file's result must say although the work went on reaches the receiver the same way.
#pragma once

namespace qvng {

class IProgress {
public:
    virtual ~IProgress() = default;

    // The current file's work is finished.
    virtual void complete() = 0;
    // Announces more work; isFinal freezes the total against later additions.
    virtual void addWork(int units, bool isFinal) = 0;
    // Work done; true when the user has cancelled.
    virtual bool advance(int units, bool isFinal) = 0;
    // A picture of the file was left as it is: its metadata passes what one picture may carry
    // (MetadataBudget). The work goes on; a receiver that keeps no per-file result ignores it.
    virtual void pictureOverMetadataLimit() {}
};

} // namespace qvng
