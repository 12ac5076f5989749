// The version of the electronic document file under check. Outside a
// whole-file check it is always the latest one.
#pragma once

#include <string_view>

namespace nortak {

inline constexpr std::string_view kLatestFormat = "1.3";

// In the latest version a document gives its reporting period as quarters
// and a year; before it, as a start and an end date in the header.
inline bool isLatestFormat(std::string_view version) { return version == kLatestFormat; }

}  // namespace nortak
