// Checks of the pack description (ПАЧК) and the document-type record (ТИПД)
// of an electronic document file. Only the whole-file check calls them; it
// supplies the counts and sums that the file really holds.
//
// Each check starts a new ErrorList, as every field check does, and returns
// it. The texts are the record's fields as read (a blank field as the empty
// text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nortak {

// ПАЧК field 5 against the file name's stem (the name between the last "\"
// and the last "."); both are compared as whole numbers.
const std::string& verifyPackNo(std::string_view packNo, std::string_view fileStem);

// ПАЧК fields 6 and 7: required before format version "1.3".
const std::string& verifyPackPeriodStart(std::string_view start, std::string_view formatVersion);
const std::string& verifyPackPeriodEnd(std::string_view end, std::string_view start, std::string_view formatVersion);

// ПАЧК field 8; actual: the number of ТИПД lines, -1 when not known.
const std::string& verifyDocTypeCount(std::string_view count, std::int32_t actual);

// ТИПД field 2: "ПУ-1", "ПУ-2" or "ПУ-3".
const std::string& verifyTypeFormCode(std::string_view formCode);

// ТИПД field 3; actual: the number of documents of that form, -1 when not
// known. A ПУ-2 pack's count is not compared with the file.
const std::string& verifyTypeDocCount(std::string_view count, std::string_view formCode, std::int32_t actual);

// ТИПД fields 4, 5 and 6: the pack's totals of a ПУ-3 pack.
enum class PackTotal { Payments = 4, Benefits = 5, Contributions = 6 };

// actual: the sum of the matching ПУ-3 field over the file.
const std::string& verifyTypeSums(std::string_view total, std::string_view formCode, std::int32_t actual,
                                  PackTotal field);

}  // namespace nortak
