#include "line_reader.h"

#include <cstring>
#include <limits>

#include "char_classes.h"
#include "pack_file/pack_text.h"

namespace nortak {

namespace {

void copyUpper(std::string_view text, std::string& upper) {
    const CharTable& table = upperCaseTable();
    upper.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) upper[i] = mapped(table, text[i]);
}

std::string upperCopy(std::string_view text) {
    std::string upper;
    copyUpper(text, upper);
    return upper;
}

}  // namespace

std::string_view rawItem(std::string_view line, int n) {
    const std::string_view field = packfile::fieldOf(line, n);
    return field.empty() ? kNoText : field;
}

std::string_view rawField(std::string_view line, int n) {
    const std::string_view field = packfile::fieldOf(line, n);
    return field.empty() ? kNoText : packfile::stripUnitMarks(field);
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
    copyUpper(raw(line), upper);
    if (items.size() < static_cast<std::size_t>(count) + 1) items.resize(static_cast<std::size_t>(count) + 1);
    const char* at = upper.data();
    const char* const end = at + upper.size();
    for (int i = 1; i <= count; ++i) {
        std::string_view field;
        if (at) {
            const char* separator = static_cast<const char*>(std::memchr(at, packfile::kSeparator, end - at));
            field = std::string_view(at, static_cast<std::size_t>((separator ? separator : end) - at));
            at = separator ? separator + 1 : nullptr;
        }
        items[static_cast<std::size_t>(i)] = field.empty() ? kNoText : field;
    }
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
