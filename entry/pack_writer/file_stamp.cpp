#include "file_stamp.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file_output/system_errors.h"

namespace ambrel::pack_writer {

FileStamp stampOf(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    FileStamp stamp{std::int64_t(bytes.size()), {}};
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return stamp;
    static constexpr char kHex[] = "0123456789abcdef";
    stamp.digest.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        stamp.digest += kHex[digest[i] >> 4];
        stamp.digest += kHex[digest[i] & 0xF];
    }
    return stamp;
}

namespace {

FileRead failed(std::string why) { return {FileRead::Outcome::Failed, std::move(why)}; }

FileRead tooLarge() { return {FileRead::Outcome::TooLarge, "Файл больше, чем бывает файл пачки."}; }

}  // namespace

FileRead readPackFile(const std::filesystem::path& file, std::string& text) {
    text.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {FileRead::Outcome::Absent, {}};
        return failed(errno == ELOOP ? "Это ссылка, а не файл." : fileio::reasonText(errno));
    }
    struct stat info {};
    FileRead out;
    if (::fstat(fd, &info) != 0) out = failed(fileio::reasonText(errno));
    else if (!S_ISREG(info.st_mode)) out = failed("Это не файл.");
    else if (info.st_size > kMostPackFileBytes) out = tooLarge();
    // The size may change while the file is read: it is read to its end,
    // and no further than the bound.
    if (out.outcome == FileRead::Outcome::Read) text.resize(std::size_t(info.st_size) + 1);
    for (std::size_t filled = 0; out.outcome == FileRead::Outcome::Read;) {
        if (filled == text.size()) {
            if (std::int64_t(text.size()) > kMostPackFileBytes) {
                out = tooLarge();
                break;
            }
            text.resize(std::min<std::size_t>(2 * text.size(), kMostPackFileBytes + 1));
        }
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) out = failed(fileio::reasonText(errno));
        else if (got == 0) text.resize(filled);
        if (got <= 0) break;
        filled += std::size_t(got);
    }
    ::close(fd);
    if (out.outcome != FileRead::Outcome::Read) text.clear();
    return out;
}

}  // namespace ambrel::pack_writer
