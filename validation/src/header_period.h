// The period dates in the header of a ПУ-2 or ПУ-3 document: required
// before the latest format, not filled in it.
#pragma once

#include <optional>
#include <string_view>

#include "dates.h"

namespace nortak {

// Reports an empty date the format needs (38), a date the format does not
// want (116) and a text that is no date (57); the date when the field's
// further rules apply, nothing when they do not.
std::optional<ParsedDate> headerPeriodDate(std::string_view text, std::string_view formatVersion);

}  // namespace nortak
