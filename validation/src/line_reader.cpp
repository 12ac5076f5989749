#include "line_reader.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "char_classes.h"
#include "pack_file/pack_text.h"

namespace nortak {

namespace {

std::string upperCopy(std::string_view text) {
    const CharTable& table = upperCaseTable();
    std::string upper(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) upper[i] = mapped(table, text[i]);
    return upper;
}

}  // namespace

std::string_view rawItem(std::string_view line, int n) { return asItem(packfile::fieldOf(line, n)); }

std::string_view rawField(std::string_view line, int n) { return asField(packfile::fieldOf(line, n)); }

namespace {

// Lines are read eight bytes at a time; each test below marks the bytes of
// a word that pass it by setting their high bit.
static_assert(std::endian::native == std::endian::little, "the first byte of a line is the lowest of a word");
constexpr std::uint64_t kEach = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;

// Up to eight bytes from `at`, zeros past the end.
std::uint64_t wordAt(std::string_view text, std::size_t at) {
    std::uint64_t word = 0;
    if (text.size() - at >= 8)
        std::memcpy(&word, text.data() + at, 8);
    else
        std::memcpy(&word, text.data() + at, text.size() - at);
    return word;
}

std::uint64_t bytesEqualTo(std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (kEach * static_cast<unsigned char>(c));
    return ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
}

// Bytes that upper case may change: Latin small letters, and every byte
// above 0x7F but the Cyrillic capitals 0xC0..0xDF. A few that it leaves
// alone (Ё among them) are marked too; they only take the longer way.
std::uint64_t bytesUpperCaseMayChange(std::uint64_t word) {
    const std::uint64_t high = word & ((~word << 1) | (word << 2)) & kHighBits;  // >= 0x80, outside 0xC0..0xDF
    const std::uint64_t low7 = word & kLowBits;
    const std::uint64_t fromA = low7 + kEach * (0x80 - 'a');      // high bit: >= 'a'
    const std::uint64_t pastZ = low7 + kEach * (0x80 - 'z' - 1);  // high bit: > 'z'
    return (high | (fromA & ~pastZ & ~word)) & kHighBits;
}

bool upperCaseMayChange(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); at += 8)
        if (bytesUpperCaseMayChange(wordAt(text, at)) != 0) return true;
    return false;
}

// The record kind of a line's tag in upper case. Every tag has four
// characters, so a tag of four is compared as one number.
std::optional<packfile::Record> recordOfLine(std::string_view line) {
    static const auto kTags = [] {
        std::array<std::uint32_t, packfile::kRecordCount> tags{};
        for (int r = 0; r < packfile::kRecordCount; ++r)
            std::memcpy(&tags[static_cast<std::size_t>(r)], packfile::tag(static_cast<packfile::Record>(r)).data(), 4);
        return tags;
    }();
    const std::string_view tag = rawField(line, 1);
    if (tag.size() != 4) return packfile::recordOfTag(upperCopy(tag));
    const CharTable& table = upperCaseTable();
    const char upper[4] = {mapped(table, tag[0]), mapped(table, tag[1]), mapped(table, tag[2]), mapped(table, tag[3])};
    std::uint32_t key;
    std::memcpy(&key, upper, 4);
    for (std::size_t r = 0; r < kTags.size(); ++r)
        if (kTags[r] == key) return static_cast<packfile::Record>(r);
    return std::nullopt;
}

}  // namespace

void writtenFields(std::string_view line, std::span<std::string_view> fields) {
    const char* const text = line.data();
    std::size_t n = 1, start = 0;
    for (std::size_t at = 0; at < line.size() && n < fields.size(); at += 8) {
        std::uint64_t found = bytesEqualTo(wordAt(line, at), packfile::kSeparator);
        for (; found != 0 && n < fields.size(); found &= found - 1) {
            const std::size_t separator = at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
            fields[n++] = std::string_view(text + start, separator - start);
            start = separator + 1;
        }
    }
    // The text after the last "=" is one more field; then no text.
    if (n < fields.size()) fields[n++] = std::string_view(text + start, line.size() - start);
    for (; n < fields.size(); ++n) fields[n] = {};
}

LineReader::LineReader(const DocumentLines& lines) : lines_(lines) {
    records_.reserve(static_cast<std::size_t>(count()));
    for (int line = 1; line <= count(); ++line) {
        const auto record = recordOfLine(raw(line));
        records_.push_back(record ? static_cast<std::int8_t>(*record) : std::int8_t{-1});
    }
}

std::string LineReader::itemAt(int line, int n) const { return upperCopy(rawItem(raw(line), n)); }

std::string LineReader::fieldAt(int line, int n) const { return upperCopy(rawField(raw(line), n)); }

void LineReader::readItems(int line, int count, std::string& upper, std::vector<std::string_view>& items) const {
    std::string_view text = raw(line);
    // Most lines are written in capitals already and are read in place.
    if (upperCaseMayChange(text)) {
        const CharTable& table = upperCaseTable();
        upper.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) upper[i] = mapped(table, text[i]);
        text = upper;
    }
    if (items.size() < static_cast<std::size_t>(count) + 1) items.resize(static_cast<std::size_t>(count) + 1);
    writtenFields(text, std::span(items).first(static_cast<std::size_t>(count) + 1));
    for (int n = 1; n <= count; ++n) items[static_cast<std::size_t>(n)] = asItem(items[static_cast<std::size_t>(n)]);
}

std::int64_t summandOf(std::string_view value) {
    std::size_t i = value.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    const bool negative = value[i] == '-';
    if (value[i] == '+' || value[i] == '-') ++i;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t digits = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        const int d = value[i] - '0';
        digits = digits > (kMax - d) / 10 ? kMax : digits * 10 + d;
    }
    return negative && i == value.size() ? -digits : digits;
}

}  // namespace nortak
