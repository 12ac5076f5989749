// The statistics of written packs: one 31-character line per pack (the
// form digit, then the document count, the four type counters and the row
// count of the pack's last document, each five digits with leading zeros),
// and the counts that the statistics window shows for one pack or for all.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pack_plan.h"

namespace ambrel::pack_writer {

std::string statisticsLine(const PlannedPack& pack);

// The nineteen counts of the statistics window.
struct PackTotals {
    std::array<int, 4> pu1{};  // Всего, Регистрация, Изменение, Восстановление
    std::array<int, 5> pu2{};  // Всего, Регистрация, Исходные, Корректирующие, Отменяющие
    std::array<int, 5> rows{}; // movement rows on the same lines as pu2
    std::array<int, 5> pu3{};  // Всего, Исходные, Корректирующие, Отменяющие, Назначение пенсии
};

// The counts of line `index` of the list, or of every line for -1. A ПУ-2
// pack's rows count on "Всего" and on the line of its document's type.
PackTotals addUpStatistics(const std::vector<std::string>& lines, int index);

}  // namespace ambrel::pack_writer
