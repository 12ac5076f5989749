// What every export shares: reading its arguments and keeping exceptions
// inside the library.
#pragma once

#include <string_view>

#include "error_list.h"
#include "library_state.h"
#include "nortak.h"

namespace nortak {

// A text argument: a null pointer reads as the empty text.
inline std::string_view text(const char* p) { return p ? std::string_view(p) : std::string_view(); }

// A flag argument: its low byte counts.
inline bool flag(int value) { return (value & 0xFF) != 0; }

// Runs a field check from a fresh ErrorList and returns the list. Should the
// rule throw, the caller gets the empty list instead.
template <typename Rule>
const char* fieldCheck(Rule&& rule) noexcept {
    try {
        resetErrors();
        rule();
        return errorList().c_str();
    } catch (...) {
        state().errorList.clear();
        return "";
    }
}

// Runs any other export; a throwing call returns the fallback.
template <typename Result, typename Body>
Result guarded(Result fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

}  // namespace nortak
