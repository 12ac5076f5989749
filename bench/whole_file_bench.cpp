// The whole-file check on generated packs of growing size, beside
// baselines that only read the same file: splitting it into lines and
// fields, or converting it to UTF-8 with iconv. The ratio of the two is
// the cost of the check itself; the check should scale like the bare pass.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "clock.h"
#include "nortak.h"
#include "pack_file/pack_text.h"
#include "pack_generator.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A pack written once into a folder of its own.
class PackOnDisk {
public:
    explicit PackOnDisk(const std::string& text) : bytes_(text.size()) {
        folder_ = benchfolder::makeTempFolder("nortak-bench-").string() + "/";
        file_ = folder_ + "00001.txt";
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file_.c_str(), "wb"), &std::fclose);
        std::fwrite(text.data(), 1, text.size(), out.get());
        for (const char c : text) lines_ += c == '\n';
    }
    ~PackOnDisk() { fs::remove_all(folder_); }

    const std::string& file() const { return file_; }
    const std::string& folder() const { return folder_; }
    std::size_t bytes() const { return bytes_; }
    long lines() const { return lines_; }

private:
    std::string folder_, file_;
    std::size_t bytes_;
    long lines_ = 0;
};

void report(benchmark::State& state, const PackOnDisk& pack) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pack.bytes()));
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(pack.lines()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(pack.lines());
}

std::string readFile(const std::string& name) {
    std::string text;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(name.c_str(), "rb"), &std::fclose);
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) text.append(buffer, got);
    return text;
}

// The process's resident memory in bytes: now ("VmRSS") or at its peak
// ("VmHWM").
std::size_t residentBytes(std::string_view which) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(which)) return std::stoul(line.substr(which.size() + 1)) * 1024;
    return 0;
}

// Makes the peak the resident memory of now.
void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Reading the file and converting it to UTF-8 a piece at a time through the
// C library's iconv, as the iconv program does: the least any reader of the
// file does.
double convertSeconds(const PackOnDisk& pack) {
    const auto start = Clock::now();
    const iconv_t converter = iconv_open("UTF-8", "CP1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv from CP1251");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(pack.file().c_str(), "rb"), &std::fclose);
    constexpr std::size_t kPiece = 1 << 15;
    std::unique_ptr<char[]> piece(new char[kPiece]), utf8(new char[3 * kPiece]);
    for (std::size_t got; (got = std::fread(piece.get(), 1, kPiece, in.get())) > 0;) {
        char* from = piece.get();
        char* to = utf8.get();
        std::size_t fromLeft = got, toLeft = 3 * kPiece;
        iconv(converter, &from, &fromLeft, &to, &toLeft);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
    iconv_close(converter);
    return secondsSince(start);
}

double checkSeconds(const PackOnDisk& pack) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(CHECKFILE(pack.file().c_str(), pack.folder().c_str()));
    return secondsSince(start);
}

void checkFile(benchmark::State& state, const std::string& text) {
    const nortak::FixedToday today(std::chrono::year{2004} / 12 / 31);
    const PackOnDisk pack(text);
    double result = 0;
    for (auto _ : state) benchmark::DoNotOptimize(result = CHECKFILE(pack.file().c_str(), pack.folder().c_str()));
    report(state, pack);
    state.counters["result"] = result;
}

void readAndSplit(benchmark::State& state, const std::string& text) {
    const PackOnDisk pack(text);
    for (auto _ : state) {
        const std::string content = readFile(pack.file());
        long fields = 0;
        packfile::forEachLine(content, [&](std::string_view line) {
            for (std::size_t at = 0; (at = line.find(packfile::kSeparator, at)) != std::string_view::npos; ++at)
                ++fields;
        });
        benchmark::DoNotOptimize(fields);
    }
    report(state, pack);
}

// ПУ-3 packs of 200 documents (the largest legal pack) up to a million lines.
void BM_CheckIndividualPack(benchmark::State& state) { checkFile(state, packgen::individualPack(state.range(0))); }
void BM_ReadIndividualPack(benchmark::State& state) { readAndSplit(state, packgen::individualPack(state.range(0))); }
BENCHMARK(BM_CheckIndividualPack)->Arg(200)->Arg(2000)->Arg(66667)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIndividualPack)->Arg(200)->Arg(2000)->Arg(66667)->Unit(benchmark::kMillisecond);

// A ПУ-2 document of the largest legal size, with distinct people and with
// one person throughout (every row's duplicate scan walks to the end).
void BM_CheckMovementPack(benchmark::State& state) {
    checkFile(state, packgen::movementPack(state.range(0), state.range(1) != 0));
}
void BM_ReadMovementPack(benchmark::State& state) {
    readAndSplit(state, packgen::movementPack(state.range(0), state.range(1) != 0));
}
BENCHMARK(BM_CheckMovementPack)->Args({7955, 0})->Args({7955, 1})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMovementPack)->Args({7955, 0})->Args({7955, 1})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// One ПУ-2 document of distinct people: the check and the bare read and
// conversion of the same file, one after the other in each iteration, and
// their ratio; with the peak memory that one check adds against the file's
// size.
void BM_CheckAgainstConvert(benchmark::State& state) {
    const nortak::FixedToday today(std::chrono::year{2004} / 12 / 31);
    const PackOnDisk pack(packgen::movementPack(state.range(0), false));
    double check = 0, convert = 0;
    for (auto _ : state) {
        convert += convertSeconds(pack);
        resetResidentPeak();
        const std::size_t before = residentBytes("VmRSS");
        const double seconds = checkSeconds(pack);
        const double added = static_cast<double>(residentBytes("VmHWM") - before) / static_cast<double>(pack.bytes());
        state.counters["peak/file"] = std::max(state.counters["peak/file"].value, added);
        check += seconds;
        state.SetIterationTime(seconds);
    }
    report(state, pack);
    state.counters["check ms"] = 1000 * check / static_cast<double>(state.iterations());
    state.counters["convert ms"] = 1000 * convert / static_cast<double>(state.iterations());
    state.counters["ratio"] = check / convert;
}
// Several iterations even of the largest file: the first check in a process
// also pays for memory the system has not handed out before.
BENCHMARK(BM_CheckAgainstConvert)
    ->Arg(100000)
    ->Arg(1000000)
    ->MinTime(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same check at ten times the rows, in one run: how its time grows.
void BM_CheckGrowth(benchmark::State& state) {
    const nortak::FixedToday today(std::chrono::year{2004} / 12 / 31);
    const PackOnDisk small(packgen::movementPack(state.range(0), false));
    const PackOnDisk large(packgen::movementPack(10 * state.range(0), false));
    double smallSeconds = 0, largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += checkSeconds(small);
        const double seconds = checkSeconds(large);
        largeSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["growth"] = largeSeconds / smallSeconds;
}
BENCHMARK(BM_CheckGrowth)->Arg(100000)->MinTime(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
