/*
 * Tells, for each document grid, which columns offer a drop-down of fixed entries and which an
 * ellipsis button, and finds the aid of one column. list pairs a column with its entries and a row
 * count; button pairs it with an Ellipsis kind and no entries. columnAids keeps one static array
 * per view, built on its first call. columnAid searches that array by column name and returns a
 * pointer into it, which stays valid for the life of the program.
 */
#include "column_aids.h"

#include <array>

#include "codec/cp1251.h"
#include "input_rules/type_lists.h"
#include "tables/columns.h"

namespace ambrel::pick_lists {

namespace col = tables::col;
namespace {

using namespace codec::literals;
using input_rules::Form;
using input_rules::typeList;
using tables::View;

constexpr std::array<std::string_view, 2> kSex = {"М - Мужской "_w, "Ж - Женский "_w};
constexpr std::array<std::string_view, 2> kCitizen = {"0 - Не гражданин РБ "_w, "1 - Гражданин РБ "_w};
// Ten period entries, single quarters and their combinations, shared by the period columns of the
// ПУ-2 and ПУ-3 grids.
constexpr std::array<std::string_view, 10> kQuarters = {
    "1 - I Квартал"_w,    "2 - II Квартал"_w,           "3 - III Квартал"_w,           "4 - IV Квартал"_w,
    "12 - I Полугодие"_w, "34 - II Полугодие"_w,        "1234 - Год"_w,                "23 - II, III Кварталы"_w,
    "123 - I, II, III Кварталы"_w, "234 - II, III, IV Кварталы"_w,
};
constexpr std::array<std::string_view, 3> kContractAtHiring = {
    "01 - Трудовой договор "_w, "02 - Членство (участие) "_w, "03 - Гражданско-правовой договор "_w};
// Dismissal ends an employment or a membership only.
constexpr std::array<std::string_view, 2> kContractAtDismissal = {"01 - Трудовой договор "_w,
                                                                  "02 - Членство (участие) "_w};
constexpr std::array<std::string_view, 3> kDismissalReason = {
    "1 - Смерть застрахованного лица "_w, "2 - Выход на пенсию "_w, "  - Остальные случаи увольнения "_w};
// Nine entries; the ПУ-3 grid passes 9 rows for this list, so its drop-down is sized to all of
// them rather than to kDropDownRows.
constexpr std::array<std::string_view, 9> kCategory = {
    "01 - Работа по трудовому договору "_w,
    "02 - Работа на основе членства (участия) в юридических лицах "_w,
    "03 - Работа по гражданско-правовому договору с юридическим лицом "_w,
    "04 - Безработные, выполняющие общественные работы "_w,
    "05 - Осужденные к лишению свободы"_w,
    "06 - Не работающие по найму, получающие премии или иные выплаты "_w,
    "10 - Индивидуальный предприниматель "_w,
    "11 - Работа по гражданско-правовому договору с физическим лицом "_w,
    "12 - Творческий работник "_w,
};

// ColumnAid keeps a span, not a copy, so the entries must outlive it; the arrays above are static.
ColumnAid list(tables::Column column, std::span<const std::string_view> entries, int rows = kDropDownRows) {
    return {column, entries, Ellipsis::None, rows};
}
// A button carries no entries, and its row count is left at ColumnAid's default.
ColumnAid button(tables::Column column, Ellipsis ellipsis) { return {column, {}, ellipsis}; }

}  // namespace

std::span<const ColumnAid> columnAids(View grid) {
    // Static locals are built once, on the first call for any view, and typeList is then called
    // once per form.
    static const std::array pu1 = {
        list(col::CTIPF, typeList(Form::PU1)),         list(col::CPZL, kSex),
        list(col::CGRZL, kCitizen),                    button(col::CSSSNZL, Ellipsis::Person),
        button(col::CSSSFZL, Ellipsis::Person),        button(col::CSSSIZL, Ellipsis::Person),
        button(col::CSSSOZL, Ellipsis::Person),
    };
    static const std::array pu2 = {list(col::CTIPF, typeList(Form::PU2)), list(col::PERIOD, kQuarters)};
    // The movement grid gets the contract lists for hiring and dismissal, the dismissal reasons
    // and four Person buttons.
    static const std::array dvig = {
        list(col::NKVDP, kContractAtHiring), list(col::NKVDU, kContractAtDismissal),
        list(col::NKPU, kDismissalReason),   button(col::CNZL, Ellipsis::Person),
        button(col::CFZL, Ellipsis::Person), button(col::CIZL, Ellipsis::Person),
        button(col::COZL, Ellipsis::Person),
    };
    static const std::array pu3 = {
        list(col::CTIPF, typeList(Form::PU3)), list(col::CKKZL, kCategory, 9),     list(col::PERIOD, kQuarters),
        button(col::CNZL, Ellipsis::Person),   button(col::CFZL, Ellipsis::Person), button(col::CIZL, Ellipsis::Person),
        button(col::COZL, Ellipsis::Person),
    };
    // The only aid in this grid is the Activity button.
    static const std::array staj = {button(col::KVD, Ellipsis::Activity)};
    switch (grid) {
        case View::PU1: return pu1;
        case View::PU2: return pu2;
        case View::Dvig: return dvig;
        case View::PU3: return pu3;
        case View::Staj: return staj;
        // The Vznosy grid has no aids, so an empty span is returned.
        case View::Vznosy: return {};
    }
    // Reached only for a View value outside the listed cases, which also gets no aids.
    return {};
}

// Returns the first aid whose column matches, or nullptr when the grid has none, which the caller
// must check.
const ColumnAid* columnAid(View grid, std::string_view column) {
    for (const ColumnAid& aid : columnAids(grid))
        if (aid.column == column) return &aid;
    return nullptr;
}

}  // namespace ambrel::pick_lists
