#include "line_reader.h"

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

void writtenFields(std::string_view line, std::span<std::string_view> fields) {
    std::size_t start = 0;
    bool more = true;  // the line has text left to split
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (!more) {
            fields[i] = {};
            continue;
        }
        const std::size_t end = line.find(packfile::kSeparator, start);
        fields[i] = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        more = end != std::string_view::npos;
        start = end + 1;
    }
}

LineReader::LineReader(const DocumentLines& lines) : lines_(lines) {
    records_.reserve(static_cast<std::size_t>(count()));
    for (int line = 1; line <= count(); ++line) {
        const auto record = packfile::recordOfTag(upperCopy(rawField(raw(line), 1)));
        records_.push_back(record ? static_cast<std::int8_t>(*record) : std::int8_t{-1});
    }
}

std::string LineReader::itemAt(int line, int n) const { return upperCopy(rawItem(raw(line), n)); }

std::string LineReader::fieldAt(int line, int n) const { return upperCopy(rawField(raw(line), n)); }

void LineReader::readItems(int line, int count, std::string& upper, std::vector<std::string_view>& items) const {
    const std::string_view text = raw(line);
    const CharTable& table = upperCaseTable();
    upper.resize(text.size());
    if (items.size() < static_cast<std::size_t>(count) + 1) items.resize(static_cast<std::size_t>(count) + 1);
    // One pass: each character upper-cased, each "=" closing a field, until
    // the fields asked for are there.
    const std::string_view fields(upper);
    int n = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size() && n <= count; ++i) {
        upper[i] = mapped(table, text[i]);
        if (upper[i] == packfile::kSeparator) {
            items[static_cast<std::size_t>(n++)] = asItem(fields.substr(start, i - start));
            start = i + 1;
        }
    }
    // The text after the last "=" is one more field; then no text.
    if (n <= count) items[static_cast<std::size_t>(n++)] = asItem(fields.substr(start));
    for (; n <= count; ++n) items[static_cast<std::size_t>(n)] = kNoText;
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
