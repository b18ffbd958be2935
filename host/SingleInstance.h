#pragma once
#include <string>

namespace host {

// Only one copy of the program runs per program directory: the first takes
// an exclusive lock on a file there and holds it until it ends (the system
// drops it with the process, however it ends).
class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process now holds the lock, false when another one does.
    // A lock file that cannot be created (a read-only directory) does not
    // keep the program from running: that also gives true.
    bool Acquire(const std::string& lockPath);
    void Release();

private:
    int fd_ = -1;
};

}  // namespace host
