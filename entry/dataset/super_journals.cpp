#include "super_journals.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ambrel::dataset {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kJournal = "-journal";
constexpr std::string_view kSuperJournal = "-mj";  // SQLite's name: the lead file's name, "-mj" and a random number
constexpr std::array<unsigned char, 8> kJournalMagic = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr std::uintmax_t kTrailer = 16;  // the name's length, its checksum, the magic number

std::optional<std::string> contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return content;
}

// The super-journal a journal names: SQLite writes its name at the journal's
// end, followed by the trailer. Empty when it names none; nothing when the
// journal cannot be read.
std::optional<std::string> superJournalNamed(const fs::path& journal, std::uintmax_t size) {
    if (size < kTrailer) return std::string();
    std::ifstream in(journal, std::ios::binary);
    std::array<unsigned char, kTrailer> trailer{};
    if (!in.seekg(std::streamoff(size - kTrailer)) || !in.read(reinterpret_cast<char*>(trailer.data()), kTrailer))
        return std::nullopt;
    if (!std::equal(kJournalMagic.begin(), kJournalMagic.end(), trailer.begin() + 8)) return std::string();
    const std::uintmax_t length = std::uintmax_t(trailer[0]) << 24 | trailer[1] << 16 | trailer[2] << 8 | trailer[3];
    if (length == 0 || length > size - kTrailer) return std::string();
    std::string name(length, '\0');
    if (!in.seekg(std::streamoff(size - kTrailer - length)) || !in.read(name.data(), std::streamsize(length)))
        return std::nullopt;
    return name;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// Whether a journal listed by the super-journal may still need it.
bool needs(const std::string& journal, const fs::path& super, const std::vector<fs::path>& heldFiles) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(journal, ec);
    if (ec) {
        const bool exists = fs::exists(journal, ec);
        return exists || ec;  // missing, it needs nothing
    }
    // A file held elsewhere may be in the middle of its commit.
    const bool held = std::string_view(journal).ends_with(kJournal) &&
                      std::any_of(heldFiles.begin(), heldFiles.end(), [&](const fs::path& file) {
                          return sameFile(journal.substr(0, journal.size() - kJournal.size()), file);
                      });
    if (!held) return true;
    const std::optional<std::string> named = superJournalNamed(journal, size);
    return !named || (!named->empty() && sameFile(*named, super));
}

bool stale(const fs::path& super, const std::vector<fs::path>& heldFiles) {
    const std::optional<std::string> journals = contentOf(super);
    if (!journals) return false;
    for (std::size_t start = 0, end; start < journals->size(); start = end + 1) {
        end = std::min(journals->find('\0', start), journals->size());
        if (end > start && needs(journals->substr(start, end - start), super, heldFiles)) return false;
    }
    return true;
}

}  // namespace

void removeStaleSuperJournals(const std::vector<fs::path>& heldFiles) {
    std::set<fs::path> folders;
    for (const fs::path& file : heldFiles) folders.insert(file.parent_path());
    for (const fs::path& folder : folders) {
        std::error_code ec;
        std::vector<fs::path> found;
        for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (std::any_of(heldFiles.begin(), heldFiles.end(), [&](const fs::path& file) {
                    return file.parent_path() == folder && name.starts_with(file.filename().string() + std::string(kSuperJournal));
                }))
                found.push_back(it->path());
        }
        for (const fs::path& super : found)
            if (stale(super, heldFiles)) fs::remove(super, ec);
    }
}

}  // namespace ambrel::dataset
