#include "place_words.h"

#include <algorithm>
#include <array>

#include "codec/cp1251.h"
#include "text_utils.h"

namespace nortak {

using namespace codec::literals;

namespace {

// Fragments that give the district's kind away, anywhere in the name.
constexpr std::array kDistrictFragments = {
    "РАЙОН "_w, " РАЙОН"_w, "РАЙОНА "_w, "РАЙ "_w,  " РАЙ"_w,   "Р-Н "_w,  " Р-Н"_w,
    "Р-НА "_w,  "Р-ОН "_w,  " Р-ОН"_w,  "Р-ОНА "_w, " РАЙ."_w, "РАЙ. "_w,
};

// A region name holds at least one of these.
constexpr std::array kRegionWords = {"ОБЛАСТЬ"_w, " КРАЙ"_w, "РЕСПУБЛИКА"_w, "КРАЙ "_w};

// The kind of settlement: at the start of the name, inside it between
// blanks, or as its last word.
constexpr std::array kSettlementPrefixes = {"ГОРОД "_w, "ДЕРЕВНЯ "_w, "СЕЛО "_w, "Г "_w, "Д "_w, "С "_w};
constexpr std::array kSettlementInner = {" ГОРОД "_w, " ДЕРЕВНЯ "_w, " СЕЛО "_w};
constexpr std::array kSettlementLast = {" ГОРОД"_w, " ДЕРЕВНЯ"_w, " СЕЛО"_w};

template <std::size_t N>
bool holdsAny(const std::array<std::string_view, N>& words, std::string_view value) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return posCI(word, value) != 0; });
}

}  // namespace

bool hasDistrictWord(std::string_view district) { return holdsAny(kDistrictFragments, district); }

bool hasRegionWord(std::string_view region) { return holdsAny(kRegionWords, region); }

bool hasSettlementWord(std::string_view town) {
    const auto startsWith = [&](std::string_view word) { return posCI(word, town) == 1; };
    // Only the word's first occurrence counts, and it must end the name.
    const auto ends = [&](std::string_view word) {
        return town.size() >= word.size() && posCI(word, town) == town.size() - word.size() + 1;
    };
    return std::any_of(kSettlementPrefixes.begin(), kSettlementPrefixes.end(), startsWith) ||
           holdsAny(kSettlementInner, town) || std::any_of(kSettlementLast.begin(), kSettlementLast.end(), ends);
}

}  // namespace nortak
