// Rules of the questionnaire's fields (form ПУ-1). Each appends its findings
// to the current ErrorList. Texts are taken exactly as given; the form type
// ("Р" registration, "И" change, "В" restoration), sex and citizenship are
// compared as whole texts.
#pragma once

#include <string_view>

namespace nortak {

// The library's mode: in the no-personal-number mode insurance numbers may
// be coded and a personal number of fourteen zeros counts as not given.
enum class NumberMode { Normal, NoPersonalNumbers };

// The mode the library is in: as SetModeNotLN set it, or as the whole-file
// check decided it for the file under check.
NumberMode libraryNumberMode();

// Which part of a name a name field holds.
enum class NamePart { Surname = 1, Name = 2, Patronymic = 3 };

void checkFormTypePu1(std::string_view formType);
// minimumTwo: a one-letter value is too short.
void checkPersonName(std::string_view value, std::string_view formType, NamePart part, bool minimumTwo);
void checkSex(std::string_view sex, std::string_view formType, std::string_view persNo, NumberMode mode);
void checkCitizenship(std::string_view citizenship, std::string_view formType);
void checkBirthDate(std::string_view birthDate, std::string_view formType, std::string_view fillDate,
                    std::string_view persNo, NumberMode mode);
void checkBirthTown(std::string_view town, std::string_view formType, std::string_view persNo, NumberMode mode);
void checkBirthDistrict(std::string_view district);
void checkBirthRegion(std::string_view region);
void checkBirthCountry(std::string_view country, std::string_view formType, std::string_view persNo,
                       NumberMode mode);
void checkPassportSeries(std::string_view series, std::string_view formType, std::string_view citizenship,
                         std::string_view passNo, std::string_view persNo, NumberMode mode);
void checkPassportNumber(std::string_view passNo, std::string_view formType, std::string_view citizenship,
                         std::string_view persNo, NumberMode mode);
void checkPassportIssueDate(std::string_view issueDate, std::string_view formType, std::string_view birthDate,
                            std::string_view fillDate, std::string_view persNo, NumberMode mode);
void checkPassportIssuer(std::string_view issuer, std::string_view formType, std::string_view persNo,
                         NumberMode mode);
void checkPersonalNumber(std::string_view persNo, std::string_view formType, std::string_view sex,
                         std::string_view birthDate, std::string_view citizenship, std::string_view series,
                         NumberMode mode);
void checkPostalIndex(std::string_view index, std::string_view formType, std::string_view persNo);
void checkAddress(std::string_view address, std::string_view formType, std::string_view persNo);
// Also the insurance number of a ПУ-3 line.
void checkInsuranceNumberField(std::string_view insNo, std::string_view formType, std::string_view sex,
                               std::string_view birthDate, std::string_view persNo, NumberMode mode);
// The name and birth date under which the person was registered before.
void checkEarlierName(std::string_view value, std::string_view formType, NamePart part);
void checkEarlierBirthDate(std::string_view birthDate, std::string_view formType, std::string_view fillDate);

}  // namespace nortak
