#include "number_coding.h"

#include "codec/cp1251.h"

namespace nortak {

using namespace codec::literals;

namespace {

// The plain alphabet is exactly the characters of a number; the code
// alphabet pairs each with a Cyrillic capital that has no Latin look-alike,
// so a coded number never passes for a plain one. Coded numbers are stored
// in table and pack files: this pairing must never change.
constexpr std::string_view kPlain = "0123456789ABCEFGHKMPV";
constexpr std::string_view kCoded = "БГДЖЗИЙЛПУФЦЧШЩЪЫЬЭЮЯ"_w;
static_assert(kPlain.size() == 21 && kCoded.size() == 21);

std::string translate(std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text.size(), '-');
    for (std::size_t i = 0; i < text.size(); ++i)
        if (const std::size_t at = from.find(text[i]); at != std::string_view::npos) out[i] = to[at];
    return out;
}

}  // namespace

std::string codeNumber(std::string_view plain) { return translate(plain, kPlain, kCoded); }
std::string decodeNumber(std::string_view coded) { return translate(coded, kCoded, kPlain); }

bool isCodedNumber(std::string_view value) {
    return !value.empty() && value.find_first_not_of(kCoded) == std::string_view::npos;
}

}  // namespace nortak
