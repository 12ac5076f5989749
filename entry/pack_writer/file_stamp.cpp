/*
 * Turns bytes into a stamp (their count and a lowercase hex SHA-256 digest computed with OpenSSL)
 * and reads pack-folder files whole, mapping the read's errno to an outcome with a reason in the
 * user's words. stampOfFile chains the two.
 */
#include "file_stamp.h"

#include <openssl/evp.h>

#include <cerrno>

#include "file_output/system_errors.h"
#include "input_file/input_file.h"

namespace ambrel::pack_writer {

FileStamp stampOf(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    FileStamp stamp{std::int64_t(bytes.size()), {}};
    // A failed digest returns a stamp whose size is set but whose digest is empty, so known()
    // reports it as unknown.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return stamp;
    static constexpr char kHex[] = "0123456789abcdef";
    stamp.digest.reserve(2 * length);
    // Two hex digits per byte, high nibble first: the byte 0xA7 gives "a7".
    for (unsigned int i = 0; i < length; ++i) {
        stamp.digest += kHex[digest[i] >> 4];
        stamp.digest += kHex[digest[i] & 0xF];
    }
    return stamp;
}

FileRead readPackFile(const std::filesystem::path& file, std::string& text) {
    switch (const int error = fileio::readWholeFile(file.string(), text, kMostPackFileBytes, false)) {
        case 0: return {};
        case ENOENT: return {FileRead::Outcome::Absent, {}};
        case EFBIG: return {FileRead::Outcome::TooLarge, "Файл больше, чем бывает файл пачки."};
        case ELOOP: return {FileRead::Outcome::Failed, "Это ссылка, а не файл."};
        case EISDIR:
        case ENODEV: return {FileRead::Outcome::Failed, "Это не файл."};
        default: return {FileRead::Outcome::Failed, fileio::reasonText(error)};
    }
}

FileStamp stampOfFile(const std::filesystem::path& file, std::string* text) {
    std::string read;
    // Any outcome but Read, Absent included, gives the default unknown stamp and leaves `text`
    // untouched.
    if (readPackFile(file, read).outcome != FileRead::Outcome::Read) return {};
    FileStamp stamp = stampOf(read);
    if (text) *text = std::move(read);
    return stamp;
}

}  // namespace ambrel::pack_writer
