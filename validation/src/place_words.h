// Words that the birthplace fields of a questionnaire must or must not
// hold. Case is not told apart.
#pragma once

#include <string_view>

namespace nortak {

// The district name holds "район" or one of its abbreviations.
bool hasDistrictWord(std::string_view district);

// The region name holds "область", "край" or "республика".
bool hasRegionWord(std::string_view region);

// The town name states the kind of settlement ("город", "село", ...).
bool hasSettlementWord(std::string_view town);

}  // namespace nortak
