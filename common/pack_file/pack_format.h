// The electronic document file (pack file): one pack of documents of one
// form as Windows-1251 text lines. This header is the one statement of its
// layout that the library, the pack writer, the import and the checking
// program share: record tags and their order, the versions and the fields of
// every record kind, and the names under which fields are reported.
//
// Every text here is Windows-1251.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace packfile {

// The record kinds, in the order in which a file holds them.
enum class Record : std::uint8_t {
    Header,     // "ЗГЛВ": line 1, the format version
    Pack,       // "ПАЧК": the pack description
    DocType,    // "ТИПД": the form of the pack's documents
    Pu1,        // "ПУ-1": a questionnaire, one line
    Pu2,        // "ПУ-2": a hiring and dismissal document's header line
    Movement,   // "ДВИЖ": one hiring or dismissal row of a ПУ-2
    Pu3,        // "ПУ-3": an individual information document's header line
    Accrual,    // "НЧСЛ": one month's accruals of a ПУ-3
    Seniority,  // "СТАЖ": one period of service of a ПУ-3
};
inline constexpr int kRecordCount = 9;

// Whether the record's lines belong to a document (ПУ-1 to СТАЖ), not to
// the headers before them.
inline bool isDocumentRecord(Record record) { return record >= Record::Pu1; }

// The tag written as field 1 of the record's lines.
std::string_view tag(Record record);

// The record kind of a tag (exact, upper case); nothing for an unknown tag.
std::optional<Record> recordOfTag(std::string_view tag);

// The records that a record may directly follow; empty for the header,
// which must be line 1.
std::span<const Record> allowedPredecessors(Record record);

// The letter that names the record's class in the check report: "А" ПУ-1,
// "С" ПУ-2, "Д" ДВИЖ, "И" ПУ-3, "Н" НЧСЛ, "Р" СТАЖ, "П" ПАЧК, "Т" ТИПД,
// a blank for the header.
char recordLetter(Record record);

// The format version of a file: field 2 of its header line.
enum class Version : std::uint8_t { V1_0, V1_1, V1_2, V1_3 };
inline constexpr Version kWrittenVersion = Version::V1_3;

std::string_view versionText(Version version);
std::optional<Version> versionOf(std::string_view text);

// The number of fields of a record in a version, the tag included.
int fieldCount(Record record, Version version);

enum class FieldMark : std::uint8_t {
    None,
    ZeroIsEmpty,  // "0" also reads as empty
    Optional,     // "0" reads as empty, and a field with no text is no fault
};

// The mark of field n (from 1) of a record in a version; None outside the
// record's fields.
FieldMark fieldMark(Record record, Version version, int field);

// The names under which fields are reported, by field number: 28 for ПУ-1,
// 10 for ПУ-2 and ДВИЖ, 20 for ПУ-3, 5 for НЧСЛ, 7 for СТАЖ, 8 for ПАЧК (in
// the layout of "1.1" to "1.3"; a "1.0" field goes by its position) and 6
// for ТИПД; the header has none. Spelling as the reports have always shown it.
std::span<const std::string_view> fieldNames(Record record);

// The name of field n (from 1), or the empty text outside the list.
std::string_view fieldName(Record record, int field);

// The form of a pack's documents, as ТИПД field 2 names it: the tag of the
// documents' first lines.
inline std::optional<Record> formOfCode(std::string_view formCode) {
    const auto record = recordOfTag(formCode);
    if (record == Record::Pu1 || record == Record::Pu2 || record == Record::Pu3) return record;
    return std::nullopt;
}

// The name of a pack's file: the pack number with five digits and leading
// zeros, ".txt", or ".ver" for a file without personal numbers.
std::string packFileName(int packNumber, bool withoutPersonalNumbers);
// The same for a pack number as text, given "0" in front up to five
// characters (an archived pack's number as stored).
std::string packFileName(std::string_view packNumber, bool withoutPersonalNumbers);

}  // namespace packfile
