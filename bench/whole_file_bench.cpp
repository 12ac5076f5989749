// The whole-file check on generated packs of growing size, beside a baseline
// that only reads the same file and splits it into lines and fields: the
// ratio of the two is the cost of the check itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "clock.h"
#include "nortak.h"
#include "pack_file/pack_text.h"
#include "pack_generator.h"

namespace {

namespace fs = std::filesystem;

// A pack written once into a folder of its own.
class PackOnDisk {
public:
    explicit PackOnDisk(const std::string& text) : bytes_(text.size()) {
        std::string pattern = (fs::temp_directory_path() / "nortak-bench-XXXXXX").string();
        folder_ = std::string(mkdtemp(pattern.data())) + "/";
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

}  // namespace
