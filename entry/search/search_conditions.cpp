#include "search_conditions.h"

#include <algorithm>

#include "codec/cp1251.h"
#include "dataset/date_time.h"

namespace ambrel::search {

using dataset::ColumnDef;
using dataset::ColumnType;
using dataset::Condition;
using dataset::Op;
using dataset::Value;

namespace {

constexpr std::size_t kDateLength = 10;  // dd/mm/yyyy

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isDateSeparator(char32_t c) { return c == U'.' || c == U'/'; }

// "dd/mm/yyyy" or "dd.mm.yyyy" (either separator in either place).
std::optional<dataset::Date> parseDay(std::string_view text) {
    for (std::size_t i = 0; i < kDateLength; ++i)
        if (i == 2 || i == 5 ? !isDateSeparator(char32_t(text[i])) : !isDigit(char32_t(text[i]))) return std::nullopt;
    const auto number = [&](std::size_t from, std::size_t count) {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
        return n;
    };
    return dataset::makeDate(number(6, 4), number(3, 2), number(0, 2));
}

std::string label(const ColumnDef& column) { return column.label.empty() ? column.name : column.label; }

std::string notANumber(std::string_view value, const ColumnDef& column) {
    return "«" + std::string(value) + "» не является целым числом (поле «" + label(column) + "»).";
}

}  // namespace

ValueKind valueKind(ColumnType type) {
    switch (type) {
        case ColumnType::Text: return ValueKind::Text;
        case ColumnType::Int16:
        case ColumnType::Int32: return ValueKind::Integer;
        case ColumnType::Date:
        case ColumnType::DateTime: return ValueKind::Date;
        default: return ValueKind::None;
    }
}

bool acceptsCharacter(ValueKind kind, char32_t c) {
    switch (kind) {
        case ValueKind::Integer: return isDigit(c);
        case ValueKind::Date: return isDigit(c) || isDateSeparator(c);
        default: return true;
    }
}

ColumnCondition makeCondition(const ColumnDef& column, std::string_view utf8) {
    switch (valueKind(column.type)) {
        case ValueKind::Text:
            return {Condition{column.name, Op::StartsWith, Value::text(codec::fromUtf8(utf8))}, {}};
        case ValueKind::Integer: {
            // The digits go to the table as text: it tells a number too big
            // for the column itself.
            if (utf8.empty() || !std::all_of(utf8.begin(), utf8.end(), [](char c) { return isDigit(char32_t(c)); }))
                return {std::nullopt, notANumber(utf8, column)};
            return {Condition{column.name, Op::Equal, Value::text(std::string(utf8))}, {}};
        }
        case ValueKind::Date: {
            const std::string text = codec::fromUtf8(utf8);  // a character a byte
            if (text.size() != kDateLength) return {};
            // A whole value that is no day sets no condition either: the
            // quick search then shows every row, a query leaves the column out.
            const std::optional<dataset::Date> day = parseDay(text);
            if (!day) return {};
            return {Condition{column.name, Op::Equal, Value::date(*day)}, {}};
        }
        case ValueKind::None: return {};
    }
    return {};
}

}  // namespace ambrel::search
