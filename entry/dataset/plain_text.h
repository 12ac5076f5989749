// Small tests and cuts of the texts that tables and files hold, shared by
// the layers that read them. Blanks are spaces unless a reader says more.
#pragma once

#include <string_view>

namespace ambrel::dataset {

inline constexpr auto isSpace = [](char c) { return c == ' '; };

// The text without the blanks at its ends; `isBlank` says what a blank is
// where a source pads with more than spaces.
template <typename IsBlank = decltype(isSpace)>
constexpr std::string_view trimBlanks(std::string_view s, IsBlank isBlank = isSpace) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// One decimal digit or more, and nothing else.
inline bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace ambrel::dataset
