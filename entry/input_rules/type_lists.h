// The document type pick lists of the three forms and the type last chosen
// for each: a new document takes the entry last chosen for its form.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace ambrel::input_rules {

enum class Form { PU1, PU2, PU3 };

// The entries of the grids' type column, in their order (Windows-1251);
// the first character of an entry is the type stored.
std::span<const std::string_view> typeList(Form form);

// The index of the last entry that contains the typed text (case counts;
// an empty text is in no entry), or previous when none does.
int typePickFor(Form form, std::string_view typed, int previous);

// The entry last chosen per form; after start the second entry for ПУ-2
// and the first for the others.
struct TypePicks {
    std::array<int, 3> index = {0, 1, 0};

    int& operator[](Form form) { return index[static_cast<int>(form)]; }
    int operator[](Form form) const { return index[static_cast<int>(form)]; }
    // The entry a new document of the form takes.
    std::string_view entry(Form form) const;
};

}  // namespace ambrel::input_rules
