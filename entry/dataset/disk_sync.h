// Puts what was written on the disk itself, past the system's caches, so
// that a power cut after it loses none of it.
#pragma once

#include <filesystem>

namespace ambrel::dataset {

// A file's content, or a folder's entries (files created, renamed or
// removed in it); the empty path is the working folder. True when done.
bool syncToDisk(const std::filesystem::path& path);

}  // namespace ambrel::dataset
