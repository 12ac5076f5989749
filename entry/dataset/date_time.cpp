#include "date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "plain_text.h"

namespace ambrel::dataset {
namespace {

namespace chr = std::chrono;
constexpr std::int64_t kMsPerDay = 86'400'000;

int toInt(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::optional<Date> makeDate(int year, int month, int day) {
    if (year < 1 || year > 9999) return std::nullopt;
    const chr::year_month_day ymd{chr::year(year), chr::month(static_cast<unsigned>(month)),
                                  chr::day(static_cast<unsigned>(day))};
    if (month < 1 || day < 1 || !ymd.ok()) return std::nullopt;
    return Date{static_cast<std::int32_t>(chr::sys_days(ymd).time_since_epoch().count())};
}

CivilDate civil(Date date) {
    const chr::year_month_day ymd{chr::sys_days(chr::days(date.days))};
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

Date DateTime::date() const { return Date{static_cast<std::int32_t>(floorDiv(ms, kMsPerDay))}; }

DateTime atMidnight(Date date) { return DateTime{std::int64_t(date.days) * kMsPerDay}; }

DateTime makeDateTime(Date date, int hour, int minute, int second, int ms) {
    return DateTime{atMidnight(date).ms + ((hour * 60 + minute) * 60 + second) * 1000LL + ms};
}

DateTime now() {
    const auto point = chr::system_clock::now();
    const std::time_t t = chr::system_clock::to_time_t(point);
    std::tm local{};
    localtime_r(&t, &local);
    const int ms = int(chr::duration_cast<chr::milliseconds>(point.time_since_epoch()).count() % 1000);
    const auto day = makeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return makeDateTime(day.value_or(Date{}), local.tm_hour, local.tm_min, local.tm_sec, ms);
}

Date today() { return now().date(); }

std::optional<Date> parseDateText(std::string_view text) {
    text = trimBlanks(text);
    const auto slash1 = text.find('/');
    if (slash1 == std::string_view::npos) return std::nullopt;
    const auto dayPart = text.substr(0, slash1);
    auto rest = text.substr(slash1 + 1);
    const auto slash2 = rest.find('/');
    const auto monthPart = rest.substr(0, slash2);
    int year = civil(today()).year;
    if (slash2 != std::string_view::npos) {
        const auto yearPart = rest.substr(slash2 + 1);
        if (yearPart.size() != 4 || !allDigits(yearPart)) return std::nullopt;
        year = toInt(yearPart);
    }
    if (dayPart.size() > 2 || monthPart.size() > 2 || !allDigits(dayPart) || !allDigits(monthPart))
        return std::nullopt;
    return makeDate(year, toInt(monthPart), toInt(dayPart));
}

std::string dateText(Date date) {
    const CivilDate c = civil(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", c.day, c.month, c.year);
    return buf;
}

std::string dateTimeText(DateTime moment) {
    const std::int64_t inDay = moment.ms - atMidnight(moment.date()).ms;
    const int seconds = int(inDay / 1000);
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return dateText(moment.date()) + buf;
}

std::string isoDate(Date date) {
    const CivilDate c = civil(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
    return buf;
}

std::string isoDateTime(DateTime moment) {
    const std::int64_t inDay = moment.ms - atMidnight(moment.date()).ms;
    const int seconds = int(inDay / 1000);
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d.%03d", seconds / 3600, seconds / 60 % 60, seconds % 60,
                  int(inDay % 1000));
    return isoDate(moment.date()) + buf;
}

std::optional<Date> parseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!allDigits(y) || !allDigits(m) || !allDigits(d)) return std::nullopt;
    return makeDate(toInt(y), toInt(m), toInt(d));
}

std::optional<DateTime> parseIsoDateTime(std::string_view text) {
    if (text.size() != 23 || text[10] != ' ' || text[13] != ':' || text[16] != ':' || text[19] != '.')
        return std::nullopt;
    const auto day = parseIsoDate(text.substr(0, 10));
    const auto h = text.substr(11, 2), mi = text.substr(14, 2), s = text.substr(17, 2), ms = text.substr(20, 3);
    if (!day || !allDigits(h) || !allDigits(mi) || !allDigits(s) || !allDigits(ms)) return std::nullopt;
    if (toInt(h) > 23 || toInt(mi) > 59 || toInt(s) > 59) return std::nullopt;
    return makeDateTime(*day, toInt(h), toInt(mi), toInt(s), toInt(ms));
}

}  // namespace ambrel::dataset
