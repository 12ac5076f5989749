// Order of Windows-1251 text in the tables: signs and digits first, then the
// Latin letters, then the Cyrillic alphabet with Ё after Е (and the
// Belarusian І after И, Ў after У); letter case counts only between texts
// that are otherwise equal, and bytes decide last.
#pragma once

#include <cstddef>
#include <string_view>

namespace ambrel::dataset {

int compareText(std::string_view a, std::string_view b);

// The sort key of a text: bytes whose plain byte order (the shorter first
// when one begins the other) is the order of compareText, so that many rows
// are sorted by keys made once each rather than by comparing the texts again
// and again. No key begins another, so keys of several columns can stand
// one after another. writeSortKey returns the end of the key it wrote.
constexpr std::size_t sortKeyLength(std::size_t textLength) { return textLength + 1 + (textLength + 7) / 8; }
char* writeSortKey(std::string_view text, char* out);

}  // namespace ambrel::dataset
