#include "source_table.h"

#include "codec/cp1251.h"
#include "dataset/plain_text.h"

namespace ambrel::imports {

using dataset::allDigits;
using dataset::Value;

namespace {

// dBase pads a field with spaces, some writers with NULs.
constexpr auto isSpaceOrNul = [](char c) { return c == ' ' || c == '\0'; };

// Digits with a sign and a decimal point as dBase writes them, right-aligned.
Value number(std::string_view raw) {
    std::string_view s = dataset::trimBlanks(raw, isSpaceOrNul);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    if ((!allDigits(whole) && !(whole.empty() && allDigits(fraction))) || (!fraction.empty() && !allDigits(fraction)) ||
        whole.size() > 18)
        return {};
    if (fraction.find_first_not_of('0') == std::string_view::npos) {
        std::int64_t v = 0;
        for (char c : whole) v = v * 10 + (c - '0');
        return Value::integer(negative ? -v : v);
    }
    const double v = std::stod(std::string(whole.empty() ? "0" : whole) + "." + std::string(fraction));
    return Value::real(negative ? -v : v);
}

Value date(std::string_view raw) {
    const std::string_view s = dataset::trimBlanks(raw, isSpaceOrNul);
    if (s.size() != 8 || !allDigits(s)) return {};
    const auto part = [&](std::size_t at, std::size_t n) { return std::stoi(std::string(s.substr(at, n))); };
    const auto day = dataset::makeDate(part(0, 4), part(4, 2), part(6, 2));
    return day ? Value::date(*day) : Value();
}

Value text(std::string_view raw) {
    std::string_view s = raw;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s.empty() ? Value() : Value::text(codec::cp866ToCp1251(s));
}

}  // namespace

int SourceTable::field(std::string_view name) const { return fieldIndex(fields, name); }

Value fieldValue(const DbfField& field, std::string_view raw) {
    switch (field.type) {
        case 'N':
        case 'F': return number(raw);
        case 'D': return date(raw);
        default: return text(raw);
    }
}

std::optional<SourceTable> readSourceTable(const std::filesystem::path& path, std::string& error, bool* opened) {
    const auto file = DbfTable::open(path, error);
    if (opened) *opened = file != nullptr;
    if (!file) return std::nullopt;
    SourceTable table;
    table.fields = file->fields();
    // No room is taken ahead for the records: the count comes from the
    // file's header, which may promise far more than the file holds.
    for (int r = 0; r < file->recordCount(); ++r) {
        if (!file->read(r, error)) return std::nullopt;
        std::vector<Value>& values = table.records.emplace_back();
        values.reserve(table.fields.size());
        for (std::size_t f = 0; f < table.fields.size(); ++f) values.push_back(fieldValue(table.fields[f], file->raw(int(f))));
    }
    return table;
}

}  // namespace ambrel::imports
