/*
 * Holds the tables that say where each field of a pack's document and row records comes from, and
 * builds the lines that open a pack file and a pack. The writer fills fields 2 onward of a record
 * from fieldSources, reading each FieldSource's From to take a column's text, its first character,
 * a blank, the payer's registration number or a value it computes later. formTypes and typeIndex
 * turn a document's type letter into the index of its type counter. fileHeaderLine, packLine and
 * docTypeLine put their lines together through packfile's startLine, appendField and closeUnit, so
 * tags and separators stay the pack file's own.
 */
#include "pack_layout.h"

#include "codec/cp1251.h"
#include "pack_file/pack_text.h"
#include "tables/columns.h"

namespace ambrel::pack_writer {

namespace col = tables::col;

using namespace codec::literals;
using packfile::Record;

namespace {

// The order of each array is the order of the form's type counters, and typeIndex returns the
// position: "И" is 1 for ПУ-1 but 0 for ПУ-2 and ПУ-3.
constexpr std::string_view kPu1Types[] = {"Р"_w, "И"_w, "В"_w};
constexpr std::string_view kPu2Types[] = {"И"_w, "К"_w, "О"_w, "Р"_w};
constexpr std::string_view kPu3Types[] = {"И"_w, "К"_w, "О"_w, "П"_w};

// Only Column and Initial read a column; the other sources carry an empty column name.
constexpr FieldSource column(tables::Column name) { return {From::Column, name}; }
constexpr FieldSource initial(tables::Column name) { return {From::Initial, name}; }
constexpr FieldSource kBlank{From::Blank, {}};
constexpr FieldSource kRegNom{From::RegNom, {}};
constexpr FieldSource kComputed{From::Computed, {}};

// Entry i is field i + 2: field 2 comes from CTIPF, and field 3 is the payer's registration number
// rather than a column of the document.
constexpr FieldSource kPu1[] = {
    column(col::CTIPF),    kRegNom,               column(col::CFZL),    column(col::CIZL),    column(col::COZL),
    column(col::CPZL),     column(col::CGRZL),    column(col::DRZL),    column(col::CMRPUN),  column(col::CMRRAY),
    column(col::CMROBL),   column(col::CMRSTRAN), column(col::CPASSER), column(col::NPASNOM), column(col::DPASDVYD),
    column(col::CPASNVYD), column(col::CPASLNOM), column(col::NPINDEX), column(col::CPADRES), column(col::CRTEL),
    column(col::CDTEL),    column(col::DDOC),     column(col::CSSSNZL), column(col::CSSSFZL), column(col::CSSSIZL),
    column(col::CSSSOZL),  column(col::DSSSRZL),
};

// The period dates of a ПУ-2 and a ПУ-3 are not written: the quarters and
// the year say it in this format version.
constexpr FieldSource kPu2[] = {
    column(col::CTIPF),  kRegNom,          kBlank, kBlank, kComputed, column(col::CTELNAN), column(col::DDOC),
    column(col::PERIOD), column(col::GOD),
};

// The dismissal's contract kind is not written.
constexpr FieldSource kMovement[] = {
    column(col::CFZL),  initial(col::CIZL), initial(col::COZL), column(col::CNZL), column(col::DPRI),
    column(col::NKVDP), column(col::DUVOL), kBlank,             column(col::NKPU),
};

// Fields 11 and 12 are blanks; the five Computed entries are fields 13 to 17, the three sums from
// kPu3FirstSumField and then the accrual and service row counts, which the planner fills in for
// each document.
constexpr FieldSource kPu3[] = {
    column(col::CTIPF),  kRegNom,             column(col::CNZL),    column(col::CFZL),  initial(col::CIZL),
    initial(col::COZL),  column(col::CKKZL),  column(col::CNDOG),   column(col::DDOG),  kBlank,
    kBlank,              kComputed,           kComputed,            kComputed,          kComputed,
    kComputed,           column(col::DDOC),   column(col::PERIOD),  column(col::GOD),
};

// Row records have no type or registration number field, but their entries also start at field 2.
constexpr FieldSource kAccrual[] = {column(col::MONTH), column(col::VYPLAT), column(col::BOLNICH),
                                    column(col::STVZNOS)};

constexpr FieldSource kSeniority[] = {
    column(col::DNPRAB), column(col::DNKRAB), column(col::KOKPD),
    column(col::KVD),    column(col::POKAZ),  column(col::RDN),
};

}  // namespace

// The switch covers every Form; the last return only serves a value outside the enum, which gets
// the ПУ-1 record.
Record documentRecord(Form form) {
    switch (form) {
        case Form::PU1: return Record::Pu1;
        case Form::PU2: return Record::Pu2;
        case Form::PU3: return Record::Pu3;
    }
    return Record::Pu1;
}

// A value outside the enum gets an empty span, so typeIndex then returns -1 for any text.
std::span<const std::string_view> formTypes(Form form) {
    switch (form) {
        case Form::PU1: return kPu1Types;
        case Form::PU2: return kPu2Types;
        case Form::PU3: return kPu3Types;
    }
    return {};
}

// Compares bytes exactly, so the type must be Windows-1251 like the literals: "П" gives 3 for ПУ-3
// and -1 for ПУ-1.
int typeIndex(Form form, std::string_view type) {
    const auto types = formTypes(form);
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i] == type) return static_cast<int>(i);
    return -1;
}

// Any other record, the header, pack and document type records among them, gets an empty span:
// their lines are built by the functions below.
std::span<const FieldSource> fieldSources(Record record) {
    switch (record) {
        case Record::Pu1: return kPu1;
        case Record::Pu2: return kPu2;
        case Record::Movement: return kMovement;
        case Record::Pu3: return kPu3;
        case Record::Accrual: return kAccrual;
        case Record::Seniority: return kSeniority;
        default: return {};
    }
}

std::string fileHeaderLine() {
    // The header line is started with false, so it opens no unit, unlike the pack line.
    std::string line = packfile::startLine(packfile::tag(Record::Header), false);
    packfile::appendField(line, packfile::versionText(packfile::kWrittenVersion));
    return line;
}

std::string packLine(const Payer& payer, std::string_view packNumber) {
    constexpr int kDocTypesInPack = 1;  // a pack always holds one form
    // Started with true, so the pack line opens a unit. The fields follow in order: УНН,
    // registration number, name, the pack number text as given, two empty fields.
    std::string line = packfile::startLine(packfile::tag(Record::Pack), true);
    for (const std::string_view value : {std::string_view(payer.unn), std::string_view(payer.regNom),
                                         std::string_view(payer.name), packNumber, std::string_view(),
                                         std::string_view()})
        packfile::appendField(line, value);
    // The last field is the count of document types, always 1 because each pack holds one form.
    packfile::appendField(line, std::to_string(kDocTypesInPack));
    return line;
}

std::string docTypeLine(Form form, int documents, const std::array<std::int64_t, 3>& sums) {
    std::string line = packfile::startLine(packfile::tag(Record::DocType), false);
    packfile::appendField(line, packfile::tag(documentRecord(form)));
    packfile::appendField(line, std::to_string(documents));
    // Three sum fields follow the count: for ПУ-3 they hold full digits even for zero, so sums
    // {1200, 0, 84} give 1200, 0 and 84; for ПУ-1 and ПУ-2 they are empty whatever the sums hold.
    for (const std::int64_t sum : sums) packfile::appendField(line, form == Form::PU3 ? std::to_string(sum) : "");
    packfile::closeUnit(line);
    return line;
}

}  // namespace ambrel::pack_writer
