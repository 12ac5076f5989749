/*
 * Holds the fixed pick lists as Windows-1251 literals and maps typed text to an index in them.
 * typePickFor checks every entry, so when the text occurs in several entries the last one wins.
 * TypePicks::entry turns the remembered index back into text, and an index outside the list gives
 * an empty view.
 */
#include "type_lists.h"

#include "codec/cp1251.h"

namespace ambrel::input_rules {
namespace {

using namespace codec::literals;

constexpr std::array<std::string_view, 3> kPu1 = {"Р - Регистрация "_w, "И - Изменение "_w, "В - Восстановление "_w};
constexpr std::array<std::string_view, 3> kPu2 = {"И - Исходная "_w, "К - Корректирующая "_w, "О - Отменяющая "_w};
constexpr std::array<std::string_view, 4> kPu3 = {"И - Исходная "_w, "К - Корректирующая "_w, "О - Отменяющая "_w,
                                                  "П - Назначение пенсии "_w};

}  // namespace

std::span<const std::string_view> typeList(Form form) {
    switch (form) {
        case Form::PU1: return kPu1;
        case Form::PU2: return kPu2;
        case Form::PU3: return kPu3;
    }
    // Reached only for a value outside the enum, and gives an empty list.
    return {};
}

int typePickFor(Form form, std::string_view typed, int previous) {
    const auto entries = typeList(form);
    int pick = previous;
    if (typed.empty()) return pick;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].find(typed) != std::string_view::npos) pick = int(i);
    return pick;
}

std::string_view TypePicks::entry(Form form) const {
    const auto entries = typeList(form);
    const int i = (*this)[form];
    return i >= 0 && i < int(entries.size()) ? entries[std::size_t(i)] : std::string_view();
}

}  // namespace ambrel::input_rules
