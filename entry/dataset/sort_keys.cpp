#include "sort_keys.h"

#include <algorithm>
#include <bit>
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

// Bytes in memory order as a number of the same order.
std::uint64_t toBigEndian(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
    return v;
}

// Signed numbers as unsigned ones of the same order, most significant byte
// first.
char* writeNumber(std::int64_t value, char* out) {
    const std::uint64_t u = toBigEndian(static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63));
    std::memcpy(out, &u, 8);
    return out + 8;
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
    if (from < size) std::memcpy(&v, key + from, std::min<std::size_t>(8, size - from));
    return toBigEndian(v);
}

}  // namespace

bool sortByKeys(const RowStore& store, const Schema& schema, const std::vector<int>& order, std::vector<Slot>& slots) {
    for (const int column : order)
        if (schema.columns[std::size_t(column)].type == ColumnType::Float) return false;
    // Room for the longest keys; only what the keys fill is ever touched.
    const auto keys = std::make_unique_for_overwrite<char[]>(slots.size() * longestKey(schema, order));
    std::vector<Entry> entries;
    entries.reserve(slots.size());
    char* end = keys.get();
    for (const Slot slot : slots) {
        char* const key = end;
        end = writeRowKey(store, schema, order, slot, key);
        const auto size = std::size_t(end - key);
        entries.push_back({{eightBytes(key, size, 0), eightBytes(key, size, 8), eightBytes(key, size, 16)},
                           std::size_t(key - keys.get()), std::uint32_t(size), slot});
    }
    // The heads first, which compare as numbers; then each run of rows
    // whose heads tie, now side by side, by the rest of their keys.
    const auto headBefore = [](const Entry& a, const Entry& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        return a.head[2] < b.head[2];
    };
    std::sort(entries.begin(), entries.end(), headBefore);
    const char* const data = keys.get();
    const auto restBefore = [data](const Entry& a, const Entry& b) {
        const std::size_t common = std::min(a.size, b.size);
        if (common > kHeadBytes)
            if (const int c = std::memcmp(data + a.at + kHeadBytes, data + b.at + kHeadBytes, common - kHeadBytes))
                return c < 0;
        return a.size < b.size;
    };
    for (auto run = entries.begin(); run != entries.end();) {
        const auto next = std::find_if(run + 1, entries.end(), [&](const Entry& e) { return headBefore(*run, e); });
        if (next - run > 1) std::sort(run, next, restBefore);
        run = next;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) slots[i] = entries[i].slot;
    return true;
}

}  // namespace ambrel::dataset
