// A file of the output folder ("errors.txt", "errorskv.txt", the temporary
// copy) that could not be created or written. It carries the system's error
// number taken at the step that failed: the cleanup on the way out calls
// the system again and would leave another one in errno.
#pragma once

#include <stdexcept>

namespace nortak {

class FolderWriteError : public std::runtime_error {
public:
    FolderWriteError(const char* what, int error) : std::runtime_error(what), error_(error) {}
    int error() const noexcept { return error_; }

private:
    int error_;
};

}  // namespace nortak
