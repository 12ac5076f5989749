// The data-entry program over the data folder of a large employer after
// years of work, as its users feel it: 30,000 ПУ-1 questionnaires, 20,000
// working ПУ-3 documents (240,000 month rows and a period of service each),
// a ПУ-2 of 5,000 movement rows, the register of 30,000 persons, and an
// archive of 2,000 packs: 200,000 ПУ-3 documents (2.4 million month rows),
// 30,000 ПУ-1 registrations and 5,000 archived movement rows. Measured:
// opening every table at the start (time, heap held, peak resident size),
// switching to the archive and back, moving to another ПУ-3 (its service
// rows and its month rows of the period follow), a grid's page of cells,
// the cursor moved down a painted grid, posting one edit, "Проверить всё", the quick search typing a surname, and
// the register rebuilt from the archive. Run with --benchmark_filter to see
// the peak resident size of one benchmark alone.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <QApplication>
#include <QTableView>
#include <memory>

#include "checks/document_checks.h"
#include "data_folder.h"
#include "dataset_widgets/table_model.h"
#include "insurance_numbers.h"
#include "register/register_commands.h"
#include "search/search_filters.h"
#include "offscreen_main.h"

using namespace ambrel;
using namespace ambrel::dataset;
using namespace datafolder;
using tables::View;

namespace {

constexpr int kQuestionnaires = 30'000;
constexpr int kIndividuals = 20'000;
constexpr int kMovements = 5'000;
constexpr int kArchivedIndividuals = 200'000;
constexpr int kPu3Packs = 1'800, kPu1Packs = 100, kPu2Packs = 100;  // 2,000 packs
constexpr int kYear = 2025;

// Surnames of a few hundred kinds, so that a typed prefix narrows the rows
// as real names do.
std::string surname(std::int64_t i) {
    static const char* const kStems[] = {"ИВАН", "ПЕТР", "СИДОР", "КОВАЛ", "НОВИК", "МЕЛЬНИК", "КОЗЛ", "ВОЛК",
                                         "ЛЕБЕД", "МОРОЗ", "ПАВЛ", "СОКОЛ", "ЗАЙЦ", "ГРОМ", "БЕЛ", "ЧЕРН",
                                         "ОРЛ", "КУЗНЕЦ", "ЖУК", "ШЕВЧЕНК"};
    static const char* const kEnds[] = {"ОВ", "ЕВ", "ИН", "ОВИЧ", "ЕНКО", "СКИЙ", "ЕЦ", "ЯН", "ИК", "УК",
                                        "ОВСКИЙ", "ЕНОК", "АШ", "ИЧ", "ОК"};
    const std::int64_t n = i * 7919 % 300;
    return codec::fromUtf8(std::string(kStems[n % 20]) + kEnds[n / 20]);
}

const Value kFilled = day(kYear + 1, 1, 15);
const Value kYearText = Value::text(std::to_string(kYear));

void person(const SetColumn& set, std::int64_t i) {
    set("CFZL", Value::text(surname(i)));
    set("CIZL", text("ИВАН"));
    set("COZL", text("ИВАНОВИЧ"));
}

void questionnaire(const SetColumn& set, std::int64_t i, const std::vector<std::string>& numbers) {
    set("CTIPF", text("Р"));
    person(set, i);
    set("CPZL", text("М"));
    set("CGRZL", text("Д"));
    set("DRZL", day(1970 + int(i % 30), 1 + int(i % 12), 1 + int(i % 28)));
    set("CMRPUN", text("МИНСК"));
    set("CMRSTRAN", text("БЕЛАРУСЬ"));
    set("CPASSER", text("МР"));
    set("NPASNOM", Value::text(std::to_string(1'000'000 + i)));
    set("DPASDVYD", day(2005, 5, 5));
    set("CPASNVYD", text("РОВД"));
    set("CPASLNOM", Value::text(numbers[std::size_t(i % std::int64_t(numbers.size()))]));
    set("NPINDEX", Value::text("220000"));
    set("CPADRES", text("УЛ. ЛЕНИНА, 1"));
    set("DDOC", kFilled);
    set("CSTATUS", Value::text("O"));
}

void individual(const SetColumn& set, std::int64_t i, const std::vector<std::string>& numbers) {
    set("CTIPF", text("И"));
    set("CNZL", Value::text(numbers[std::size_t(i % std::int64_t(numbers.size()))]));
    person(set, i);
    set("CKKZL", Value::text("01"));
    set("DDOC", kFilled);
    set("PERIOD", Value::text("1234"));
    set("GOD", kYearText);
    set("CSTATUS", Value::text("O"));
}

void monthRow(std::int64_t i, const SetColumn& set) {
    set("IPU3", Value::integer(i / 12 + 1));
    set("MONTH", Value::integer(i % 12 + 1));
    set("VYPLAT", Value::integer(1500 + i % 1000));
    set("BOLNICH", Value::integer(0));
    set("STVZNOS", Value::integer(150 + i % 100));
}

void serviceRow(std::int64_t i, const SetColumn& set) {
    set("IPU3", Value::integer(i + 1));
    set("DNPRAB", day(kYear, 1, 1));
    set("DNKRAB", day(kYear, 12, 31));
    set("KVD", text("ТРУДУВ"));
}

void movement(const SetColumn& set, std::int64_t i, const std::vector<std::string>& numbers) {
    person(set, i);
    set("CNZL", Value::text(numbers[std::size_t(i % std::int64_t(numbers.size()))]));
    set("DPRI", day(kYear, 5, 1));
    set("NKVDP", Value::text("01"));
}

void movementDocument(const SetColumn& set) {
    set("CTIPF", text("И"));
    set("CTELNAN", Value::text("2001122"));
    set("DDOC", kFilled);
    set("PERIOD", Value::text("1234"));
    set("GOD", kYearText);
    set("CSTATUS", Value::text("O"));
}

// The data folder of the whole run, written once and removed when the run
// ends.
const fs::path& officeFolder() {
    static const benchfolder::TempFolder folder("office-bench-");
    static const bool written = [] {
        const fs::path& f = folder.path();
        makeDataFolder(f);
        const std::vector<std::string> numbers = insuranceNumbers(kQuestionnaires);
        writeTable(f, TableId::OSV,
                   {{{"NKODUNN", Value::text("100000007")}, {"NKPL", Value::text("123456789")},
                     {"CNPL", text("ООО РОМАШКА")}, {"NPACH", Value::integer(1)}}});
        writeRows(f, TableId::OPU1, kQuestionnaires, [&](auto i, const SetColumn& set) { questionnaire(set, i, numbers); });
        writeRows(f, TableId::OPU3, kIndividuals, [&](auto i, const SetColumn& set) { individual(set, i, numbers); });
        writeRows(f, TableId::OVznosy, kIndividuals * 12, monthRow);
        writeRows(f, TableId::OStaj, kIndividuals, serviceRow);
        writeRows(f, TableId::OPU2, 1, [](auto, const SetColumn& set) { movementDocument(set); });
        writeRows(f, TableId::ODvig, kMovements, [&](auto i, const SetColumn& set) {
            movement(set, i, numbers);
            set("IPU2", Value::integer(1));
        });
        writeRows(f, TableId::ZMAN, kQuestionnaires, [&](auto i, const SetColumn& set) {
            person(set, i);
            set("CNZL", Value::text(numbers[std::size_t(i)]));
        });

        // The archive: the ПУ-3 packs first, then the ПУ-1 and the ПУ-2 packs.
        const auto packType = [](std::int64_t pack) {
            return pack < kPu3Packs ? "ПУ-3" : pack < kPu3Packs + kPu1Packs ? "ПУ-1" : "ПУ-2";
        };
        writeRows(f, TableId::APach, kPu3Packs + kPu1Packs + kPu2Packs, [&](auto i, const SetColumn& set) {
            set("GODPACH", kYearText);
            set("NOMPACH", Value::text(std::to_string(i + 1)));
            set("TYPD", text(packType(i)));
        });
        const auto packOf = [](std::int64_t i, std::int64_t count, int packs, int first) {
            return Value::integer(first + i * packs / count + 1);
        };
        writeRows(f, TableId::APU3, kArchivedIndividuals, [&](auto i, const SetColumn& set) {
            individual(set, i, numbers);
            set("IPACH", packOf(i, kArchivedIndividuals, kPu3Packs, 0));
        });
        writeRows(f, TableId::AVznosy, std::int64_t(kArchivedIndividuals) * 12, monthRow);
        writeRows(f, TableId::AStaj, kArchivedIndividuals, serviceRow);
        writeRows(f, TableId::APU1, kQuestionnaires, [&](auto i, const SetColumn& set) {
            questionnaire(set, i, numbers);
            set("IPACH", packOf(i, kQuestionnaires, kPu1Packs, kPu3Packs));
        });
        writeRows(f, TableId::APU2, kPu2Packs, [&](auto i, const SetColumn& set) {
            movementDocument(set);
            set("IPACH", Value::integer(kPu3Packs + kPu1Packs + i + 1));
        });
        writeRows(f, TableId::ADvig, kMovements, [&](auto i, const SetColumn& set) {
            movement(set, i, numbers);
            set("IPU2", Value::integer(i * kPu2Packs / kMovements + 1));
        });
        return true;
    }();
    (void)written;
    return folder.path();
}

double heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

double peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024;
}

constexpr double kMB = 1024.0 * 1024.0;

// The data module opened once for the benchmarks that only look.
OpenedData& office() {
    static const auto opened = std::make_unique<OpenedData>(officeFolder());
    return *opened;
}

// Every table opened as at the start; the heap the open tables hold, and
// the peak resident size of the process so far.
void BM_OpenDataModule(benchmark::State& state) {
    const fs::path& folder = officeFolder();
    double held = 0;
    for (auto _ : state) {
        const double before = heapBytes();
        OpenedData opened(folder);
        held = heapBytes() - before;
        benchmark::DoNotOptimize(opened.data.table(TableId::AVznosy).recordCount());
    }
    state.counters["heldMB"] = held / kMB;
    state.counters["peakRssMB"] = peakResidentBytes() / kMB;
}
BENCHMARK(BM_OpenDataModule)->Unit(benchmark::kMillisecond)->Iterations(2);

// To the archive and back to the working set.
void BM_SwitchToArchiveAndBack(benchmark::State& state) {
    tables::TableSet& tables = office().data.tables();
    for (auto _ : state) {
        if (!tables.showArchive().ok() || !tables.showWorkingSet().ok()) state.SkipWithError("switch");
    }
}
BENCHMARK(BM_SwitchToArchiveAndBack)->Unit(benchmark::kMillisecond)->Iterations(20);

// Down the ПУ-3 view one document at a time: the service rows and the
// month rows of the new document's period follow.
void movePu3(benchmark::State& state, bool archive) {
    data_module::DataModule& data = office().data;
    tables::TableSet& tables = data.tables();
    if (archive ? !tables.showArchive().ok() : !tables.showWorkingSet().ok()) state.SkipWithError("switch");
    Table& documents = data.view(View::PU3);
    (void)documents.first();
    for (auto _ : state) {
        if (documents.eof()) (void)documents.first();
        if (!documents.next().ok() || data.view(View::Vznosy).recordCount() != 12) state.SkipWithError("months");
    }
    (void)tables.showWorkingSet();
}
void BM_NextPu3(benchmark::State& state) { movePu3(state, false); }
BENCHMARK(BM_NextPu3)->Unit(benchmark::kMicrosecond)->Iterations(2000);
void BM_NextArchivedPu3(benchmark::State& state) { movePu3(state, true); }
BENCHMARK(BM_NextArchivedPu3)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The cells a grid asks for to paint one page of 30 rows, at places spread
// over the ПУ-1 view.
void BM_GridPage(benchmark::State& state) {
    Table& questionnaires = office().data.view(View::PU1);
    TableModel model(questionnaires);
    int top = 0;
    std::int64_t cells = 0;
    for (auto _ : state) {
        top = (top + 7919) % (model.rowCount() - 30);
        for (int row = top; row < top + 30; ++row)
            for (int column = 0; column < model.columnCount(); ++column) {
                benchmark::DoNotOptimize(model.data(model.index(row, column), Qt::DisplayRole));
                ++cells;
            }
    }
    state.counters["cells"] = benchmark::Counter(double(cells), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridPage)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The cursor moved down a shown ПУ-1 grid of 30,000 rows, one row a step,
// each step painted.
void BM_GridMoveDown(benchmark::State& state) {
    Table& questionnaires = office().data.view(View::PU1);
    QTableView view;
    TableModel model(questionnaires);
    model.attachView(&view);
    view.resize(1000, 700);
    view.show();
    (void)questionnaires.first();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (questionnaires.eof()) (void)questionnaires.first();
        (void)questionnaires.next();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_GridMoveDown)->Unit(benchmark::kMicrosecond)->Iterations(300);

// One surname typed over in a questionnaire spread over the view, posted
// with a grid attached: the row takes its new place in the order.
void BM_PostSurname(benchmark::State& state) {
    Table& questionnaires = office().data.view(View::PU1);
    TableModel model(questionnaires);
    int position = 1;
    for (auto _ : state) {
        state.PauseTiming();
        position = position * 7919 % questionnaires.recordCount();
        (void)questionnaires.moveTo(position);
        state.ResumeTiming();
        (void)questionnaires.edit();
        (void)questionnaires.setValue("CFZL", Value::text(surname(position + 1)));
        if (Status s = questionnaires.post(); !s.ok()) state.SkipWithError(s.message().c_str());
    }
}
BENCHMARK(BM_PostSurname)->Unit(benchmark::kMicrosecond)->Iterations(100);

// "Проверить всё": every document of the three forms checked and its status
// written.
void BM_CheckAll(benchmark::State& state) {
    checks::Findings findings(office().data);
    for (auto _ : state) {
        findings.clearErrorLists();
        const checks::CheckRun run = checks::DocumentChecks(office().data, findings).checkDocuments(checks::FormChoice::all());
        if (!run.status.ok()) state.SkipWithError(run.status.message().c_str());
        state.counters["documents"] = double(run.documents.size());
    }
    state.counters["findings"] = double(findings.list().size());
}
BENCHMARK(BM_CheckAll)->Unit(benchmark::kMillisecond)->Iterations(2);

// A surname typed letter by letter into the quick search of the ПУ-1 grid,
// then cleared.
void BM_QuickSearchSurname(benchmark::State& state) {
    Table& questionnaires = office().data.view(View::PU1);
    TableModel model(questionnaires);
    const int column = questionnaires.columnIndex("CFZL");
    search::SearchFilters filters;
    double shown = 0;
    for (auto _ : state) {
        for (const char* typed : {"К", "КО", "КОВ", "КОВА", "КОВАЛ"})
            if (!filters.quickSearch(questionnaires, column, typed).status.ok()) state.SkipWithError("search");
        shown = questionnaires.recordCount();
        if (!filters.clear().ok()) state.SkipWithError("clear");
    }
    state.counters["shown"] = shown;
}
BENCHMARK(BM_QuickSearchSurname)->Unit(benchmark::kMillisecond)->Iterations(20);

// "Переформировать": the register rebuilt from the archived packs.
void BM_RebuildRegister(benchmark::State& state) {
    tables::TableSet& tables = office().data.tables();
    for (auto _ : state) {
        if (Status s = insured_register::rebuildRegister(tables); !s.ok()) state.SkipWithError(s.message().c_str());
    }
    state.counters["persons"] = double(tables.table(TableId::ZMAN).count({}, Scope::AllRows));
}
BENCHMARK(BM_RebuildRegister)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
