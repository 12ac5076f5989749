// The ErrorList protocol: rules append numbered findings, callers read them
// back by position and turn each into its message text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nortak {

enum class Kind : char { Error = 'E', Warning = 'W' };

// Starts the findings of a new check: empties the list and both parameters.
void resetErrors();

// The first parameter after resetErrors() fills slot 0, every later one slot 1.
void addParam(std::string_view text);

// Appends the finding's code ("1" or "0" and three digits) to the list.
void addError(Kind kind, int number);

// Appends a finding whose message has one "#1" and shows value there, also
// when an earlier finding of the same check showed another value.
void addError(Kind kind, int number, std::string_view value);

const std::string& errorList();

// The code at a 1-based position of a list, or -1 (see GetErrNo).
int errorNumberAt(std::string_view list, long long position);

// The prefixed message text of a code, or nothing outside the catalogue.
std::optional<std::string> errorText(int code);

// The same appended to `text`; false, with nothing appended, outside the
// catalogue.
bool appendErrorText(int code, std::string& text);

}  // namespace nortak
