// "Проверить документы" without its window on a working set of office size
// and beyond: ПУ-3 documents with their twelve month rows and a period of
// service each (time must grow with the number of documents, not with its
// square), the first pass that writes every document's status, and one
// ПУ-2 with 7,955 movement rows. The documents are clean; their numbers are
// valid and all different, so the time is that of checking, not of
// reporting.
#include <benchmark/benchmark.h>

#include "checks/document_checks.h"
#include "data_folder.h"
#include "insurance_numbers.h"

using namespace ambrel;
using namespace ambrel::dataset;
using namespace datafolder;

namespace {

const int kYear = civil(today()).year - 1;  // the reporting year: the last one

// A data folder with ПУ-3 documents, their month and service rows, and one
// ПУ-2 with its movement rows; statuses as given.
fs::path workingSet(int individuals, int movements, const char* status) {
    const fs::path folder = newDataFolder("checks-bench-");
    const std::vector<std::string> numbers = insuranceNumbers(std::max(individuals, movements));
    const Value filled = Value::date(today());
    const Value year = Value::text(std::to_string(kYear));
    const Value checked = status[0] ? Value::text(status) : Value();
    writeIndividuals(folder, individuals, kYear, 1500, 150, [&](int i) -> Row {
        return {{"CTIPF", text("И")}, {"CNZL", Value::text(numbers[i])}, {"CFZL", text("ИВАНОВ")},
                {"CIZL", text("И")},   {"COZL", text("И")},                {"CKKZL", Value::text("01")},
                {"DDOC", filled},      {"PERIOD", Value::text("1234")},    {"GOD", year},
                {"CSTATUS", checked}};
    });
    writeMovements(folder,
                   {{"CTIPF", text("И")}, {"CTELNAN", Value::text("2001122")}, {"DDOC", filled},
                    {"PERIOD", Value::text("1234")}, {"GOD", year}, {"CSTATUS", checked}},
                   movements, [&](int i) -> Row {
                       return {{"CFZL", text("ПЕТРОВ")}, {"CIZL", text("П")}, {"COZL", text("П")},
                               {"CNZL", Value::text(numbers[i])}, {"DPRI", day(kYear, 5, 1)},
                               {"NKVDP", Value::text("01")}};
                   });
    return folder;
}

// The tables of a data folder with the finding lists of their checks.
struct Opened : OpenedData {
    checks::Findings findings{data};
    using OpenedData::OpenedData;
};

bool run(benchmark::State& state, Opened& opened, checks::FormChoice forms) {
    opened.findings.clearErrorLists();
    const checks::CheckRun result = checks::DocumentChecks(opened.data, opened.findings).checkDocuments(forms);
    if (!result.status.ok()) {
        state.SkipWithError(result.status.message().c_str());
        return false;
    }
    state.counters["findings"] = double(opened.findings.list().size());
    return true;
}

// Statuses already as the check leaves them: the time of the checks.
void BM_CheckIndividuals(benchmark::State& state) {
    const fs::path folder = workingSet(int(state.range(0)), 0, "O");
    {
        Opened opened(folder);
        for (auto _ : state)
            if (!run(state, opened, checks::FormChoice::only(3))) break;
    }
    state.SetComplexityN(state.range(0));
    state.counters["documents"] = double(state.range(0));
    fs::remove_all(folder);
}
BENCHMARK(BM_CheckIndividuals)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// A first check of 2,000 documents: every status written, one post each,
// all in one transaction of the table's file.
void BM_CheckIndividualsFirstTime(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = workingSet(int(state.range(0)), 0, "");
        {
            auto opened = std::make_unique<Opened>(folder);
            state.ResumeTiming();
            (void)run(state, *opened, checks::FormChoice::only(3));
            state.PauseTiming();
        }
        fs::remove_all(folder);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CheckIndividualsFirstTime)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2);

// One hiring and dismissal document with 7,955 rows.
void BM_CheckMovementRows(benchmark::State& state) {
    const fs::path folder = workingSet(0, int(state.range(0)), "O");
    {
        Opened opened(folder);
        for (auto _ : state)
            if (!run(state, opened, checks::FormChoice::only(2))) break;
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_CheckMovementRows)->Arg(7955)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
