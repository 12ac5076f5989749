/*
 * Gives today's date from the first of three sources: a date fixed by setToday, a date held by a
 * live HeldToday, or the local clock. Each kept date lives in a function-local static. A HeldToday
 * saves the held date it replaces and restores it, so nested holders unwind in reverse order.
 */
#include "clock.h"

#include <ctime>

namespace nortak {

namespace {

std::optional<std::chrono::sys_days>& fixedToday() {
    static std::optional<std::chrono::sys_days> date;
    return date;
}

std::optional<std::chrono::sys_days>& heldToday() {
    static std::optional<std::chrono::sys_days> date;
    return date;
}

std::chrono::sys_days localToday() {
    using namespace std::chrono;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return sys_days{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                    day{static_cast<unsigned>(local.tm_mday)}};
}

}  // namespace

std::chrono::sys_days today() {
    if (const auto& fixed = fixedToday()) return *fixed;
    if (const auto& held = heldToday()) return *held;
    return localToday();
}

// The date is taken through today(), so a date fixed by a test is what gets held.
HeldToday::HeldToday() : before_(heldToday()) { heldToday() = today(); }

HeldToday::~HeldToday() { heldToday() = before_; }

void setToday(std::optional<std::chrono::sys_days> fixed) { fixedToday() = fixed; }

}  // namespace nortak
