// Generated pack files of any size, in Windows-1251 with CR LF line ends:
// valid documents with distinct people for the benchmarks, and packs with
// planted duplicates and faults for the tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "codec/cp1251.h"
#include "nortak.h"

namespace packgen {

using namespace codec::literals;

// A valid personal number of a man born 1950..1999, distinct for each n
// below 11 * 1000 * 28 * 12 * 50.
inline std::string personalNumber(long n) {
    static constexpr std::string_view kLetters = "ABCEFGHKMPV";  // those a number may hold
    const int serial = static_cast<int>(n % 1000);
    n /= 1000;
    const char letter = kLetters[static_cast<std::size_t>(n % 11)];
    n /= 11;
    const int day = static_cast<int>(n % 28) + 1;
    n /= 28;
    const int month = static_cast<int>(n % 12) + 1;
    n /= 12;
    const int year = static_cast<int>(n % 50) + 50;
    char text[24];
    std::snprintf(text, sizeof text, "3%02d%02d%02d%c%03dPB", day, month, year, letter, serial);
    static constexpr int kWeights[] = {7, 3, 1};
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        const char c = text[i];
        sum += (c >= 'A' ? c - 'A' + 10 : c - '0') * kWeights[i % 3];
    }
    return text + std::to_string(sum % 10);
}

inline void addLine(std::string& file, std::string_view line) {
    file += line;
    file += "\r\n";
}

// totals: the pack's payments, benefits and contributions, blank for none.
inline std::string packHeader(std::string_view form, long documents, std::string_view totals = " = = ") {
    std::string file;
    addLine(file, "ЗГЛВ=1.3="_w);
    addLine(file, "<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1="_w);
    addLine(file, std::string("ТИПД="_w) + std::string(form) + "=" + std::to_string(documents) + "=" +
                      std::string(totals) + "=>");
    return file;
}

// One ПУ-2 document with the given number of rows; samePerson makes every row
// the same person, the duplicate scan's longest walk.
inline std::string movementPack(long rows, bool samePerson) {
    std::string file = packHeader("ПУ-2"_w, 1);
    addLine(file, std::string("<ПУ-2=И=123456789= = ="_w) + std::to_string(rows) + "=2001122=01/06/2004=2=2004=");
    for (long i = 0; i < rows; ++i) {
        const std::string day = std::to_string(1 + i % 28);
        addLine(file, std::string("ДВИЖ=ПЕТРОВ=П=П="_w) + personalNumber(samePerson ? 0 : i) + "=" +
                          (day.size() == 1 ? "0" : "") + day + "/05/2004=01= = = =" + (i + 1 == rows ? ">" : ""));
    }
    return file;
}

// ПУ-3 documents, each with twelve months of accruals and two periods of
// service: 15 lines a document.
inline std::string individualPack(long documents) {
    const std::string totals = std::to_string(12000 * documents) + "= =" + std::to_string(1200 * documents);
    std::string file = packHeader("ПУ-3"_w, documents, totals);
    for (long d = 0; d < documents; ++d) {
        addLine(file, std::string("<ПУ-3=И=123456789="_w) + personalNumber(d) +
                          std::string("=ИВАНОВ=И=И=01= = = = =12000= =1200=12=2=15/12/2004=1234=2004="_w));
        for (int month = 1; month <= 12; ++month)
            addLine(file, std::string("НЧСЛ="_w) + std::to_string(month) + "=1000=0=100=");
        addLine(file, "СТАЖ=01/01/2004=30/06/2004= =ТРУДУВ= = ="_w);
        addLine(file, "СТАЖ=01/07/2004=31/12/2004= =ТРУДУВ= = =>"_w);
    }
    return file;
}

// --- Packs with planted duplicates and faults ---

// Deterministic on every platform (splitmix64), so that a pack of a seed is
// the same pack everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    std::string_view pick(std::initializer_list<std::string_view> list) {
        return list.begin()[below(static_cast<int>(list.size()))];
    }

private:
    std::uint64_t state_;
};

// A line built field by field, each followed by "=". Fields are added with
// "<<", whose operands run from left to right, so the random values of a
// line are drawn in the same order by every compiler.
struct Line {
    std::string text;
    Line& operator<<(std::string_view field) {
        text += field;
        text += '=';
        return *this;
    }
};

enum class Form { Pu1, Pu2, Pu3 };

struct PlantedPack {
    Form form;
    long documents;
    std::uint64_t seed;
    std::string_view version = "1.3";
    bool codedNumbers = false;  // every number as the no-personal-number mode writes it
};

// Builds a pack whose values come from small pools, so that what the
// look-aheads search for turns up often: one number for several documents
// or several people (also written with Cyrillic look-alikes or in lower
// case), refused numbers, rows repeated verbatim near and far, cancelling
// service rows, long documents; and any field may hold a faulty value.
class PlantedPackWriter {
public:
    explicit PlantedPackWriter(const PlantedPack& pack) : pack_(pack), random_(pack.seed) {}

    std::string text() {
        file_.clear();
        addLine(file_, (Line{"ЗГЛВ="_w.data()} << pack_.version).text);
        Line pack{"<ПАЧК="_w.data()};
        if (pack_.version != "1.0") pack << value("100000007");
        pack << value("123456789") << value("ООО РОМАШКА"_w) << value("1");
        if (latest())
            pack << " " << " ";
        else
            pack << value("01/01/2004") << value("31/12/2004");
        addLine(file_, (pack << value("1")).text);
        static constexpr std::string_view kForms[] = {"ПУ-1"_w, "ПУ-2"_w, "ПУ-3"_w};
        Line docType{"ТИПД="_w.data()};
        docType << kForms[static_cast<int>(pack_.form)] << value(std::to_string(pack_.documents));
        if (latest() || pack_.version == "1.2") docType << value(" ") << value(" ") << value(" ");
        addLine(file_, docType.text + ">");
        for (long d = 0; d < pack_.documents; ++d) {
            switch (pack_.form) {
                case Form::Pu1: questionnaire(); break;
                case Form::Pu2: movementDocument(); break;
                case Form::Pu3: individualDocument(); break;
            }
            strayLine();
        }
        return file_;
    }

private:
    bool latest() const { return pack_.version == "1.3"; }

    // Mostly the value itself; now and then a value that a rule or the
    // reading of the line has to catch.
    std::string value(std::string_view good) {
        if (!random_.chance(4)) return std::string(good);
        return std::string(random_.pick({" ", "", "0", "<", ">", "  ", "Х"_w, "x", "12", "-1", "A B", "1 -2",
                                         "31/02/2004", "01/01/1899", "99/99/9999", "01/01/2030", "00/00/1970",
                                         "ЁЖИК-ЁЖИКОВИЧ-ЁЖИКОВСКИЙ-ЁЖИКОВ"_w, "иванов"_w, "00000000000000", "99999",
                                         "<X>"}));
    }

    // A number from a small pool, sometimes refused, written with Cyrillic
    // look-alikes or in lower case; coded in a pack of the no-personal-number
    // mode.
    std::string number() {
        std::string n = random_.chance(3) ? std::string(14, '0') : personalNumber(random_.below(40));
        if (random_.chance(10))
            for (char& c : n)
                if (const std::size_t at = std::string_view("ABCEHKMP").find(c); at != std::string_view::npos)
                    c = "АВСЕНКМР"_w[at];
        if (random_.chance(3)) n = codec::toLower(n);
        if (pack_.codedNumbers) n = CodeLn(n.c_str());
        return value(n);
    }

    std::string date() {
        const int day = 1 + random_.below(28);
        const int month = 1 + random_.below(12);
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%02d/2004", day, month);
        return value(text);
    }

    std::string surname() {
        return value(random_.pick({"ИВАНОВ"_w, "ПЕТРОВ"_w, "СИДОРОВА"_w, "О'НИЛ"_w, "КОЗЛОВ-ЮЖНЫЙ"_w}));
    }
    std::string givenName() { return value(random_.pick({"ИВАН"_w, "ПЁТР"_w, "АННА"_w, "ИВАНОВИЧ"_w})); }
    std::string initial() { return value(random_.pick({"И"_w, "П"_w, "А"_w})); }

    // A document's period: dates before "1.3", blanks in it.
    void period(Line& line) {
        if (latest())
            line << " " << " ";
        else
            line << date() << date();
    }
    void quartersAndYear(Line& line) {
        if (latest()) line << value(random_.pick({"1234", "1", "23", "5"})) << value("2004");
    }

    void questionnaire() {
        const std::string type(random_.pick({"Р"_w, "Р"_w, "И"_w, "В"_w}));
        // Now and then a change form that changes nothing.
        const bool unchanged = type == "И"_w && random_.chance(20);
        const auto changed = [&](std::string v) { return unchanged ? std::string(" ") : v; };
        Line line{"<ПУ-1="_w.data()};
        line << value(type) << value("123456789") << changed(surname()) << changed(givenName())
             << changed(givenName()) << changed(value(random_.pick({"М"_w, "Ж"_w}))) << changed(value("1"))
             << changed(value("15/04/1975"));
        for (int i = 0; i < 4; ++i) line << changed(value(random_.pick({"МИНСК"_w, " ", "БЕЛАРУСЬ"_w})));
        line << changed(value("МР"_w)) << changed(value("1234567")) << changed(date()) << changed(value("РУВД"_w))
             << changed(number()) << changed(value("220000")) << changed(value("УЛ. ЛЕСНАЯ, 1"_w))
             << changed(value("2001122")) << changed(value(" ")) << date() << number() << value(" ") << value(" ")
             << value(" ") << value(" ");
        addLine(file_, line.text + ">");
    }

    std::string movementRow() {
        Line row{"ДВИЖ="_w.data()};
        row << surname() << initial() << initial() << number()
            << (random_.chance(80) ? date() : value(" ")) << value(random_.pick({"01", "02", "03", " "}))
            << (random_.chance(20) ? date() : value(" ")) << value(" ") << value(random_.pick({" ", " ", "1", "2"}));
        return row.text;
    }

    std::string accrualRow(long& payments, long& contributions) {
        const int month = 1 + random_.below(12);
        const int pay = random_.below(3000);
        payments += pay;
        contributions += pay / 10;
        Line row{"НЧСЛ="_w.data()};
        row << value(std::to_string(month)) << value(std::to_string(pay)) << value("0")
            << value(std::to_string(pay / 10));
        return row.text;
    }

    std::string serviceRow() {
        Line row{"СТАЖ="_w.data()};
        row << date() << date() << value(random_.pick({" ", "11465", "27"}))
            << value(random_.pick({"ТРУДУВ"_w, "ТРУДУВ"_w, "Х"_w, "X", "ДОГОВОР"_w, "БЕЗРАБОТН"_w, "УИК93"_w,
                                   "КОЛХОЗ"_w, "КОЛХОЗФАКТ"_w, "ИТС"_w, "СП1"_w}))
            << value(random_.pick({" ", "12", "0"})) << value(random_.pick({" ", "5", "30"}));
        return row.text;
    }

    // Rows of a document; some repeat an earlier row of it.
    template <typename MakeRow>
    std::vector<std::string> rows(int count, MakeRow makeRow) {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i) {
            if (!list.empty() && random_.chance(8))
                list.push_back(list[static_cast<std::size_t>(random_.below(static_cast<int>(list.size())))]);
            else
                list.push_back(makeRow());
        }
        return list;
    }

    // A few documents are long, so that a look-ahead crosses hundreds of
    // rows; none holds more than 255 rows of a kind.
    int rowCount(int usual) { return random_.chance(3) ? 50 + random_.below(200) : random_.below(usual + 1); }

    void addDocument(std::string header, const std::vector<std::string>& list) {
        addLine(file_, header + (list.empty() ? ">" : ""));
        for (std::size_t i = 0; i < list.size(); ++i) addLine(file_, list[i] + (i + 1 == list.size() ? ">" : ""));
    }

    void movementDocument() {
        const auto list = rows(rowCount(8), [&] { return movementRow(); });
        Line header{"<ПУ-2="_w.data()};
        header << value(random_.pick({"И"_w, "И"_w, "К"_w, "О"_w})) << value("123456789");
        period(header);
        header << value(std::to_string(list.size() + (random_.chance(90) ? 0 : 1))) << value("2001122")
               << value("15/12/2004");
        quartersAndYear(header);
        addDocument(header.text, list);
    }

    void individualDocument() {
        long payments = 0, contributions = 0;
        auto list = rows(rowCount(12), [&] { return accrualRow(payments, contributions); });
        const auto accruals = static_cast<long>(list.size());
        const auto service = rows(rowCount(4), [&] { return serviceRow(); });
        const auto total = [&](long sum) { return value(std::to_string(sum + (random_.chance(90) ? 0 : 1))); };
        Line header{"<ПУ-3="_w.data()};
        header << value(random_.pick({"И"_w, "И"_w, "К"_w, "О"_w, "П"_w})) << value("123456789") << number()
               << surname() << initial() << initial()
               << value(random_.pick({"01", "01", "02", "02", "03", "04", "05", "10"})) << value(" ") << value(" ");
        period(header);
        header << total(payments) << value(" ") << total(contributions) << total(accruals)
               << total(static_cast<long>(service.size())) << value("15/12/2004");
        quartersAndYear(header);
        list.insert(list.end(), service.begin(), service.end());
        addDocument(header.text, list);
    }

    // Now and then a line out of place: empty, of no known kind, a row of
    // another form, or the line before again in lower case.
    void strayLine() {
        if (!random_.chance(2)) return;
        switch (random_.below(4)) {
            case 0: addLine(file_, ""); break;
            case 1: addLine(file_, "ЧТО=ЭТО="_w); break;
            case 2: addLine(file_, movementRow()); break;
            default: {
                const std::size_t start = file_.rfind("\r\n", file_.size() - 3) + 2;
                addLine(file_, codec::toLower(std::string_view(file_).substr(start, file_.size() - 2 - start)));
            }
        }
    }

    PlantedPack pack_;
    Random random_;
    std::string file_;
};

inline std::string plantedPack(const PlantedPack& pack) { return PlantedPackWriter(pack).text(); }

}  // namespace packgen
