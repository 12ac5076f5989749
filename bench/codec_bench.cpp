// Converting a whole pack from Windows-1251 to UTF-8, as the checking
// program does to show a file: the codec beside the C library's iconv over
// the same text, a piece at a time into one reused buffer (the least any
// converter does), and beside a plain copy of the text. Packs are mostly
// ASCII with Cyrillic tags and names.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "codec/cp1251.h"
#include "pack_generator.h"

namespace {

void report(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_CodecToUtf8(benchmark::State& state) {
    const std::string text = packgen::movementPack(state.range(0), false);
    for (auto _ : state) benchmark::DoNotOptimize(codec::toUtf8(text));
    report(state, text);
}

void BM_IconvToUtf8(benchmark::State& state) {
    const std::string text = packgen::movementPack(state.range(0), false);
    const iconv_t converter = iconv_open("UTF-8", "CP1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv from CP1251");
    constexpr std::size_t kPiece = 1 << 15;
    const std::unique_ptr<char[]> utf8(new char[3 * kPiece]);
    for (auto _ : state) {
        for (std::size_t at = 0; at < text.size(); at += kPiece) {
            char* from = const_cast<char*>(text.data() + at);
            char* to = utf8.get();
            std::size_t fromLeft = std::min(kPiece, text.size() - at), toLeft = 3 * kPiece;
            iconv(converter, &from, &fromLeft, &to, &toLeft);
            benchmark::DoNotOptimize(to);
            benchmark::ClobberMemory();
        }
    }
    iconv_close(converter);
    report(state, text);
}

// A plain copy of the text into a new one: what any conversion into a new
// text pays at least for its memory, which on a large file is most of it.
void BM_CopyText(benchmark::State& state) {
    const std::string text = packgen::movementPack(state.range(0), false);
    for (auto _ : state) benchmark::DoNotOptimize(std::string(text));
    report(state, text);
}

// A ПУ-2 pack of 7,955 rows (the largest legal one, 0.4 MB) and of a
// million (53 MB).
BENCHMARK(BM_CodecToUtf8)->Arg(7955)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvToUtf8)->Arg(7955)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyText)->Arg(7955)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
