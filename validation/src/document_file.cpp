#include "document_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>

#include "codec/cp1251.h"
#include "folder_write_error.h"
#include "input_file/input_file.h"
#include "pack_file/pack_text.h"

namespace nortak {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryName = "data.tmp";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

enum class ReadResult { Read, CannotOpen };

// The whole file, read into a buffer of the file's size. A file that cannot
// be opened, is no regular file, or fails at its first read cannot be
// opened; a later read failure throws.
ReadResult readWholeFile(std::string_view name, LargeVector<char>& content) {
    auto file = fileio::InputFile::open(systemPath(name));
    if (!file) return ReadResult::CannotOpen;
    // One byte more than the file holds, so that its end is seen without
    // growing the buffer; a file that grows meanwhile is read to its end.
    content.resize(file->size() + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) content.resize(2 * content.size());
        const auto got = file->read(content.data() + filled, content.size() - filled);
        if (!got) {
            if (filled == 0) return ReadResult::CannotOpen;
            throw std::runtime_error("the document file could not be read");
        }
        if (*got == 0) break;
        filled += *got;
    }
    content.resize(filled);
    return ReadResult::Read;
}

void writeWholeFile(const std::string& path, std::string_view content) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) throw FolderWriteError("the temporary copy could not be created", errno);
    const bool written = std::fwrite(content.data(), 1, content.size(), file.get()) == content.size();
    if (!written || std::fclose(file.release()) != 0)
        throw FolderWriteError("the temporary copy could not be written", errno);
}

// Every line converted, each followed by CR LF, as the copy of a CP866 file
// is written. The conversion keeps every byte below 0x80, line ends among
// them, and the length of the text: so the text is converted where it
// stands, a large piece at a time, before it is split into lines.
LargeVector<char> convertedFromCp866(LargeVector<char>& content) {
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    for (std::size_t at = 0; at < content.size(); at += kPiece) {
        const std::size_t size = std::min(kPiece, content.size() - at);
        const std::string converted = codec::cp866ToCp1251({content.data() + at, size});
        std::memcpy(content.data() + at, converted.data(), size);
    }
    LargeVector<char> text;
    text.reserve(content.size() + content.size() / 16);
    packfile::forEachLine({content.data(), content.size()}, [&](std::string_view line) {
        text.insert(text.end(), line.begin(), line.end());
        text.insert(text.end(), packfile::kLineEnd.begin(), packfile::kLineEnd.end());
    });
    return text;
}

std::string temporaryPath(std::string_view outputFolder) {
    return systemPath(outputFolder) + std::string(kTemporaryName);
}

}  // namespace

DocumentLines::DocumentLines(LargeVector<char> text) : text_(std::move(text)) {
    if (text_.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("the file is too large");
    // About one line per 50 bytes in a pack file.
    spans_.reserve(text_.size() / 48 + 1);
    packfile::forEachLine({text_.data(), text_.size()}, [&](std::string_view line) {
        const auto start = static_cast<std::uint32_t>(line.data() - text_.data());
        spans_.push_back({start, static_cast<std::uint32_t>(line.size())});
    });
}

LoadResult loadDocumentFile(std::string_view fileName, std::string_view outputFolder, DocumentLines& lines) {
    lines = DocumentLines();
    LargeVector<char> content;
    if (readWholeFile(fileName, content) == ReadResult::CannotOpen) return LoadResult::CannotOpen;
    if (!removeTemporaryCopy(outputFolder)) return LoadResult::CannotDeleteTemporary;

    const auto text = [&] { return std::string_view(content.data(), content.size()); };
    switch (packfile::detectCodePage(text())) {
        case packfile::CodePage::Windows1251: break;
        case packfile::CodePage::Cp866: content = convertedFromCp866(content); break;
        case packfile::CodePage::Unknown: return LoadResult::UnknownFormat;
    }
    writeWholeFile(temporaryPath(outputFolder), text());
    lines = DocumentLines(std::move(content));
    return LoadResult::Loaded;
}

bool removeTemporaryCopy(std::string_view outputFolder) {
    const fs::path path = temporaryPath(outputFolder);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return true;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, ec);
    fs::remove(path, ec);
    return !fs::exists(fs::symlink_status(path, ec));
}

std::string outputFolderOf(std::string_view folder) {
    std::string result(folder);
    if (result.ends_with('\\')) result.back() = '/';
    if (!result.ends_with('/')) result += '/';
    return result;
}

std::string_view nameStem(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::size_t cut = fileName.substr(0, dot).find_last_of("/\\");
    const std::size_t start = cut == std::string_view::npos ? 0 : cut + 1;
    return fileName.substr(start, dot - start);
}

std::string systemPath(std::string_view name) { return codec::toUtf8(name); }

}  // namespace nortak
