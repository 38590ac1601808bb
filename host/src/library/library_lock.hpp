// The lock that serialises edits of one library folder across threads and
// editor processes: an exclusive lock on the file ".library.lock" in it.
#pragma once

#include <string>

#include "main/result.hpp"
#include "platform/files.hpp"

namespace vellicor {

inline constexpr const char* kLibraryLockName = ".library.lock";

// Held while it lives; the lock ends when it goes away. The lock file itself
// stays and is never written.
class LibraryLock {
public:
    explicit LibraryLock(platform::File file) : file_(std::move(file)) {}

private:
    platform::File file_;
};

// Waits until the library's lock is free and takes it. When the lock file was
// replaced or removed meanwhile, the lock is taken again on the file that the
// name now holds. Fails with the system's error text.
Result<LibraryLock> lock_library(const std::string& library);

}  // namespace vellicor
