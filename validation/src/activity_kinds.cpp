/*
 * Holds the fixed table of activity codes for service rows, each paired with the unit of its
 * additional figures. It offers the whole table, lookup by exact code, and the test for the
 * cancelling mark.
 */
#include "activity_kinds.h"

#include <algorithm>
#include <array>

namespace nortak {

using namespace codec::literals;

namespace {

using enum ActivityUnit;

// The bound is 53. If fewer initialisers were given, the remaining entries would be
// value-initialised, with an empty code and unit None, and findActivityKind would then match an
// empty code.
constexpr std::array<ActivityKind, 53> kKinds = {{
    {"СП1"_w, Norm},          {"СП2"_w, Norm},         {"ТЕКСТИЛЬ"_w, Norm},    {"ТРАКТОРЖЕН"_w, Norm},
    {"ТРАКТОРМУЖ"_w, Norm},   {"ОПЕРАТОР"_w, Norm},    {"ВОДИТЕЛЬ"_w, Norm},    {"ПОЛЕФАКТ"_w, Days},
    {"ПОЛЕ"_w, None},         {"СЕЛЬХОЗ"_w, Norm},     {"ПОДЗЕМРАБ"_w, Norm},   {"ВЕДПРОФ"_w, Norm},
    {"ЛЕТИСПЫТ"_w, None},     {"ЛЕТСОСТАВ"_w, None},   {"ИСПЫТОПЫТ"_w, None},   {"ИТС"_w, Hours},
    {"ИТС50"_w, Hours},       {"ИТС120"_w, Hours},     {"ИЛСНОРМА"_w, None},    {"ИЛСБЕЗОСОБ"_w, Hours},
    {"ТРУДУВ"_w, None},       {"САМОЛЕТ"_w, Hours},    {"СПЕЦАВИАЦ"_w, Hours},  {"АВСПАСАТ"_w, None},
    {"СПОРТ"_w, None},        {"СПОРТПЛАН"_w, None},   {"ВЫСШПИЛОТ"_w, None},   {"НОРМАПР"_w, None},
    {"ПАРАШЮТ"_w, None},      {"РЕАКТИВН"_w, None},    {"УВД"_w, Norm},         {"ТЕХСОСТАВ"_w, Norm},
    {"БОРТПРОВ"_w, Norm},     {"МЕДРАБ"_w, Norm},      {"ПЕДРАБ"_w, Norm},      {"АРТИСТ20"_w, Norm},
    {"АРТИСТ25"_w, Norm},     {"АРТИСТ30"_w, Norm},    {"ПРОФСПОРТ"_w, Norm},   {"НАЦСБОРН"_w, None},
    {"АППАРАТ"_w, None},      {"ЧАЭС"_w, None},        {"КОЛХОЗФАКТ"_w, Days},  {"КОЛХОЗ"_w, None},
    {"СЕЗОНФАКТ"_w, Days},    {"СЕЗОН"_w, None},       {"ВОЛЬНОНАЕМ"_w, None},  {"ЛЕПРО"_w, None},
    {"ДОГОВОР"_w, None},      {"ДЕТИ"_w, None},        {"ВРЕМНЕТРУД"_w, None},  {"БЕЗРАБОТН"_w, Days},
    {"УИК93"_w, Days},
}};

}  // namespace

std::span<const ActivityKind> activityKinds() { return kKinds; }

const ActivityKind* findActivityKind(std::string_view code) {
    // A linear search that compares each code byte for byte against the whole text. The first
    // equal entry is returned.
    const auto it = std::ranges::find(kKinds, code, &ActivityKind::code);
    return it == kKinds.end() ? nullptr : &*it;
}

// Only the one-character text matches, so "XX" or "х" is not a mark.
bool isCancellingMark(std::string_view code) { return code == "Х"_w || code == "X"; }

}  // namespace nortak
