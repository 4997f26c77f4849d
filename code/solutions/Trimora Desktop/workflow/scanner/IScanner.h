// The folder scanner as the add-folder wizard uses it, and the notice it gives when a scan ended.
#pragma once

#include <map>
#include <string>
#include <vector>

class IScannerEvents {
public:
    virtual ~IScannerEvents() = default;
    // On the main thread, after a scan that was not stopped.
    virtual void scanFinished() = 0;
};

class IScanner {
public:
    virtual ~IScanner() = default;

    // Empties every kind's paths (the kinds stay).
    virtual void clear() = 0;
    virtual void setStop(bool stop) = 0;
    // Scans the folder list on the calling thread, then posts scanFinished unless stopped.
    virtual void run() = 0;
    // The paths of the kinds, kind after kind in the order given, each kind's in path order.
    // Throws std::out_of_range for a kind that is not offered.
    virtual std::vector<std::u16string> filesOfKinds(const std::vector<int>& kinds) const = 0;
    // Every kind with its number of paths, in kind order (0 for kinds nothing was found of).
    virtual std::map<int, std::size_t> countsByKind() const = 0;
    virtual std::size_t totalCount() const = 0;
};
