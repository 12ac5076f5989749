/*
 * Checks each field of a ПУ-1 questionnaire line, adding findings to the current error list
 * through addError instead of returning them. The form type decides most rules. A registration
 * ("Р") needs the person's data and must not carry the earlier number, names or birth date, while
 * a change or restoration ("И", "В") needs those earlier fields. Many required-field rules are
 * waived when a personal number counts as given. The number mode, read from the shared library
 * state by libraryNumberMode, changes what counts as given and how the insurance number is read
 * before it is checked.
 */
#include "questionnaire_checks.h"

#include <string>

#include "char_classes.h"
#include "codec/cp1251.h"
#include "dates.h"
#include "error_list.h"
#include "identifiers.h"
#include "library_state.h"
#include "number_coding.h"
#include "place_words.h"
#include "text_utils.h"

namespace nortak {

using namespace codec::literals;

namespace {

const CharClass kPu1TypeLetters = CharClass{}.with("ВИР"_w);
const CharClass kSexLetters = CharClass{}.with("ЖМ"_w);
const CharClass kCitizenshipDigits = CharClass{}.with("01");
const CharClass kSeriesLatin = CharClass{}.with("CIVX");
const CharClass kCyrillicCapitals = CharClass{}.withRange(kCyrUpperFirst, kCyrUpperLast).with("Ё"_w);
// Passport letters include both the Latin capitals and the Cyrillic capitals that look like them,
// so either spelling passes.
const CharClass kPassportLetters = CharClass{}.with("ABCEHKMOPTX").with("АВЕКМНОРСТХ"_w);

bool isRegistration(std::string_view formType) { return formType == "Р"_w; }
bool isChangeOrRestoration(std::string_view formType) { return formType == "И"_w || formType == "В"_w; }
bool isCitizen(std::string_view citizenship) { return citizenship == "1"; }

// Whether the personal number counts as given: in the no-personal-number
// mode fourteen zeros stand for none.
bool given(std::string_view persNo, NumberMode mode) {
    if (persNo.empty()) return false;
    // In normal mode the refused number counts as given like any other non-empty text; only the
    // no-personal-number mode treats it as none.
    return !(mode == NumberMode::NoPersonalNumbers && persNo == kRefusedNumber);
}

bool allOf(std::string_view value, const CharClass& cls) {
    // An empty value passes, so callers that need a shape test the length first.
    for (char c : value)
        if (!cls.contains(c)) return false;
    return true;
}

// A new passport's number: two letters, then seven digits.
bool isNewPassportNumber(std::string_view passNo) {
    // The size test comes first so that both substrings lie inside the text. Two passport letters
    // followed by seven digits passes, and an eight-character text fails.
    return passNo.size() == 9 && allOf(passNo.substr(0, 2), kPassportLetters) && allDigits(passNo.substr(2));
}

// The length rule of the birthplace names.
void checkPlaceLength(std::string_view value) {
    // Every caller returns on an empty value before this, so only one character (too short) or
    // more than 28 (too long) is reported.
    if (value.size() == 1)
        addError(Kind::Error, 28);
    else if (value.size() > 28)
        addError(Kind::Error, 27);
}

// A series with a hyphen: Latin numerals before it, Cyrillic capitals
// after it, neither part empty.
bool breaksSeriesLetters(std::string_view series) {
    // Only the first hyphen splits the series, so a second hyphen falls into the after part and
    // fails the capitals test. For example, "IV-АБ" passes and "-АБ" fails, while a series without
    // a hyphen never fails here.
    const std::size_t hyphen = series.find('-');
    if (hyphen == std::string_view::npos) return false;
    const std::string_view before = series.substr(0, hyphen), after = series.substr(hyphen + 1);
    return before.empty() || !allOf(before, kSeriesLatin) || after.empty() || !allOf(after, kCyrillicCapitals);
}

// Age warnings against the fill date, or error 65 when the fill date is not
// after the birth date. A fill date that is no date is not compared.
void compareWithFillDate(const ParsedDate& birth, std::string_view fillDate) {
    const auto filled = parseDate(fillDate);
    if (!filled) return;
    if (!dateGreater(*filled, birth)) return addError(Kind::Error, 65);
    const int age = dateDiff(*filled, birth);
    // A difference of exactly 14 or 100 gives no warning; only under 14 or over 100 does.
    if (age < 14)
        addError(Kind::Warning, 60);
    else if (age > 100)
        addError(Kind::Warning, 61);
}

// The rules of a birth date that is filled in; false when they stopped.
bool checkFilledBirthDate(std::string_view birthDate, std::string_view fillDate) {
    // Birth dates are parsed with DateRule::Lenient. A future birth date stops before the
    // fill-date comparison, and the false result makes checkEarlierBirthDate skip its registration
    // rule.
    const auto birth = parseDate(birthDate, DateRule::Lenient);
    if (!birth) {
        addError(Kind::Error, 57);
        return false;
    }
    if (dateAfterToday(*birth)) {
        addError(Kind::Error, 64);
        return false;
    }
    compareWithFillDate(*birth, fillDate);
    return true;
}

// A missing patronymic is only a warning.
void reportMissingName(NamePart part) {
    if (part == NamePart::Patronymic)
        addError(Kind::Warning, 39);
    else
        addError(Kind::Error, 38);
}

// The three parts of a number's disagreement with sex and birth date, as
// warnings: century first, then date, then sex.
void reportConsistency(const Consistency& c, int centuryWarning) {
    // The messages come in triples: with 73 the warnings are 73, 74 and 75, and with 70 they are
    // 70, 71 and 72. All three can fire together.
    if (c.century) addError(Kind::Warning, centuryWarning);
    if (c.date) addError(Kind::Warning, centuryWarning + 1);
    if (c.sex) addError(Kind::Warning, centuryWarning + 2);
}

}  // namespace

NumberMode libraryNumberMode() {
    // Any non-zero withPersonalNumbers value selects normal mode.
    return state().withPersonalNumbers != 0 ? NumberMode::Normal : NumberMode::NoPersonalNumbers;
}

void checkFormTypePu1(std::string_view formType) {
    if (checkText(formType, kPu1TypeLetters, TextMode::Text) == 255) addError(Kind::Error, 38);
    // The length rule runs whatever checkText returned, so one value can get both messages.
    if (formType.size() > 1) addError(Kind::Error, 27);
}

void checkPersonName(std::string_view value, std::string_view formType, NamePart part, bool minimumTwo) {
    // A filled name goes to checkNamePart alone; an empty one is reported only on a registration.
    if (!value.empty()) return checkNamePart(value, minimumTwo);
    if (isRegistration(formType)) reportMissingName(part);
}

void checkSex(std::string_view sex, std::string_view formType, std::string_view persNo, NumberMode mode) {
    checkText(sex, kSexLetters, TextMode::TextLowerAllowed);
    if (sex.size() > 1) addError(Kind::Error, 27);
    // Sex may be left blank on a registration only when a personal number counts as given.
    if (sex.empty() && isRegistration(formType) && !given(persNo, mode)) addError(Kind::Error, 38);
}

void checkCitizenship(std::string_view citizenship, std::string_view formType) {
    checkText(citizenship, kCitizenshipDigits, TextMode::Code);
    if (citizenship.size() > 1) addError(Kind::Error, 27);
    // Unlike sex, citizenship is required on every registration, whether or not a personal number
    // is given.
    if (citizenship.empty() && isRegistration(formType)) addError(Kind::Error, 38);
}

void checkBirthDate(std::string_view birthDate, std::string_view formType, std::string_view fillDate,
                    std::string_view persNo, NumberMode mode) {
    if (!birthDate.empty()) {
        // The result of the birth-date rules is not used here; the registration rule below
        // concerns only an empty date.
        checkFilledBirthDate(birthDate, fillDate);
        return;
    }
    if (isRegistration(formType) && !given(persNo, mode)) addError(Kind::Error, 38);
}

void checkBirthTown(std::string_view town, std::string_view formType, std::string_view persNo, NumberMode mode) {
    if (town.empty()) {
        // A missing town is only warning 39, under the same condition that makes a missing sex an
        // error.
        if (isRegistration(formType) && !given(persNo, mode)) addError(Kind::Warning, 39);
        return;
    }
    checkText(town, kPlaceChars, TextMode::TextLowerAllowed);
    // Naming the kind of settlement is a warning. For example, a town starting with "СЕЛО " or
    // ending in " ГОРОД" gets message 128.
    if (hasSettlementWord(town)) addError(Kind::Warning, 128);
    checkPlaceLength(town);
}

void checkBirthDistrict(std::string_view district) {
    if (district.empty()) return;
    checkText(district, kPlaceChars, TextMode::TextLowerAllowed);
    // The district must leave out the word for district (error 43) and should end in "Й" or "й".
    // The test compares the last byte of the Windows-1251 text.
    if (hasDistrictWord(district)) addError(Kind::Error, 43);
    if (district.back() != "Й"_w[0] && district.back() != "й"_w[0]) addError(Kind::Warning, 44);
    checkPlaceLength(district);
}

void checkBirthRegion(std::string_view region) {
    if (region.empty()) return;
    checkText(region, kPlaceChars, TextMode::TextLowerAllowed);
    // Unlike the district, the region is expected to include its kind; a name without one gets
    // warning 45.
    if (!hasRegionWord(region)) addError(Kind::Warning, 45);
    checkPlaceLength(region);
}

void checkBirthCountry(std::string_view country, std::string_view formType, std::string_view persNo,
                       NumberMode mode) {
    if (country.empty()) {
        if (isRegistration(formType) && !given(persNo, mode)) addError(Kind::Warning, 39);
        return;
    }
    checkText(country, kCountryChars, TextMode::TextLowerAllowed);
    checkPlaceLength(country);
}

void checkPassportSeries(std::string_view series, std::string_view formType, std::string_view citizenship,
                         std::string_view passNo, std::string_view persNo, NumberMode mode) {
    // For a non-citizen only the ten-character limit applies. A citizen's filled series must be 4
    // to 10 characters, so "IV-АБ" passes the length rules.
    if (!isCitizen(citizenship)) {
        if (series.size() > 10) addError(Kind::Error, 27);
    } else if (!series.empty()) {
        checkText(series, kSeriesChars, TextMode::TextLowerAllowed);
        if (breaksSeriesLetters(series)) addError(Kind::Error, 50);
        if (series.size() <= 3)
            addError(Kind::Error, 28);
        else if (series.size() > 10)
            addError(Kind::Error, 27);
    } else if (persNo == kRefusedNumber && passNo.size() == 6) {
        // An old passport has a series.
        addError(Kind::Error, 38);
    }
    // This rule applies whatever the citizenship: a registration without a given personal number
    // needs a series or a passport number, and message 35 comes on top of any finding above.
    if (passNo.empty() && series.empty() && isRegistration(formType) && !given(persNo, mode))
        addError(Kind::Error, 35);
}

void checkPassportNumber(std::string_view passNo, std::string_view formType, std::string_view citizenship,
                         std::string_view persNo, NumberMode mode) {
    if (!isCitizen(citizenship)) {
        if (passNo.size() > 20) addError(Kind::Error, 27);
        return;
    }
    if (passNo.empty()) {
        if (isRegistration(formType) && !given(persNo, mode)) addError(Kind::Error, 38);
        return;
    }
    checkText(passNo, kPassportNoChars, TextMode::Text);
    const bool change = formType == "И"_w;
    // The cases are tried in order. The refused number in the no-personal-number mode allows an
    // old or a new passport, told apart by length. Otherwise, with no given number, only an old
    // six-digit passport is allowed. With a given number, which in normal mode includes the
    // refused one, only a nine-character new passport is allowed.
    if (persNo == kRefusedNumber && mode == NumberMode::NoPersonalNumbers) {
        // Old (six digits) or new (nine characters) passport.
        if (passNo.size() == 6) {
            if (!allDigits(passNo) && !change) addError(Kind::Error, 51);
        } else if (passNo.size() == 9) {
            if (!isNewPassportNumber(passNo)) addError(Kind::Error, 117);
        } else {
            addError(Kind::Error, 123);
        }
    } else if (!given(persNo, mode)) {
        // Without a personal number: an old passport.
        if (!allDigits(passNo)) {
            // On a change, a number that is not all digits gets no message at all, whatever its
            // length. "12345" gives message 53.
            if (!change) addError(Kind::Error, 51);
        } else if (passNo.size() != 6) {
            addError(Kind::Error, 53);
        }
    } else if (passNo.size() != 9) {
        addError(Kind::Error, 25);
    } else if (!isNewPassportNumber(passNo)) {
        addError(Kind::Error, 117);
    }
}

void checkPassportIssueDate(std::string_view issueDate, std::string_view formType, std::string_view birthDate,
                            std::string_view fillDate, std::string_view persNo, NumberMode mode) {
    if (issueDate.empty()) {
        if (isRegistration(formType) && !given(persNo, mode)) addError(Kind::Error, 38);
        return;
    }
    const auto issued = parseDate(issueDate);
    if (!issued) return addError(Kind::Error, 57);
    // A future issue date stops the rest of the rules.
    if (dateAfterToday(*issued)) return addError(Kind::Error, 64);
    // This birth date is parsed with parseDate's default rule, not DateRule::Lenient. Issued
    // before birth is error 63, and issued less than 14 after birth is warning 63.
    if (const auto birth = parseDate(birthDate)) {
        if (dateGreater(*birth, *issued))
            addError(Kind::Error, 63);
        else if (dateDiff(*issued, *birth) < 14)
            addError(Kind::Warning, 63);
    }
    // An issue date after the fill date gets error 65.
    if (const auto filled = parseDate(fillDate); filled && dateGreater(*issued, *filled)) addError(Kind::Error, 65);
}

void checkPassportIssuer(std::string_view issuer, std::string_view formType, std::string_view persNo,
                         NumberMode mode) {
    if (issuer.empty()) {
        if (isRegistration(formType) && !given(persNo, mode)) addError(Kind::Error, 38);
        return;
    }
    checkText(issuer, kAddressChars, TextMode::TextLowerAllowed);
    if (issuer.size() == 1)
        addError(Kind::Error, 28);
    else if (issuer.size() > 56)
        addError(Kind::Error, 27);
}

void checkPersonalNumber(std::string_view persNo, std::string_view formType, std::string_view sex,
                         std::string_view birthDate, std::string_view citizenship, std::string_view series,
                         NumberMode mode) {
    if (mode == NumberMode::NoPersonalNumbers) {
        // In the no-personal-number mode the only rule is that the field is empty or holds the
        // refused number.
        if (!persNo.empty() && persNo != kRefusedNumber) addError(Kind::Error, 122);
        return;
    }
    if (persNo.empty()) {
        // An empty number is required only from a citizen with no series on a registration.
        if (isRegistration(formType) && series.empty() && isCitizen(citizenship)) addError(Kind::Error, 38);
        return;
    }
    // A citizen with a series holds an old passport, which has no personal number.
    if (isCitizen(citizenship) && !series.empty()) addError(Kind::Error, 52);
    // Cyrillic look-alikes are made Latin before the text check and the format test. The second
    // argument of isPersonalNumber is true only for a citizen without a series.
    const std::string number = latinLookAlike(persNo);
    checkText(number, kNumberChars, TextMode::Text);
    if (!isPersonalNumber(number, isCitizen(citizenship) && series.empty()))
        return addError(Kind::Error, 68);
    reportConsistency(personalNumberConsistency(number, sex, birthDate), 73);
}

void checkPostalIndex(std::string_view index, std::string_view formType, std::string_view persNo) {
    if (index.empty()) {
        // The postal index and address are wanted only when the personal-number field is empty as
        // written; the number mode is not consulted.
        if (isRegistration(formType) && persNo.empty()) addError(Kind::Warning, 39);
        return;
    }
    checkText(index, kDigitChars, TextMode::Code);
    // Any length other than six is only warning 26, for example "12345".
    if (index.size() != 6) addError(Kind::Warning, 26);
}

void checkAddress(std::string_view address, std::string_view formType, std::string_view persNo) {
    if (address.empty()) {
        if (isRegistration(formType) && persNo.empty()) addError(Kind::Warning, 39);
        return;
    }
    checkText(address, kAddressChars, TextMode::TextLowerAllowed);
    if (address.size() > 84) addError(Kind::Error, 27);
}

void checkInsuranceNumberField(std::string_view insNo, std::string_view formType, std::string_view sex,
                               std::string_view birthDate, std::string_view persNo, NumberMode mode) {
    if (insNo.empty()) {
        if (isChangeOrRestoration(formType)) addError(Kind::Error, 38);
        return;
    }
    // A filled number on a registration gets message 41, yet all its other checks still run.
    if (isRegistration(formType)) addError(Kind::Error, 41);
    // In the no-personal-number mode a number is coded, unless a change
    // carries it plainly.
    std::string number(insNo);
    // In the no-personal-number mode, a change whose field already reads as a personal number once
    // its look-alikes are made Latin is checked as it stands. Any other value is decoded, and
    // characters outside the code alphabet become "-".
    if (mode == NumberMode::NoPersonalNumbers &&
        !(formType == "И"_w && isPersonalNumber(latinLookAlike(insNo), false)))
        number = decodeNumber(insNo);
    checkInsuranceNumber(number);
    // Decoding keeps the length, so this test also covers the number[7] read below.
    if (insNo.size() != 14) return;
    reportConsistency(personalNumberConsistency(latinLookAlike(number), sex, birthDate), 70);
    const bool digitLetter = number[7] >= '1' && number[7] <= '7';
    // Warning 99 needs normal mode, a change, a 14-character personal number different from the
    // insurance field as written, and an eighth character outside 1 to 7.
    if (persNo.size() == 14 && formType == "И"_w && mode == NumberMode::Normal && persNo != insNo && !digitLetter)
        addError(Kind::Warning, 99);
}

void checkEarlierName(std::string_view value, std::string_view formType, NamePart part) {
    if (value.empty()) {
        if (isChangeOrRestoration(formType)) reportMissingName(part);
        return;
    }
    // Earlier names are always held to the two-character minimum, and a registration that carries
    // one gets message 41 after the name checks.
    checkNamePart(value, true);
    if (isRegistration(formType)) addError(Kind::Error, 41);
}

void checkEarlierBirthDate(std::string_view birthDate, std::string_view formType, std::string_view fillDate) {
    if (birthDate.empty()) {
        if (isChangeOrRestoration(formType)) addError(Kind::Error, 38);
        return;
    }
    // When the date fails to parse or lies in the future, the registration's message 41 is not
    // added.
    if (!checkFilledBirthDate(birthDate, fillDate)) return;
    if (isRegistration(formType)) addError(Kind::Error, 41);
}

}  // namespace nortak
