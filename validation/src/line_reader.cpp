#include "line_reader.h"

#include <limits>

#include "pack_file/pack_text.h"

namespace nortak {

LineReader::LineReader(const DocumentLines& lines) : lines_(lines) {
    records_.reserve(static_cast<std::size_t>(count()));
    for (int line = 1; line <= count(); ++line) {
        const auto record = packfile::recordOfTag(fieldAt(line, 1));
        records_.push_back(record ? static_cast<std::int8_t>(*record) : std::int8_t{-1});
    }
}

std::optional<packfile::Record> LineReader::recordAt(int line) const {
    const std::int8_t r = records_[static_cast<std::size_t>(line - 1)];
    if (r < 0) return std::nullopt;
    return static_cast<packfile::Record>(r);
}

std::string_view LineReader::fieldAt(int line, int n) const {
    const std::string_view field = packfile::fieldOf(lines_.upper(line), n);
    return field.empty() ? kNoText : packfile::stripUnitMarks(field);
}

std::string_view LineReader::itemAt(int line, int n) const {
    const std::string_view field = packfile::fieldOf(lines_.upper(line), n);
    return field.empty() ? kNoText : field;
}

void LineReader::readItems(int line, int count, std::vector<std::string>& items) const {
    if (items.size() < static_cast<std::size_t>(count) + 1) items.resize(static_cast<std::size_t>(count) + 1);
    std::string_view rest = lines_.upper(line);
    bool more = true;  // the line has text left to split
    for (int i = 1; i <= count; ++i) {
        std::string_view field;
        if (more) {
            const std::size_t end = rest.find(packfile::kSeparator);
            field = rest.substr(0, end);
            if (end == std::string_view::npos) {
                more = false;
            } else {
                rest.remove_prefix(end + 1);
            }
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
