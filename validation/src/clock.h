// Today's date for every rule that compares with it. Tests fix the date so
// that cases around today hold on any day of the year.
#pragma once

#include <chrono>
#include <optional>

namespace nortak {

// Today's date on this machine (local time), or the date a test has fixed.
// Read at each call, unless a HeldToday holds it.
std::chrono::sys_days today();

// Fixes today's date; std::nullopt gives the machine's clock back.
void setToday(std::optional<std::chrono::sys_days> fixed);

// Holds today's date for the life of the object, so that a whole-file check
// reads the clock once and not at every date it compares.
class HeldToday {
public:
    HeldToday();
    ~HeldToday();
    HeldToday(const HeldToday&) = delete;
    HeldToday& operator=(const HeldToday&) = delete;

private:
    std::optional<std::chrono::sys_days> before_;
};

// Fixes today's date for the life of the object (tests).
class FixedToday {
public:
    explicit FixedToday(std::chrono::sys_days date) { setToday(date); }
    ~FixedToday() { setToday(std::nullopt); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

}  // namespace nortak
