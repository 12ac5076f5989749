// Where each field of a written pack comes from: the table column of every
// field of the document and row lines, the form types in the order the
// packs take them, and the lines that open a pack. The record layouts
// themselves (tags, separators, blanks, brackets) are the pack file's own.
// Every text is Windows-1251.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pack_file/pack_format.h"

namespace ambrel::pack_writer {

// The form of a pack's documents; its value is the form digit.
enum class Form { PU1 = 1, PU2 = 2, PU3 = 3 };
inline constexpr std::array<Form, 3> kForms = {Form::PU1, Form::PU2, Form::PU3};

inline int formDigit(Form form) { return static_cast<int>(form); }
packfile::Record documentRecord(Form form);

// The form's type letters in the order of its type counters: ПУ-1 Р, И, В;
// ПУ-2 И, К, О, Р; ПУ-3 И, К, О, П. ПУ-1 and ПУ-3 packs take their
// documents type by type in this order.
std::span<const std::string_view> formTypes(Form form);
// The place of a type letter among the form's types; -1 for another text.
int typeIndex(Form form, std::string_view type);

enum class From {
    Column,    // the column's text as the table gives it
    Initial,   // the first character of the column's text
    Blank,     // always one blank
    RegNom,    // the payer's registration number
    Computed,  // a count or sum, known once the document is laid out
};

struct FieldSource {
    From from = From::Blank;
    std::string_view column;
};

// The sources of fields 2 onwards of a document or row record (ПУ-1, ПУ-2,
// ДВИЖ, ПУ-3, НЧСЛ, СТАЖ); entry i is field i + 2.
std::span<const FieldSource> fieldSources(packfile::Record record);

// Place of field n (from 2) in a fields list that starts with field 2.
constexpr std::size_t fieldSlot(int n) { return static_cast<std::size_t>(n - 2); }

// The counts and sums of a ПУ-2 and a ПУ-3 line.
inline constexpr int kPu2RowCountField = 6;
inline constexpr int kPu3FirstSumField = 13;     // 13 payments, 14 benefits, 15 contributions
inline constexpr int kPu3AccrualCountField = 16;
inline constexpr int kPu3ServiceCountField = 17;

// The payer's particulars that a pack carries.
struct Payer {
    std::string unn, regNom, name;  // NKODUNN, NKPL, CNPL as stored
};

// "ЗГЛВ=1.3=": the file header.
std::string fileHeaderLine();
// "<ПАЧК=" УНН, registration number, name, pack number, two blanks and the
// one document type of the pack.
std::string packLine(const Payer& payer, std::string_view packNumber);
// The document type line closing the pack header: the form, the document
// count and, for ПУ-3, the pack's sums in plain digits ("0" when zero);
// blanks for the other forms.
std::string docTypeLine(Form form, int documents, const std::array<std::int64_t, 3>& sums);

}  // namespace ambrel::pack_writer
