// One field value as the program reads and writes it. Text is Windows-1251.
// Null is kept apart from every real value: an empty text is stored as null,
// while 0 is a number like any other.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "date_time.h"

namespace ambrel::dataset {

class Value {
public:
    enum class Kind { Null, Text, Integer, Real, Date, DateTime };

    Value() = default;
    static Value text(std::string_view cp1251) { return Value(std::string(cp1251)); }
    // A text made for the value is taken over rather than copied.
    template <std::same_as<std::string> S>
    static Value text(S&& cp1251) {
        return Value(std::move(cp1251));
    }
    static Value integer(std::int64_t v) { return Value(v); }
    static Value real(double v) { return Value(v); }
    static Value date(Date v) { return Value(v); }
    static Value dateTime(DateTime v) { return Value(v); }

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return data_.index() == 0; }

    // Accessors for the matching kind; the wrong kind is a programming error.
    const std::string& asText() const { return std::get<std::string>(data_); }
    std::int64_t asInteger() const { return std::get<std::int64_t>(data_); }
    double asReal() const { return std::get<double>(data_); }
    Date asDate() const { return std::get<Date>(data_); }
    DateTime asDateTime() const { return std::get<DateTime>(data_); }

    bool operator==(const Value&) const = default;

private:
    using Data = std::variant<std::monostate, std::string, std::int64_t, double, Date, DateTime>;
    template <class T>
        requires(!std::same_as<std::remove_cvref_t<T>, Value>)
    explicit Value(T&& v) : data_(std::forward<T>(v)) {}
    Data data_;
};

}  // namespace ambrel::dataset
