// The table layer at the sizes an office reaches and beyond: post latency on
// a month-row table of a thousand and of a million rows (a post must not get
// slower as the table grows), opening the large table, a filter over it and
// a master's move that its month rows follow.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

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

}  // namespace

BENCHMARK_MAIN();
