// The progress of one file as the engines see it: the run's progress, and what the file's result
// must say although the work went on (pictures left for their metadata). Each optimiser has its
// own, so files optimised in parallel keep their notices apart; a notice may come from any thread.
#pragma once

#include <atomic>

#include "engine/settings/IProgress.h"

class FileProgress : public qvng::IProgress {
public:
    // The run's progress (not owned) must outlive this one.
    explicit FileProgress(qvng::IProgress& run) : run_(run) {}

    void complete() override;
    void addWork(int units, bool isFinal) override;
    bool advance(int units, bool isFinal) override;
    void pictureOverMetadataLimit() override;

    // A new file begins: no notices.
    void clearNotices();
    bool picturesOverMetadataLimit() const { return picturesOverMetadataLimit_; }

private:
    qvng::IProgress& run_;
    std::atomic<bool> picturesOverMetadataLimit_{false};
};
