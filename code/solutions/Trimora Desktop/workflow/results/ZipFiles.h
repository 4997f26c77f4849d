// The zip work item of the results dialog ("Add to zip", "Zip and email"): adds the listed files
// one after the other on a worker thread, each under its file name as it is, numbering names
// already used ("a.pptx", "a #2.pptx", ...). The zip reaches its path only whole: a cancel drops
// it, and a file the user had at that path stays. Files the zip could not take are kept in
// failedFiles() for the caller to report. The list and the progress view are borrowed and must
// outlive the item.
#pragma once

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/zip/ZipWriter.h"
#include "workflow/results/IZippingInfo.h"
#include "workflow/stepprogress/IProgressView.h"
#include "workflow/stepprogress/IProgressViewCallback.h"

class ZipFiles : public IProgressViewCallback, public IZippingInfo {
public:
    ZipFiles(const std::vector<std::u16string>& files, IProgressView& progressView, std::u16string zipPath);
    // Waits for a worker still running.
    ~ZipFiles() override;
    ZipFiles(const ZipFiles&) = delete;
    ZipFiles& operator=(const ZipFiles&) = delete;

    void prepare() override;
    void start() override;
    // Closes the zip (once); main thread, after itemDone.
    void finish() override;
    int stepCount() const override;

    bool duplicatesNumbered() const override { return duplicatesNumbered_; }
    std::u16string zipPath() const override { return zipPath_; }

    // The files not in the zip because it could not be made or could not take them, in list
    // order; read after finish.
    const std::vector<std::u16string>& failedFiles() const { return failedFiles_; }
    // True when the zip was dropped after a cancel.
    bool cancelled() const { return cancelled_; }

    // The entry name for a file of this name: never one handed out before by this item.
    std::u16string uniqueEntryName(const std::u16string& name);

private:
    void zipAll();
    void closeWriter();

    const std::vector<std::u16string>& files_;
    std::u16string zipPath_;
    ZipWriter::Handle* writer_ = nullptr;
    std::size_t nextIndex_ = 0;
    IProgressView& progressView_;
    bool duplicatesNumbered_ = false;
    bool cancelled_ = false;
    // Every name handed out, with how often its file name was asked for.
    std::map<std::u16string, int> entryNameCounts_;
    std::vector<std::u16string> failedFiles_;
    std::thread worker_;
};
