/*
 * Runs the rules for the ПАЧК and ТИПД fields. Each check wraps its rules in verify, which clears
 * the shared error list, runs them and returns the list. Rules report through addError with a
 * message number. A `return addError(...)` inside a lambda stops that field's later rules, while
 * plain ifs let several findings pile up. The caller supplies the actual counts and sums, and a
 * negative actual count turns off the comparison with the file.
 */
#include "pack_checks.h"

#include "char_classes.h"
#include "codec/cp1251.h"
#include "dates.h"
#include "error_list.h"
#include "text_utils.h"

namespace nortak {

using namespace codec::literals;

namespace {

// Only the exact text "1.3" lets the period be left blank; any other version text, the empty one
// included, makes it required.
bool requiredPeriod(std::string_view formatVersion) { return formatVersion != "1.3"; }

// Applies the rules to a fresh ErrorList and returns it.
template <typename Rules>
const std::string& verify(Rules&& rules) {
    // The reset must come before the rules, because addError appends to the one shared list that
    // is returned afterwards.
    resetErrors();
    rules();
    return errorList();
}

}  // namespace

const std::string& verifyPackNo(std::string_view packNo, std::string_view fileStem) {
    return verify([&] {
        // A pack number for which checkText returns 255 gets message 38 and nothing more;
        // otherwise the zero, length and stem rules all run and can each add a message.
        if (checkText(packNo, kDigitChars, TextMode::Code) == 255) return addError(Kind::Error, 38);
        if (parseInteger(packNo) == 0) addError(Kind::Error, 36);
        if (packNo.size() > 5) addError(Kind::Error, 27);
        // Both sides are compared as whole numbers, so the field and the file stem need not match
        // as text.
        if (leadingValue(packNo) != leadingValue(fileStem)) addError(Kind::Error, 22);
    });
}

const std::string& verifyPackPeriodStart(std::string_view start, std::string_view formatVersion) {
    return verify([&] {
        // An empty start is an error only when the version requires a period. A filled one must
        // parse, and then the future-date and year-2000 rules can both fire.
        if (start.empty()) {
            if (requiredPeriod(formatVersion)) addError(Kind::Error, 38);
            return;
        }
        const auto date = parseDate(start);
        if (!date) return addError(Kind::Error, 57);
        if (dateAfterToday(*date)) addError(Kind::Error, 64);
        if (date->year < 2000) addError(Kind::Error, 66);
    });
}

const std::string& verifyPackPeriodEnd(std::string_view end, std::string_view start, std::string_view formatVersion) {
    return verify([&] {
        if (end.empty()) {
            if (requiredPeriod(formatVersion)) addError(Kind::Error, 38);
            return;
        }
        const auto date = parseDate(end);
        if (!date) return addError(Kind::Error, 57);
        // The end is compared with the start only when the start parses too, so a malformed start
        // adds nothing here.
        if (const auto first = parseDate(start); first && dateGreater(*first, *date)) addError(Kind::Error, 58);
        if (date->year < 2000) addError(Kind::Error, 66);
    });
}

const std::string& verifyDocTypeCount(std::string_view count, std::int32_t actual) {
    return verify([&] {
        if (checkText(count, kDigitChars, TextMode::Code) == 255) return addError(Kind::Error, 38);
        const auto value = parseInteger(count);
        if (!value) return;
        // Values outside 1 to 3 get message 23 and skip the comparison. For example, count "2"
        // with actual 3 gives message 20 showing "3".
        if (*value < 1 || *value > 3)
            addError(Kind::Error, 23);
        else if (actual >= 0 && actual != *value)
            addError(Kind::Error, 20, std::to_string(actual));
    });
}

const std::string& verifyTypeFormCode(std::string_view formCode) {
    return verify([&] {
        if (formCode.empty()) return addError(Kind::Error, 38);
        if (formCode != "ПУ-1"_w && formCode != "ПУ-2"_w && formCode != "ПУ-3"_w) addError(Kind::Error, 6);
    });
}

const std::string& verifyTypeDocCount(std::string_view count, std::string_view formCode, std::int32_t actual) {
    return verify([&] {
        if (checkText(count, kDigitChars, TextMode::Code) == 255) return addError(Kind::Error, 38);
        const auto value = parseInteger(count);
        if (!value) return;
        // Each finding shows its own bound or count in place of "#1".
        if (*value < 1) addError(Kind::Error, 24, "");
        // A ПУ-2 count is never compared. A ПУ-1 count of 250 with actual 250 gives only message
        // 24 showing "200".
        if (actual >= 0 && actual != *value && formCode != "ПУ-2"_w)
            addError(Kind::Error, 19, std::to_string(actual));
        if (formCode == "ПУ-1"_w && *value > 200) addError(Kind::Error, 24, "200");
    });
}

const std::string& verifyTypeSums(std::string_view total, std::string_view formCode, std::int32_t actual,
                                  PackTotal field) {
    return verify([&] {
        if (formCode == "ПУ-3"_w) {
            // The checkText result does not stop anything here, so the length and sum rules always
            // run for a ПУ-3 total.
            checkText(total, kDigitChars, TextMode::Code);
            if (total.size() > 12) addError(Kind::Error, 27);
            if (leadingValue(total) != actual) {
                // The total's field picks the message: 92 for payments, 93 for benefits and 94 for
                // contributions, each showing the file's actual sum.
                const int message = field == PackTotal::Payments   ? 92
                                    : field == PackTotal::Benefits ? 93
                                                                   : 94;
                addError(Kind::Error, message, std::to_string(actual));
            }
        } else if (formCode == "ПУ-1"_w || formCode == "ПУ-2"_w) {
            // ПУ-1 and ПУ-2 packs must leave the totals blank, and any other form code gets no
            // finding from this check.
            if (!total.empty()) addError(Kind::Error, 41);
        }
    });
}

}  // namespace nortak
