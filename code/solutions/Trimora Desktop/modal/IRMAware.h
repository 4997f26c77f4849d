// A modal window the program can close on its own, as if the user had cancelled it: every modal
// window registers itself while it runs, so that the end of the user's session closes them all.
#pragma once

class IRMAware {
public:
    virtual ~IRMAware() = default;
    virtual void close() = 0;
};
