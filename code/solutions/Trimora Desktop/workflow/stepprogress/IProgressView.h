// The step progress dialog as its work items see it. step, setText, isCancelled and itemDone may
// be called from an item's worker thread; itemDone is an item's last call on any thread.
#pragma once

#include <string>

class IProgressView {
public:
    virtual ~IProgressView() = default;

    virtual void step() = 0;
    virtual void setText(const std::u16string& text) = 0;
    virtual bool isCancelled() const = 0;
    // The item has ended: the dialog calls its finish on the main thread and begins the next one.
    virtual void itemDone() = 0;
};
