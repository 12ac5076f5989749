#include "column_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "codec/cp1251.h"
#include "date_time.h"
#include "number_format.h"
#include "plain_text.h"

namespace ambrel::dataset {
namespace {

bool parseInteger(std::string_view text, std::int64_t& out) {
    text = trimBlanks(text);
    if (text.empty()) return false;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 18) return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = negative ? -v : v;
    return true;
}

bool parseReal(std::string_view text, double& out) {
    std::string s(trimBlanks(text));
    if (s.empty()) return false;
    std::replace(s.begin(), s.end(), ',', '.');
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

std::optional<DateTime> parseDateTimeText(std::string_view text) {
    text = trimBlanks(text);
    const auto space = text.find(' ');
    const auto day = parseDateText(text.substr(0, space));
    if (!day) return std::nullopt;
    if (space == std::string_view::npos) return atMidnight(*day);
    const auto clock = trimBlanks(text.substr(space + 1));
    int h = 0, m = 0, s = 0;
    char tail = 0;
    const std::string c(clock);
    const int n = std::sscanf(c.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail);
    if (n < 2 || n > 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return makeDateTime(*day, h, m, s);
}

bool hasDigit(std::string_view s) { return s.find_first_of("0123456789") != std::string_view::npos; }

}  // namespace

std::string quotedText(std::string_view cp1251) { return "«" + codec::toUtf8(cp1251) + "»"; }

std::string columnCaption(const ColumnDef& c) { return "«" + (c.label.empty() ? c.name : c.label) + "»"; }

std::string formatValue(const ColumnDef& c, const Value& v, TextForm form) {
    switch (v.kind()) {
        case Value::Kind::Null: return {};
        case Value::Kind::Text: return v.asText();
        case Value::Kind::Date: return dateText(v.asDate());
        case Value::Kind::DateTime: return dateTimeText(v.asDateTime());
        default: break;
    }
    const double number = v.kind() == Value::Kind::Real ? v.asReal() : double(v.asInteger());
    const std::string& pattern = form == TextForm::Display ? c.displayFormat
                                 : form == TextForm::Edit  ? c.editFormat
                                                           : std::string();
    if (!pattern.empty()) return formatNumber(number, pattern);
    return v.kind() == Value::Kind::Real ? plainNumber(number) : std::to_string(v.asInteger());
}

Status convertToColumn(const Schema& schema, int column, const Value& v, Value& out, bool checkBounds) {
    const ColumnDef& c = schema.columns[column];
    out = Value();
    if (v.isNull()) return Status::done();
    const auto notA = [&](const char* what) {
        return Status::failed((v.kind() == Value::Kind::Text ? quotedText(v.asText()) : std::string("Значение")) +
                              " не является " + what + " (поле " + columnCaption(c) + ").");
    };
    const auto bounded = [&](double number) {
        if (checkBounds && c.bounds && (number < c.bounds->min || number > c.bounds->max))
            return Status::failed("Значение " + plainNumber(number) + " вне допустимых пределов поля " + columnCaption(c) +
                                  ": от " + plainNumber(c.bounds->min) + " до " + plainNumber(c.bounds->max) + ".");
        return Status::done();
    };
    switch (c.type) {
        case ColumnType::Text: {
            std::string s = v.kind() == Value::Kind::Text ? v.asText() : formatValue(c, v, TextForm::Plain);
            if (s.size() > std::size_t(c.width)) s.resize(std::size_t(c.width));
            if (!schema.keepTrailingBlanks)
                while (!s.empty() && s.back() == ' ') s.pop_back();
            if (!s.empty()) out = Value::text(s);
            return Status::done();
        }
        case ColumnType::Int16:
        case ColumnType::Int32:
        case ColumnType::AutoInc: {
            std::int64_t n = 0;
            if (v.kind() == Value::Kind::Integer) n = v.asInteger();
            else if (v.kind() == Value::Kind::Real && std::nearbyint(v.asReal()) == v.asReal() &&
                     std::fabs(v.asReal()) < 9e18)
                n = std::int64_t(v.asReal());
            else if (v.kind() == Value::Kind::Text) {
                if (trimBlanks(v.asText()).empty()) return Status::done();
                if (!parseInteger(v.asText(), n)) return notA("целым числом");
            } else
                return notA("целым числом");
            const std::int64_t limit = c.type == ColumnType::Int16 ? 32767 : std::numeric_limits<std::int32_t>::max();
            if (n > limit || n < -limit - 1)
                return Status::failed("Значение " + std::to_string(n) + " слишком велико для поля " + columnCaption(c) + ".");
            if (Status s = bounded(double(n)); !s.ok()) return s;
            out = Value::integer(n);
            return Status::done();
        }
        case ColumnType::Float: {
            double d = 0;
            if (v.kind() == Value::Kind::Real) d = v.asReal();
            else if (v.kind() == Value::Kind::Integer) d = double(v.asInteger());
            else if (v.kind() == Value::Kind::Text) {
                if (trimBlanks(v.asText()).empty()) return Status::done();
                if (!parseReal(v.asText(), d)) return notA("числом");
            } else
                return notA("числом");
            if (Status s = bounded(d); !s.ok()) return s;
            out = Value::real(d);
            return Status::done();
        }
        case ColumnType::Date: {
            if (v.kind() == Value::Kind::Date) out = v;
            else if (v.kind() == Value::Kind::DateTime) out = Value::date(v.asDateTime().date());
            else if (v.kind() == Value::Kind::Text) {
                if (!hasDigit(v.asText())) return Status::done();  // a blank entry mask
                const auto d = parseDateText(v.asText());
                if (!d) return notA("датой");
                out = Value::date(*d);
            } else
                return notA("датой");
            return Status::done();
        }
        case ColumnType::DateTime: {
            if (v.kind() == Value::Kind::DateTime) out = v;
            else if (v.kind() == Value::Kind::Date) out = Value::dateTime(atMidnight(v.asDate()));
            else if (v.kind() == Value::Kind::Text) {
                if (!hasDigit(v.asText())) return Status::done();
                const auto d = parseDateTimeText(v.asText());
                if (!d) return notA("датой и временем");
                out = Value::dateTime(*d);
            } else
                return notA("датой и временем");
            return Status::done();
        }
    }
    return Status::done();
}

}  // namespace ambrel::dataset
