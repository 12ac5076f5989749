// Making electronic documents without the window on an office's largest
// sets: one ПУ-2 with 7,955 movement rows (a full pack) and 2,000 ПУ-3
// documents with their twelve month rows and a period of service each
// (eleven packs), each against writing the same bytes into the same files
// the same way (a temporary file replacing the target once complete), and
// ten times as many ПУ-3 documents, whose time must grow tenfold, not a
// hundredfold. The writer's time beyond that is reading the tables, laying
// out the lines and marking every document written (one post each, a
// pack's documents in one transaction of their table's file, then the
// counter). Then the
// packs written moved into the archive, as "Yes" to the archive question
// does. Last, what a start without the record of pack files costs once: the
// working set's packs, formed and declined, each found again under a
// second number the record does not know, so that every file is read and
// its documents looked up among the tables'.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "archive/pack_mover.h"
#include "data_folder.h"
#include "file_output/whole_file.h"
#include "pack_file/pack_format.h"
#include "pack_writer/pack_survey.h"
#include "pack_writer/pack_writer.h"

using namespace ambrel;
using namespace datafolder;

namespace {

// A data folder with the payer, ПУ-3 documents with their month and service
// rows, and one ПУ-2 with its movement rows.
fs::path workingSet(int individuals, int movements) {
    const fs::path folder = newDataFolder("pack-bench-");
    writeTable(folder, TableId::OSV,
               {{{"NKODUNN", Value::text("100000007")}, {"NKPL", Value::text("123456789")},
                 {"CNPL", text("ООО РОМАШКА")}, {"NPACH", Value::integer(1)}}});
    writeIndividuals(folder, individuals, 2002, 125000, 43750, [](int) -> Row {
        return {{"CTIPF", text("И")},           {"CNZL", Value::text("3010170A001PB7")},
                {"CFZL", text("ИВАНОВ")},       {"CIZL", text("ИВАН")},
                {"COZL", text("ИВАНОВИЧ")},     {"CKKZL", Value::text("01")},
                {"DDOC", day(2003, 1, 15)},     {"PERIOD", Value::text("1234")},
                {"GOD", Value::text("2002")}};
    });
    writeMovements(folder,
                   {{"CTIPF", text("И")}, {"CTELNAN", Value::text("2001122")}, {"DDOC", day(2003, 1, 15)},
                    {"PERIOD", Value::text("1234")}, {"GOD", Value::text("2002")}},
                   movements, [](int) -> Row {
                       return {{"CFZL", text("ПЕТРОВ")}, {"CIZL", text("ПЕТР")}, {"COZL", text("ПЕТРОВИЧ")},
                               {"CNZL", Value::text("3010170A001PB7")}, {"DPRI", day(2002, 5, 1)},
                               {"NKVDP", Value::text("01")}};
                   });
    return folder;
}

const pack_writer::FormChoice kPu2{false, true, false};
const pack_writer::FormChoice kPu3{false, false, true};

// The packs that the writer makes of a fresh working set: file names and
// bytes.
std::vector<std::pair<std::string, std::string>> writtenPacks(int individuals, int movements,
                                                              pack_writer::FormChoice forms) {
    const fs::path folder = workingSet(individuals, movements);
    std::vector<std::pair<std::string, std::string>> out;
    {
        OpenedData opened(folder);
        const pack_writer::Generation g = pack_writer::generateElectronicDocuments(opened.data, forms);
        if (!g.failure.ok()) throw std::runtime_error(g.failure.message());
        for (const pack_writer::WrittenPack& pack : g.packs) {
            std::ifstream in(pack_writer::packFolder(folder) / pack.fileName, std::ios::binary);
            out.emplace_back(pack.fileName, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    fs::remove_all(folder);
    return out;
}

// `again`: the working set was formed and declined before, untimed: the
// timed forming reads each earlier pack file before it removes it.
void form(benchmark::State& state, int individuals, int movements, pack_writer::FormChoice forms, bool again = false) {
    double files = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = workingSet(individuals, movements);
        {
            auto opened = std::make_unique<OpenedData>(folder);
            if (again) {
                dataset::Table& payer = opened->data.table(TableId::OSV);
                const int counter = pack_writer::packCounter(payer);
                const pack_writer::Generation first = pack_writer::generateElectronicDocuments(opened->data, forms);
                if (!first.failure.ok() || !pack_writer::setPackCounter(payer, counter).ok())
                    state.SkipWithError("the first forming");
            }
            state.ResumeTiming();
            const pack_writer::Generation g = pack_writer::generateElectronicDocuments(opened->data, forms);
            state.PauseTiming();
            if (!g.failure.ok()) state.SkipWithError(g.failure.message().c_str());
            files = double(g.packs.size());
            bytes = 0;
            for (const auto& entry : fs::directory_iterator(pack_writer::packFolder(folder)))
                bytes += double(entry.file_size());
        }
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["files"] = files;
    state.counters["bytes"] = bytes;
}

// The same files written whole, each through its own temporary file.
void writeSameBytes(benchmark::State& state, int individuals, int movements, pack_writer::FormChoice forms) {
    const auto packs = writtenPacks(individuals, movements, forms);
    const fs::path folder = benchfolder::makeTempFolder("pack-bench-bytes-");
    double bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& [name, content] : packs) {
            if (!fileio::writeWholeFile(folder / name, content).ok()) state.SkipWithError("write");
            bytes += double(content.size());
        }
    }
    state.counters["files"] = double(packs.size());
    state.counters["bytes"] = bytes;
    fs::remove_all(folder);
}

// The packs of a fresh working set written untimed, then moved.
void move(benchmark::State& state, int individuals, int movements, pack_writer::FormChoice forms) {
    double documents = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = workingSet(individuals, movements);
        {
            auto opened = std::make_unique<OpenedData>(folder);
            const pack_writer::Generation g = pack_writer::generateElectronicDocuments(opened->data, forms);
            if (!g.failure.ok()) state.SkipWithError(g.failure.message().c_str());
            state.ResumeTiming();
            const dataset::Status moved = archive::movePacksToArchive(opened->data, g.registry);
            state.PauseTiming();
            if (!moved.ok()) state.SkipWithError(moved.message().c_str());
            documents = 0;
            for (const TableId id : {TableId::APU2, TableId::APU3})
                documents += opened->data.table(id).count({}, dataset::Scope::AllRows);
        }
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["documents"] = documents;
}

// The packs of a fresh working set formed and declined, each copied under
// a number of its own that no record knows; the survey of the folder timed.
void survey(benchmark::State& state, int individuals) {
    double read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = workingSet(individuals, 0);
        {
            auto opened = std::make_unique<OpenedData>(folder);
            const pack_writer::Generation g = pack_writer::generateElectronicDocuments(opened->data, kPu3);
            if (!g.failure.ok()) state.SkipWithError(g.failure.message().c_str());
            const fs::path packs = pack_writer::packFolder(folder);
            for (std::size_t i = 0; i < g.packs.size(); ++i)
                fs::copy_file(packs / g.packs[i].fileName, packs / packfile::packFileName(int(50000 + i), false));
            state.ResumeTiming();
            pack_writer::PackFileSurvey found;
            const dataset::Status s = pack_writer::surveyPackFiles(opened->data.tables(), &found);
            state.PauseTiming();
            if (!s.ok()) state.SkipWithError(s.message().c_str());
            read = found.read;
        }
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["read"] = read;
}

void BM_FormPu2Pack(benchmark::State& state) { form(state, 0, int(state.range(0)), kPu2); }
BENCHMARK(BM_FormPu2Pack)->Arg(7955)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WritePu2PackBytes(benchmark::State& state) { writeSameBytes(state, 0, int(state.range(0)), kPu2); }
BENCHMARK(BM_WritePu2PackBytes)->Arg(7955)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FormPu3Packs(benchmark::State& state) { form(state, int(state.range(0)), 0, kPu3); }
BENCHMARK(BM_FormPu3Packs)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormPu3Packs)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FormPu3PacksAgain(benchmark::State& state) { form(state, int(state.range(0)), 0, kPu3, true); }
BENCHMARK(BM_FormPu3PacksAgain)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormPu3PacksAgain)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WritePu3PackBytes(benchmark::State& state) { writeSameBytes(state, int(state.range(0)), 0, kPu3); }
BENCHMARK(BM_WritePu3PackBytes)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MovePu2Pack(benchmark::State& state) { move(state, 0, int(state.range(0)), kPu2); }
BENCHMARK(BM_MovePu2Pack)->Arg(7955)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MovePu3Packs(benchmark::State& state) { move(state, int(state.range(0)), 0, kPu3); }
BENCHMARK(BM_MovePu3Packs)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MovePu3Packs)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SurveyUnknownPackFiles(benchmark::State& state) { survey(state, int(state.range(0))); }
BENCHMARK(BM_SurveyUnknownPackFiles)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurveyUnknownPackFiles)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
