// What a pack file held when the writer wrote it, or when it was found to
// be a pack's: its size and the SHA-256 digest of its bytes. A file is
// still what was written while both are the same; no edit, copy or swap
// of the file keeps them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ambrel::pack_writer {

struct FileStamp {
    std::int64_t size = -1;
    std::string digest;  // 64 hex digits; empty when not known (a record of an earlier build)

    bool known() const { return !digest.empty(); }
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(std::string_view bytes);

// No pack file the writer makes comes near this; a larger file in the pack
// folder is no pack's, and is not read into memory.
inline constexpr std::int64_t kMostPackFileBytes = 64 << 20;

// Reads a file of the pack folder whole: only a regular file, never
// through a link (the path is the file a write of its name reaches), never
// waiting on a pipe or device, never more than kMostPackFileBytes.
struct FileRead {
    enum class Outcome { Read, Absent, TooLarge, Failed } outcome = Outcome::Read;
    std::string why;  // Failed, TooLarge: in the user's words
};
FileRead readPackFile(const std::filesystem::path& file, std::string& text);

// What a file of the pack folder holds: its stamp, unknown when it is not
// there or cannot be read; `text`, when given, gets its bytes.
FileStamp stampOfFile(const std::filesystem::path& file, std::string* text = nullptr);

}  // namespace ambrel::pack_writer
