#include "card_fields.h"

#include <array>

namespace ambrel::cards {
namespace {

using enum ControlKind;

constexpr std::array<CardField, 26> kPu1 = {{
    {0, "abcTyp", "CTIPF", TypeGroup, 1001, "РИВ"},
    {1, "abcF", "CFZL", Edit, 1002},
    {2, "abcI", "CIZL", Edit, 1002},
    {3, "abcO", "COZL", Edit, 1002},
    {4, "abcPOL", "CPZL", List, 1005},
    {5, "abcGR", "CGRZL", List, 1006},
    {6, "abcDR", "DRZL", Date, 1007},
    {7, "abcGOR", "CMRPUN", Edit, 1008},
    {8, "abcRAY", "CMRRAY", Edit, 1009},
    {9, "abcOBL", "CMROBL", Edit, 1010},
    {10, "abcSTRANA", "CMRSTRAN", Edit, 1011},
    {11, "abcSER", "CPASSER", Edit, 1012},
    {12, "abcNOM", "NPASNOM", Edit, 1013, "", false, 20},
    {13, "abcPDV", "DPASDVYD", Date, 1014},
    {14, "abcPKV", "CPASNVYD", Edit, 1015},
    {15, "abcLNOM", "CPASLNOM", Edit, 1016},
    {16, "abcIND", "NPINDEX", Edit, 1017, "", false, 6},
    {17, "abcADR", "CPADRES", Edit, 1018},
    {18, "abcTR", "CRTEL", Edit, 1020},
    {19, "abcTD", "CDTEL", Edit, 1019},
    {20, "abcDDOC", "DDOC", Date, 1021, "", true},
    {21, "abcSSN", "CSSSNZL", Person, 1022},
    {22, "abcSSF", "CSSSFZL", Edit, 1023},
    {23, "abcSSI", "CSSSIZL", Edit, 1023},
    {24, "abcSSO", "CSSSOZL", Edit, 1023},
    {25, "abcSSDR", "DSSSRZL", Date, 1026},
}};

constexpr std::array<CardField, 7> kPu2 = {{
    {0, "abcTyp", "CTIPF", TypeGroup, 2001, "РИКО"},
    {1, "abcDNP", "DNPER", Date, 0},
    {2, "abcDKP", "DKPER", Date, 0},
    {3, "abcTEL", "CTELNAN", Edit, 2004},
    {4, "abcDDOC", "DDOC", Date, 2005},
    {5, "DBComboBoxPeriod", "PERIOD", Period, 2002, "", true},
    {6, "DBEditGOD", "GOD", Edit, 2003},
}};

constexpr std::array<CardField, 13> kPu3 = {{
    {0, "TYP", "CTIPF", TypeGroup, 3001, "ИКОП"},
    {1, "CNZL", "CNZL", Person, 3002},
    {2, "CFZL", "CFZL", Edit, 3003},
    {3, "CIZL", "CIZL", Edit, 3003},
    {4, "COZL", "COZL", Edit, 3003},
    {5, "KKZL", "CKKZL", List, 3006},
    {6, "NDOG", "CNDOG", Edit, 3007},
    {7, "DDOG", "DDOG", Date, 3008},
    {8, "NPER", "DNPER", Date, 0},
    {9, "KPER", "DKPER", Date, 0},
    {10, "DDOC", "DDOC", Date, 3011},
    {11, "DBComboBoxPeriod", "PERIOD", Period, 3009, "", true},
    {12, "DBEditGOD", "GOD", Edit, 3010},
}};

constexpr std::array<const char*, 10> kQuarters = {
    "1 - I Квартал",    "2 - II Квартал",          "3 - III Квартал",          "4 - IV Квартал",
    "12 - I Полугодие", "34 - II Полугодие",       "1234 - Год",               "23 - II, III Кварталы",
    "123 - I, II, III Кварталы", "234 - II, III, IV Кварталы",
};

}  // namespace

std::span<const CardField> pu1Fields() { return kPu1; }
std::span<const CardField> pu2Fields() { return kPu2; }
std::span<const CardField> pu3Fields() { return kPu3; }
std::span<const char* const> quarterList() { return kQuarters; }

}  // namespace ambrel::cards
