/*
 * Parses a header period date according to the format. Before the latest format the date must be
 * filled and must parse; in the latest format it must stay empty, and nothing is returned either
 * way.
 */
#include "header_period.h"

#include "error_list.h"
#include "format_version.h"

namespace nortak {

std::optional<ParsedDate> headerPeriodDate(std::string_view text, std::string_view formatVersion) {
    const bool latest = isLatestFormat(formatVersion);
    if (text.empty()) {
        if (!latest) addError(Kind::Error, 38);
        return std::nullopt;
    }
    if (latest) {
        addError(Kind::Error, 116);
        return std::nullopt;
    }
    const auto date = parseDate(text);
    if (!date) addError(Kind::Error, 57);
    return date;
}

}  // namespace nortak
