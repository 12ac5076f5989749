// A file opened for reading as a whole. Only a regular file is read: a pipe
// may never end and a device such as /dev/zero never does, so the readers
// refuse them as files they cannot open instead of waiting for an end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace fileio {

class InputFile {
public:
    // `path` as the system names files. Nothing when the file cannot be
    // opened or is not a regular file; never waits for a writer.
    static std::optional<InputFile> open(const std::string& path);

    InputFile(InputFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile();

    // The size of the file when it was opened.
    std::size_t size() const { return size_; }

    // Reads up to `count` bytes into buffer: how many were read, 0 at the
    // end of the file, nothing when reading fails.
    std::optional<std::size_t> read(char* buffer, std::size_t count);

private:
    friend int readWholeFile(const std::string& path, std::string& bytes, std::size_t most, bool followLinks);
    InputFile(int fd, std::size_t size) : fd_(fd), size_(size) {}
    // The regular file opened, or nothing with the system's error number:
    // EISDIR for a folder, ENODEV for anything else that is no regular
    // file, ELOOP for a link where links are not followed.
    static std::optional<InputFile> open(const std::string& path, bool followLinks, int& error);

    int fd_;
    std::size_t size_;
};

// Reads a regular file whole into `bytes`, never waiting on a pipe or a
// device, nor holding more than `most` bytes: 0, or the system's error
// number (as InputFile::open gives it, ENOENT for a file that is not
// there, EFBIG for one larger than `most`, also one that grows past it
// while it is read), with `bytes` empty.
int readWholeFile(const std::string& path, std::string& bytes, std::size_t most, bool followLinks = true);

}  // namespace fileio
