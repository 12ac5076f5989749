// The activity codes of a service row and the unit that each one counts in.
#pragma once

#include <span>
#include <string_view>

#include "codec/cp1251.h"

namespace nortak {

// The unit of a kind's two additional figures; None: the figures stay empty.
enum class ActivityUnit { None, Norm, Days, Hours };  // -, "НЗ", "ДН", "НЧ"

struct ActivityKind {
    std::string_view code;
    ActivityUnit unit;
};

// All 53 kinds, in the order of the official list.
std::span<const ActivityKind> activityKinds();

// The kind of a code compared as a whole text, letter case included;
// nothing for any other text.
const ActivityKind* findActivityKind(std::string_view code);

// "Х" (Cyrillic) or "X" (Latin): a row that cancels service reported before.
bool isCancellingMark(std::string_view code);

namespace activity {
using namespace codec::literals;
inline constexpr std::string_view kContract = "ДОГОВОР"_w;
inline constexpr std::string_view kUnemployed = "БЕЗРАБОТН"_w;
inline constexpr std::string_view kConvict = "УИК93"_w;
inline constexpr std::string_view kCollectiveFarm = "КОЛХОЗ"_w;
inline constexpr std::string_view kCollectiveFarmActual = "КОЛХОЗФАКТ"_w;
inline constexpr std::string_view kTextile = "ТЕКСТИЛЬ"_w;
inline constexpr std::string_view kSpecialList1 = "СП1"_w;
inline constexpr std::string_view kSpecialList2 = "СП2"_w;
}  // namespace activity

}  // namespace nortak
