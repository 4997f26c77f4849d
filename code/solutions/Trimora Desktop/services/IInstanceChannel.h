// The channel between two instances of the program on one desktop: a lock that only one
// interactive instance holds, and requests that a later instance sends to the holder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the running instance answers. Called on the user-interface thread.
class IInstanceRequests {
public:
    virtual ~IInstanceRequests() = default;
    // The probe: true when this is the program's running instance.
    virtual bool areYouMe() = 0;
    // Brings the instance's window to the front, restoring it when minimised.
    virtual void bringToFront() = 0;
    // A hand-over record (AddFilesCopyData); false when it is refused.
    virtual bool copyData(std::uint32_t kind, std::string_view bytes) = 0;
};

enum class InstanceLock { Acquired, Taken, Unavailable };

class IInstanceChannel {
public:
    virtual ~IInstanceChannel() = default;

    // Takes the lock of the given name for the life of the process. Taken when another instance
    // holds it or access to it is denied; Unavailable when it cannot be checked at all.
    virtual InstanceLock acquire(const std::u16string& name) = 0;
    // The holder: serves the requests of later instances from now on. False, with why in error,
    // when it cannot: the lock is given up then, so later starts run on their own instead of
    // handing their files to an instance that never takes them.
    virtual bool listen(IInstanceRequests& requests, std::u16string& error) = 0;

    // A later instance, each request with a time limit: the probe, then bringing the holder to
    // the front, then one hand-over record per file. False when the holder did not answer in time
    // or refused.
    virtual bool probe() = 0;
    virtual bool bringToFront() = 0;
    virtual bool sendCopyData(std::uint32_t kind, const std::string& bytes) = 0;

    // The name of the user's desktop session, part of the lock's name; empty when unknown.
    virtual std::u16string desktopName() const = 0;
};
