/*
 * Holds the three cards' field tables and the quarter list as constant arrays and hands them out
 * as spans over static storage, so callers may keep the spans for the program's whole run.
 */
#include "card_fields.h"

#include <array>

namespace ambrel::cards {
namespace {

namespace col = tables::col;

using enum ControlKind;

// In every table k equals the entry's position. Each character of "РИВ" is the value of one
// button, so there are three buttons. The passport number takes at most 20 characters and the
// index 6. Help topic 1002 serves three name fields and 1023 serves three others.
constexpr std::array<CardField, 26> kPu1 = {{
    {0, "abcTyp", col::CTIPF, TypeGroup, 1001, "РИВ"},
    {1, "abcF", col::CFZL, Edit, 1002},
    {2, "abcI", col::CIZL, Edit, 1002},
    {3, "abcO", col::COZL, Edit, 1002},
    {4, "abcPOL", col::CPZL, List, 1005},
    {5, "abcGR", col::CGRZL, List, 1006},
    {6, "abcDR", col::DRZL, Date, 1007},
    {7, "abcGOR", col::CMRPUN, Edit, 1008},
    {8, "abcRAY", col::CMRRAY, Edit, 1009},
    {9, "abcOBL", col::CMROBL, Edit, 1010},
    {10, "abcSTRANA", col::CMRSTRAN, Edit, 1011},
    {11, "abcSER", col::CPASSER, Edit, 1012},
    {12, "abcNOM", col::NPASNOM, Edit, 1013, "", false, 20},
    {13, "abcPDV", col::DPASDVYD, Date, 1014},
    {14, "abcPKV", col::CPASNVYD, Edit, 1015},
    {15, "abcLNOM", col::CPASLNOM, Edit, 1016},
    {16, "abcIND", col::NPINDEX, Edit, 1017, "", false, 6},
    {17, "abcADR", col::CPADRES, Edit, 1018},
    {18, "abcTR", col::CRTEL, Edit, 1020},
    {19, "abcTD", col::CDTEL, Edit, 1019},
    {20, "abcDDOC", col::DDOC, Date, 1021, "", true},
    {21, "abcSSN", col::CSSSNZL, Person, 1022},
    {22, "abcSSF", col::CSSSFZL, Edit, 1023},
    {23, "abcSSI", col::CSSSIZL, Edit, 1023},
    {24, "abcSSO", col::CSSSOZL, Edit, 1023},
    {25, "abcSSDR", col::DSSSRZL, Date, 1026},
}};

// The two period dates have help 0, that is, no topic. The period combo box keeps its text as
// typed.
constexpr std::array<CardField, 7> kPu2 = {{
    {0, "abcTyp", col::CTIPF, TypeGroup, 2001, "РИКО"},
    {1, "abcDNP", col::DNPER, Date, 0},
    {2, "abcDKP", col::DKPER, Date, 0},
    {3, "abcTEL", col::CTELNAN, Edit, 2004},
    {4, "abcDDOC", col::DDOC, Date, 2005},
    {5, "DBComboBoxPeriod", col::PERIOD, Period, 2002, "", true},
    {6, "DBEditGOD", col::GOD, Edit, 2003},
}};

// Most control names here are the bare column names, without the "abc" prefix the ПУ-1 card uses.
constexpr std::array<CardField, 13> kPu3 = {{
    {0, "TYP", col::CTIPF, TypeGroup, 3001, "ИКОП"},
    {1, "CNZL", col::CNZL, Person, 3002},
    {2, "CFZL", col::CFZL, Edit, 3003},
    {3, "CIZL", col::CIZL, Edit, 3003},
    {4, "COZL", col::COZL, Edit, 3003},
    {5, "KKZL", col::CKKZL, List, 3006},
    {6, "NDOG", col::CNDOG, Edit, 3007},
    {7, "DDOG", col::DDOG, Date, 3008},
    {8, "NPER", col::DNPER, Date, 0},
    {9, "KPER", col::DKPER, Date, 0},
    {10, "DDOC", col::DDOC, Date, 3011},
    {11, "DBComboBoxPeriod", col::PERIOD, Period, 3009, "", true},
    {12, "DBEditGOD", col::GOD, Edit, 3010},
}};

// Each item's code comes before its first blank, so "234 - II, III, IV Кварталы" is kept as 234.
constexpr std::array<const char*, 10> kQuarters = {
    "1 - I Квартал",    "2 - II Квартал",          "3 - III Квартал",          "4 - IV Квартал",
    "12 - I Полугодие", "34 - II Полугодие",       "1234 - Год",               "23 - II, III Кварталы",
    "123 - I, II, III Кварталы", "234 - II, III, IV Кварталы",
};

}  // namespace

// The counts are fixed by the array types. An extra entry fails to compile, and a count larger
// than the entries leaves value-initialized fields at the end, with a null control name.
std::span<const CardField> pu1Fields() { return kPu1; }
std::span<const CardField> pu2Fields() { return kPu2; }
std::span<const CardField> pu3Fields() { return kPu3; }
std::span<const char* const> quarterList() { return kQuarters; }

}  // namespace ambrel::cards
