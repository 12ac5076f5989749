// The imports at an office's largest sizes: 10,000 ПУ-1 and 2,000 ПУ-3
// documents with their twelve month amounts and two service rows each,
// loaded from the earlier version's DBF tables and from electronic document
// files into a fresh working set.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "data_folder.h"
#include "import_sources.h"
#include "imports/dbf_import.h"
#include "imports/pack_import.h"

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

using importsources::kIndividuals;
using importsources::kQuestionnaires;

// The folder of the whole run, removed when the run ends.
const fs::path& benchFolder() {
    static const benchfolder::TempFolder folder("import-bench-");
    return folder.path();
}

// A fresh data folder with its tables open, the working set shown.
std::unique_ptr<data_module::DataModule> freshTables(data_module::Frontend& frontend) {
    const fs::path data = benchFolder() / "data";
    fs::remove_all(data);
    datafolder::makeDataFolder(data);
    auto module = std::make_unique<data_module::DataModule>(data, frontend);
    datafolder::openTables(*module);
    return module;
}

void checkLoaded(benchmark::State& state, data_module::DataModule& module) {
    const auto rows = [&](tables::TableId id) { return module.table(id).count({}, dataset::Scope::AllRows); };
    if (rows(tables::TableId::OPU1) != kQuestionnaires || rows(tables::TableId::OPU3) != kIndividuals ||
        rows(tables::TableId::OVznosy) != 12 * kIndividuals || rows(tables::TableId::OStaj) != 2 * kIndividuals)
        state.SkipWithError("not everything was loaded");
}

void importFromDbf(benchmark::State& state, const fs::path& folder, imports::DbfRun run) {
    datafolder::QuietFrontend frontend;
    for (auto _ : state) {
        state.PauseTiming();
        auto module = freshTables(frontend);
        state.ResumeTiming();
        const auto result = imports::importDbfFolder(*module, folder, run);
        state.PauseTiming();
        if (!result.problems.empty()) state.SkipWithError(result.problems.front().c_str());
        checkLoaded(state, *module);
        module.reset();
        state.ResumeTiming();
    }
    state.counters["documents"] = double(kQuestionnaires + kIndividuals);
}

void BM_ImportFromDbf(benchmark::State& state) {
    importFromDbf(state, importsources::dbfFolderIn(benchFolder()), imports::DbfRun::Menu);
}
BENCHMARK(BM_ImportFromDbf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first run's offer accepted on a fresh data folder.
void BM_ImportFromDbfFirstRun(benchmark::State& state) {
    importFromDbf(state, importsources::dbfFirstRunFolderIn(benchFolder()), imports::DbfRun::FirstRun);
}
BENCHMARK(BM_ImportFromDbfFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportFromText(benchmark::State& state) {
    datafolder::QuietFrontend frontend;
    const auto files = importsources::packFilesIn(benchFolder());
    for (auto _ : state) {
        state.PauseTiming();
        auto module = freshTables(frontend);
        state.ResumeTiming();
        for (const fs::path& file : files)
            if (const auto told = imports::importFromText(*module, file, false)) state.SkipWithError(told->text.c_str());
        state.PauseTiming();
        checkLoaded(state, *module);
        module.reset();
        state.ResumeTiming();
    }
    state.counters["documents"] = double(kQuestionnaires + kIndividuals);
}
BENCHMARK(BM_ImportFromText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
