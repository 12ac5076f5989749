// The table layer at the sizes an office reaches and beyond: post latency on
// a month-row table of a thousand and of a million rows (a post must not get
// slower as the table grows), opening the large table, a filter over it and
// a master's move that its month rows follow; opening a million ПУ-1
// questionnaires in their order by name against a bare read of their file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "codec/cp1251.h"
#include "dataset/table.h"
#include "dataset/table_file.h"
#include "tables/document_tables.h"
#include "temp_folder.h"

using namespace ambrel::dataset;
using namespace ambrel::tables;
namespace fs = std::filesystem;

namespace {

// The folder of the whole run, removed when the run ends.
const fs::path& benchFolder() {
    static const benchfolder::TempFolder folder("dataset-bench-");
    return folder.path();
}

// A month-row table file of the given size, twelve rows per document,
// written once per size and copied for each benchmark that changes it.
fs::path monthFile(std::int64_t rows) {
    static std::map<std::int64_t, fs::path> made;
    if (auto it = made.find(rows); it != made.end()) return it->second;
    const Schema schema = schemaOf(TableId::OVznosy);
    std::vector<FileColumn> columns;
    for (const auto& c : schema.columns)
        if (c.stored()) columns.push_back({c.name, c.type, c.width});
    const fs::path path = benchFolder() / ("months-" + std::to_string(rows) + ".cds");
    std::int64_t next = 0;
    const DateTime stamp = now();
    const Status s = TableFile::create(path, schema.name, columns, [&](std::int64_t& key, std::vector<Value>& v) {
        if (next == rows) return false;
        key = ++next;
        v[0] = Value::integer((next - 1) % 12 + 1);  // MONTH
        v[1] = Value::integer(next % 5000);          // VYPLAT
        v[2] = Value();                              // BOLNICH
        v[3] = Value::integer(next % 5000 * 36 / 100);
        v[4] = v[5] = Value::dateTime(stamp);
        v[6] = Value::integer(key);                  // IPU
        v[7] = Value::integer((next - 1) / 12 + 1);  // IPU3
        return true;
    });
    if (!s.ok()) throw std::runtime_error(s.message());
    return made[rows] = path;
}

fs::path freshCopy(std::int64_t rows) {
    const fs::path copy = benchFolder() / ("work-" + std::to_string(rows) + ".cds");
    fs::copy_file(monthFile(rows), copy, fs::copy_options::overwrite_existing);
    return copy;
}

// New documents' month rows: each post adds a row to the end of the order.
void BM_PostNewMonthRow(benchmark::State& state) {
    Table months(schemaOf(TableId::OVznosy));
    (void)months.setOrder(defaultOrder(TableId::OVznosy));
    if (Status s = months.open(freshCopy(state.range(0))); !s.ok()) {
        state.SkipWithError(s.message().c_str());
        return;
    }
    std::int64_t row = state.range(0);
    for (auto _ : state) {
        (void)months.append();
        (void)months.setValue("MONTH", Value::integer(row % 12 + 1));
        (void)months.setValue("IPU3", Value::integer(row / 12 + 1));
        ++row;
        if (Status s = months.post(); !s.ok()) state.SkipWithError(s.message().c_str());
    }
    state.counters["rows"] = double(months.recordCount());
}
BENCHMARK(BM_PostNewMonthRow)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Amounts typed into existing month rows spread over the table. Each post
// stores an amount no row has held before, so every post changes its row
// (a post of unchanged values writes nothing to the file).
void BM_PostAmount(benchmark::State& state) {
    Table months(schemaOf(TableId::OVznosy));
    (void)months.setOrder(defaultOrder(TableId::OVznosy));
    if (Status s = months.open(freshCopy(state.range(0))); !s.ok()) {
        state.SkipWithError(s.message().c_str());
        return;
    }
    std::int64_t position = 1;
    std::int64_t amount = 5000;  // the file's amounts are below 5000
    for (auto _ : state) {
        state.PauseTiming();
        position = position * 7919 % state.range(0);
        (void)months.moveTo(int(position));
        state.ResumeTiming();
        (void)months.edit();
        (void)months.setText("VYPLAT", std::to_string(++amount));
        if (Status s = months.post(); !s.ok()) state.SkipWithError(s.message().c_str());
    }
}
BENCHMARK(BM_PostAmount)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_OpenMonthTable(benchmark::State& state) {
    const fs::path file = freshCopy(state.range(0));
    for (auto _ : state) {
        Table months(schemaOf(TableId::OVznosy));
        (void)months.setOrder(defaultOrder(TableId::OVznosy));
        if (Status s = months.open(file); !s.ok()) state.SkipWithError(s.message().c_str());
        benchmark::DoNotOptimize(months.recordCount());
    }
}
BENCHMARK(BM_OpenMonthTable)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The month filter of one document's period, over the whole large table.
void BM_FilterMonths(benchmark::State& state) {
    Table months(schemaOf(TableId::OVznosy));
    (void)months.setOrder(defaultOrder(TableId::OVznosy));
    (void)months.open(freshCopy(state.range(0)));
    (void)months.setFiltered(true);
    std::int64_t document = 1;
    for (auto _ : state) {
        document = document * 7919 % (state.range(0) / 12) + 1;
        const Status s = months.setFilter(Filter()
                                              .where("MONTH", Op::GreaterOrEqual, Value::integer(4))
                                              .where("MONTH", Op::LessOrEqual, Value::integer(12))
                                              .where("IPU3", Op::Equal, Value::integer(document)));
        if (!s.ok() || months.recordCount() != 9) state.SkipWithError("wrong month view");
    }
}
BENCHMARK(BM_FilterMonths)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);

// Moving the ПУ-3 view: the month rows of the new document follow.
void BM_FollowMaster(benchmark::State& state) {
    const std::int64_t documents = state.range(0) / 12;
    Table pu3(schemaOf(TableId::OPU3));
    pu3.openInMemory();
    pu3.disableControls();
    for (std::int64_t i = 0; i < documents; ++i) {
        (void)pu3.append();
        (void)pu3.setValue("CTIPF", Value::text("I"));
        (void)pu3.post();
    }
    Table months(schemaOf(TableId::OVznosy));
    (void)months.setOrder(defaultOrder(TableId::OVznosy));
    (void)months.open(freshCopy(state.range(0)));
    (void)months.setMaster(pu3, "IPU", "IPU3");
    (void)pu3.first();
    for (auto _ : state) {
        if (pu3.eof()) (void)pu3.first();
        (void)pu3.next();
        if (months.recordCount() != 12) state.SkipWithError("wrong detail");
    }
}
BENCHMARK(BM_FollowMaster)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// A ПУ-1 file of the given size with every column filled, its names of many
// kinds (now and then in small letters or with Ё) in no order, so that
// opening has to sort the rows.
fs::path questionnaireFile(std::int64_t rows) {
    static std::map<std::int64_t, fs::path> made;
    if (auto it = made.find(rows); it != made.end()) return it->second;
    static const char* const kStems[] = {"ИВАН", "ПЕТР", "СИДОР", "КОВАЛ", "НОВИК", "МЕЛЬНИК", "КОЗЛ", "ВОЛК",
                                         "ЛЕБЕД", "МОРОЗ", "ПАВЛ", "СОКОЛ", "ЗАЙЦ", "ГРОМ", "БЕЛ", "ЧЕРН",
                                         "ОРЛ", "КУЗНЕЦ", "ЖУК", "ШЕВЧЕНК", "СЕМЁН", "ФЁДОР", "ЯКОВЛ", "ЕГОР"};
    static const char* const kEnds[] = {"ОВ", "ЕВ", "ИН", "ОВИЧ", "ЕНКО", "СКИЙ", "ЕЦ", "ЯН", "ИК", "УК",
                                        "ОВСКИЙ", "ЕНОК", "АШ", "ИЧ", "ОК", "ОВА", "ЕВА", "ИНА"};
    static const char* const kNames[] = {"ИВАН", "ПЁТР", "АННА", "МАРИЯ", "СЕРГЕЙ", "ОЛЬГА", "АЛЕКСАНДР", "ЕЛЕНА",
                                         "ДМИТРИЙ", "НАТАЛЬЯ", "АНДРЕЙ", "ТАТЬЯНА", "ВИКТОР", "ИРИНА", "ЮРИЙ",
                                         "СВЕТЛАНА", "НИКОЛАЙ", "ГАЛИНА", "ВЛАДИМИР", "ЛЮДМИЛА"};
    static const char* const kPatronymics[] = {"ИВАНОВИЧ", "ПЕТРОВНА", "СЕРГЕЕВИЧ", "АЛЕКСАНДРОВНА", "НИКОЛАЕВИЧ",
                                               "ВИКТОРОВНА", "ЮРЬЕВИЧ", "ВЛАДИМИРОВНА", "ФЁДОРОВИЧ", "АНДРЕЕВНА",
                                               "ДМИТРИЕВИЧ", "МИХАЙЛОВНА", "ПАВЛОВИЧ", "ОЛЕГОВНА", "ГРИГОРЬЕВИЧ"};
    const Schema schema = schemaOf(TableId::OPU1);
    std::vector<FileColumn> columns;
    for (const auto& c : schema.columns)
        if (c.stored()) columns.push_back({c.name, c.type, c.width});
    const auto at = [&](std::string_view name) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name == name) return i;
        throw std::logic_error("no column " + std::string(name));
    };
    const auto text = [](std::string_view utf8) { return Value::text(codec::fromUtf8(utf8)); };
    const auto pick = [](auto& list, std::uint64_t n) { return list[n % std::size(list)]; };
    const fs::path path = benchFolder() / ("questionnaires-" + std::to_string(rows) + ".cds");
    std::int64_t next = 0;
    const DateTime stamp = now();
    const Status s = TableFile::create(path, schema.name, columns, [&](std::int64_t& key, std::vector<Value>& v) {
        if (next == rows) return false;
        key = ++next;
        const std::uint64_t n = std::uint64_t(next) * 0x9E3779B97F4A7C15ull >> 20;  // scattered over the rows
        std::string surname = std::string(pick(kStems, n)) + pick(kEnds, n / 97);
        if (n % 50 == 0) surname = codec::toUtf8(codec::toLower(codec::fromUtf8(surname)));
        v[at("CTIPF")] = text("Р");
        v[at("CFZL")] = text(surname);
        v[at("CIZL")] = text(pick(kNames, n / 1931));
        v[at("COZL")] = text(pick(kPatronymics, n / 39119));
        v[at("CPZL")] = text(n % 2 ? "М" : "Ж");
        v[at("CGRZL")] = Value::text("1");
        v[at("DRZL")] = Value::date(*makeDate(1950 + int(n % 50), 1 + int(n % 12), 1 + int(n % 28)));
        v[at("CMRPUN")] = text("МИНСК");
        v[at("CMRRAY")] = text("МИНСКИЙ");
        v[at("CMROBL")] = text("МИНСКАЯ");
        v[at("CMRSTRAN")] = text("БЕЛАРУСЬ");
        v[at("CPASSER")] = text("МР");
        v[at("NPASNOM")] = Value::text(std::to_string(1'000'000 + next % 9'000'000));
        v[at("DPASDVYD")] = Value::date(*makeDate(2005, 5, 5));
        v[at("CPASNVYD")] = text("ПЕРВОМАЙСКИЙ РОВД Г. МИНСКА");
        v[at("CPASLNOM")] = Value::text(std::to_string(3'000'000'000'000 + next) + "A");
        v[at("NPINDEX")] = Value::text("220000");
        v[at("CPADRES")] = text("Г. МИНСК, УЛ. ЛЕНИНА, Д. 1, КВ. " + std::to_string(next % 300));
        v[at("CRTEL")] = Value::text("2001122");
        v[at("CDTEL")] = Value::text("2334455");
        v[at("DDOC")] = Value::date(*makeDate(2025, 1, 15));
        v[at("CSSSNZL")] = Value::text(std::to_string(4'000'000'000'000 + next) + "B");
        v[at("CSSSFZL")] = v[at("CFZL")];
        v[at("CSSSIZL")] = v[at("CIZL")];
        v[at("CSSSOZL")] = v[at("COZL")];
        v[at("DSSSRZL")] = v[at("DRZL")];
        v[at("DCREATE")] = v[at("DEDIT")] = Value::dateTime(stamp);
        v[at("IPU")] = Value::integer(key);
        v[at("CSTATUS")] = Value::text("O");
        v[at("NOMPACH")] = Value();
        v[at("GODPACH")] = Value();
        return true;
    });
    if (!s.ok()) throw std::runtime_error(s.message());
    return made[rows] = path;
}

// Every row of the file read with the database engine's own calls and no
// more: the floor under any opening of the table.
double bareRead(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    std::int64_t sum = 0;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT * FROM rows ORDER BY _key", -1, &select, nullptr) == SQLITE_OK) {
        const int columns = sqlite3_column_count(select);
        while (sqlite3_step(select) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c) switch (sqlite3_column_type(select, c)) {
                    case SQLITE_TEXT:
                        sum += sqlite3_column_text(select, c)[0] + sqlite3_column_bytes(select, c);
                        break;
                    case SQLITE_FLOAT: sum += std::int64_t(sqlite3_column_double(select, c)); break;
                    case SQLITE_INTEGER: sum += sqlite3_column_int64(select, c); break;
                    default: break;
                }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return double(sum);
}

// Opening the ПУ-1 questionnaires as the program does, in their order by
// surname, name and patronymic, each time beside a bare read of the same
// file; "ratio" is the opening's time over the bare read's.
void BM_OpenQuestionnaires(benchmark::State& state) {
    const fs::path file = questionnaireFile(state.range(0));
    using Clock = std::chrono::steady_clock;
    double opening = 0, reading = 0;
    benchmark::DoNotOptimize(bareRead(file));  // the file into the page cache for both
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(bareRead(file));
        const auto read = Clock::now();
        Table questionnaires(schemaOf(TableId::OPU1));
        (void)questionnaires.setOrder(defaultOrder(TableId::OPU1));
        if (Status s = questionnaires.open(file); !s.ok()) state.SkipWithError(s.message().c_str());
        benchmark::DoNotOptimize(questionnaires.recordCount());
        const auto opened = Clock::now();
        reading += std::chrono::duration<double>(read - start).count();
        opening += std::chrono::duration<double>(opened - read).count();
        state.SetIterationTime(std::chrono::duration<double>(opened - read).count());
    }
    state.counters["bare_read_s"] = reading / double(state.iterations());
    state.counters["ratio"] = opening / reading;
}
BENCHMARK(BM_OpenQuestionnaires)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
