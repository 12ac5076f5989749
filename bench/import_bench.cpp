// The imports at an office's largest sizes: 10,000 ПУ-1 and 2,000 ПУ-3
// documents with their twelve month amounts and two service rows each,
// loaded from the earlier version's DBF tables and from electronic document
// files into a fresh working set.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "data_folder.h"
#include "imports/dbf_import.h"
#include "imports/pack_import.h"
#include "import_dbf_files.h"
#include "pack_generator.h"

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

constexpr long kQuestionnaires = 10000;
constexpr long kIndividuals = 2000;

// The folder of the whole run, removed when the run ends.
const fs::path& benchFolder() {
    static const benchfolder::TempFolder folder("import-bench-");
    return folder.path();
}

std::string number(long n) { return std::to_string(n); }

// The earlier version's working documents, written once.
const fs::path& dbfFolder() {
    static const fs::path folder = [] {
        const fs::path f = benchFolder() / "dbf";
        dbf_files::DbfFile questionnaires(f / "anketa.dbf", dbf_files::layout("anketa"));
        for (long i = 0; i < kQuestionnaires; ++i)
            questionnaires.add({{"CTIPF", "И"}, {"CFZL", "ИВАНОВ" + number(i)}, {"CIZL", "ИВАН"}, {"COZL", "ИВАНОВИЧ"},
                                {"CPZL", "М"}, {"DRZL", "19700517"}, {"CMRPUN", "МИНСК"}, {"CMRSTRAN", "БЕЛАРУСЬ"},
                                {"CPASSER", "МР"}, {"NPASNOM", number(1000000 + i)}, {"DPASDVYD", "19900201"},
                                {"CPASNVYD", "РОВД"}, {"CGRZL", "1"}, {"CPASLNOM", packgen::personalNumber(i)},
                                {"NPINDEX", "220000"}, {"CPADRES", "г. МИНСК, ул. ЛЕНИНА, 1"}, {"DDOC", "20040110"}});
        questionnaires.write();
        dbf_files::DbfFile individuals(f / "indsved.dbf", dbf_files::layout("indsved"));
        dbf_files::DbfFile service(f / "staj.dbf", dbf_files::layout("staj"));
        dbf_files::DbfFile months(f / "vznosy.dbf", dbf_files::layout("vznosy"));
        for (long i = 0; i < kIndividuals; ++i) {
            const std::string person = packgen::personalNumber(i);
            const dbf_files::DbfFile::Record key = {{"CTIPF", "И"}, {"CNZL", person}, {"CKKZL", "01"}, {"DDOC", "20050115"}};
            auto header = key;
            header.insert({{"CFZL", "ПЕТРОВ" + number(i)}, {"CIZL", "П"}, {"COZL", "П"}, {"DNPER", "20040101"},
                           {"DKPER", "20041231"}});
            individuals.add(header);
            for (const auto& [start, end] : {std::pair{"20040101", "20040630"}, std::pair{"20040701", "20041231"}}) {
                auto row = key;
                row.insert({{"DNPRAB", start}, {"DKPRAB", end}, {"KVD", "ТРУДУВ"}});
                service.add(row);
            }
            for (int month = 1; month <= 12; ++month) {
                auto row = key;
                row.insert({{"MES", number(month)}, {"VYPLAT", "1000"}, {"BOLNICH", "0"}, {"STVZNOS", "100"}});
                months.add(row);
            }
        }
        individuals.write();
        service.write();
        months.write();
        return f;
    }();
    return folder;
}

std::string questionnairePack(long documents) {
    using namespace codec::literals;
    std::string file = packgen::packHeader("ПУ-1"_w, documents);
    for (long d = 0; d < documents; ++d)
        packgen::addLine(file, std::string("<ПУ-1=И=123456789=ИВАНОВ"_w) + number(d) +
                                   std::string("=ИВАН=ИВАНОВИЧ=М=1=17/05/1970=МИНСК= = =БЕЛАРУСЬ=МР="_w) + number(1000000 + d) +
                                   std::string("=01/02/1990=РОВД="_w) + packgen::personalNumber(d) +
                                   std::string("=220000=АДРЕС= = =10/01/2004= = = = = =>"_w));
    return file;
}

// The electronic document files, written once.
std::vector<fs::path> packFiles() {
    static const std::vector<fs::path> files = [] {
        const fs::path f = benchFolder() / "packs";
        fs::create_directories(f);
        std::ofstream(f / "00001.txt", std::ios::binary) << questionnairePack(kQuestionnaires);
        std::ofstream(f / "00002.txt", std::ios::binary) << packgen::individualPack(kIndividuals);
        return std::vector<fs::path>{f / "00001.txt", f / "00002.txt"};
    }();
    return files;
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

void BM_ImportFromDbf(benchmark::State& state) {
    datafolder::QuietFrontend frontend;
    const fs::path folder = dbfFolder();
    for (auto _ : state) {
        state.PauseTiming();
        auto module = freshTables(frontend);
        state.ResumeTiming();
        const auto result = imports::importDbfFolder(*module, folder, imports::DbfRun::Menu);
        state.PauseTiming();
        if (!result.problems.empty()) state.SkipWithError(result.problems.front().c_str());
        checkLoaded(state, *module);
        module.reset();
        state.ResumeTiming();
    }
    state.counters["documents"] = double(kQuestionnaires + kIndividuals);
}
BENCHMARK(BM_ImportFromDbf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportFromText(benchmark::State& state) {
    datafolder::QuietFrontend frontend;
    const auto files = packFiles();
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
