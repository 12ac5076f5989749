// Throughput of the rules that every text field of a file passes through.
#include <benchmark/benchmark.h>

#include "char_classes.h"
#include "codec/cp1251.h"
#include "error_list.h"
#include "identifiers.h"

using namespace nortak;
using namespace codec::literals;

static void BM_CheckTextAddress(benchmark::State& state) {
    const std::string_view address = "УЛ. ЛЕСНАЯ, Д. 12, КВ. 4 - ЗАРЕЧНЫЙ  "_w;
    for (auto _ : state) {
        resetErrors();
        benchmark::DoNotOptimize(checkText(address, kAddressChars, TextMode::TextLowerAllowed));
    }
}
BENCHMARK(BM_CheckTextAddress);

static void BM_PersonalNumber(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(isPersonalNumber("3150475A001PB8", false));
        benchmark::DoNotOptimize(personalNumberConsistency("3150475A001PB8", "М"_w, "15/04/1975"));
    }
}
BENCHMARK(BM_PersonalNumber);

static void BM_Utf8RoundTrip(benchmark::State& state) {
    const std::string line(std::string("ПУ-3=И=ИВАНОВ=ИВАН=ИВАНОВИЧ=3150475A001PB8="_w));
    for (auto _ : state) benchmark::DoNotOptimize(codec::fromUtf8(codec::toUtf8(line)));
}
BENCHMARK(BM_Utf8RoundTrip);
