#include "sort_keys.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "collation.h"

namespace ambrel::dataset {
namespace {

// The rows' keys lie one after another in one buffer; the first bytes of
// each are kept beside its slot as numbers, which settle most comparisons
// without reaching into the buffer.
struct Entry {
    std::uint64_t head[3];
    std::size_t at;
    std::uint32_t size;
    Slot slot;
};
constexpr std::size_t kHeadBytes = sizeof(Entry::head);

// Signed numbers as unsigned ones of the same order, most significant byte
// first.
char* writeNumber(std::int64_t value, char* out) {
    const std::uint64_t u = static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63);
    for (int shift = 56; shift >= 0; shift -= 8) *out++ = static_cast<char>(u >> shift);
    return out;
}

// The longest key a row can have: a null flag and the value of each column
// of the order, then the storage key.
std::size_t longestKey(const Schema& schema, const std::vector<int>& order) {
    std::size_t length = 8;
    for (const int column : order) {
        const ColumnDef& c = schema.columns[std::size_t(column)];
        length += 1 + (c.type == ColumnType::Text ? sortKeyLength(std::size_t(c.width)) : 8);
    }
    return length;
}

char* writeRowKey(const RowStore& store, const Schema& schema, const std::vector<int>& order, Slot slot, char* out) {
    for (const int column : order) {
        const bool null = store.isNull(slot, column);
        *out++ = null ? 0 : 1;
        if (null) continue;
        if (schema.columns[std::size_t(column)].type == ColumnType::Text)
            out = writeSortKey(store.textView(slot, column), out);
        else
            out = writeNumber(store.integerAt(slot, column), out);
    }
    return writeNumber(store.key(slot), out);
}

// Eight bytes of a key from a place, zeros past its end: a key that ends
// within the head never ties with another, since no row's key begins
// another's.
std::uint64_t eightBytes(const char* key, std::size_t size, std::size_t from) {
    std::uint64_t v = 0;
    for (std::size_t i = from; i < from + 8; ++i) v = v << 8 | (i < size ? static_cast<unsigned char>(key[i]) : 0u);
    return v;
}

}  // namespace

bool sortByKeys(const RowStore& store, const Schema& schema, const std::vector<int>& order, std::vector<Slot>& slots) {
    for (const int column : order)
        if (schema.columns[std::size_t(column)].type == ColumnType::Float) return false;
    // Room for the longest keys; only what the keys fill is ever touched.
    const auto keys = std::make_unique_for_overwrite<char[]>(slots.size() * longestKey(schema, order));
    std::vector<Entry> entries(slots.size());
    char* end = keys.get();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        char* const key = end;
        end = writeRowKey(store, schema, order, slots[i], key);
        const auto size = std::size_t(end - key);
        entries[i] = {{eightBytes(key, size, 0), eightBytes(key, size, 8), eightBytes(key, size, 16)}, std::size_t(key - keys.get()),
                      std::uint32_t(size), slots[i]};
    }
    const char* const data = keys.get();
    std::sort(entries.begin(), entries.end(), [data](const Entry& a, const Entry& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        if (a.head[2] != b.head[2]) return a.head[2] < b.head[2];
        const std::size_t common = std::min(a.size, b.size);
        if (common > kHeadBytes)
            if (const int c = std::memcmp(data + a.at + kHeadBytes, data + b.at + kHeadBytes, common - kHeadBytes))
                return c < 0;
        return a.size < b.size;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) slots[i] = entries[i].slot;
    return true;
}

}  // namespace ambrel::dataset
