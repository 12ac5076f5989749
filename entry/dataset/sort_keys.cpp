#include "sort_keys.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "collation.h"

namespace ambrel::dataset {
namespace {

// A row's key lies in one buffer shared by all rows; its first bytes are
// kept beside the slot as numbers, which settle most comparisons without
// reaching into the buffer.
struct Entry {
    std::uint64_t head[2];
    std::size_t at;
    std::uint32_t size;
    Slot slot;
};
constexpr std::size_t kHeadBytes = sizeof(Entry::head);

// Signed numbers as unsigned ones of the same order, most significant byte
// first.
void appendNumber(std::int64_t value, std::string& key) {
    const std::uint64_t u = static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63);
    for (int shift = 56; shift >= 0; shift -= 8) key.push_back(static_cast<char>(u >> shift));
}

// Eight bytes of the key from a place, zeros past its end: a key that ends
// within the head never ties with another, since no row's key begins
// another's.
std::uint64_t eightBytes(std::string_view key, std::size_t from) {
    std::uint64_t v = 0;
    for (std::size_t i = from; i < from + 8; ++i) v = v << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return v;
}

void appendRowKey(const RowStore& store, const Schema& schema, const std::vector<int>& order, Slot slot,
                  std::string& keys) {
    for (const int column : order) {
        if (store.isNull(slot, column)) {
            keys.push_back(0);
            continue;
        }
        keys.push_back(1);
        if (schema.columns[std::size_t(column)].type == ColumnType::Text)
            appendSortKey(store.textView(slot, column), keys);
        else
            appendNumber(store.integerAt(slot, column), keys);
    }
    appendNumber(store.key(slot), keys);
}

}  // namespace

bool sortByKeys(const RowStore& store, const Schema& schema, const std::vector<int>& order, std::vector<Slot>& slots) {
    for (const int column : order)
        if (schema.columns[std::size_t(column)].type == ColumnType::Float) return false;
    std::string keys;
    keys.reserve(slots.size() * 48);
    std::vector<Entry> entries;
    entries.reserve(slots.size());
    for (const Slot slot : slots) {
        const std::size_t at = keys.size();
        appendRowKey(store, schema, order, slot, keys);
        const std::string_view key = std::string_view(keys).substr(at);
        entries.push_back({{eightBytes(key, 0), eightBytes(key, 8)}, at, std::uint32_t(key.size()), slot});
    }
    const char* const data = keys.data();
    std::sort(entries.begin(), entries.end(), [data](const Entry& a, const Entry& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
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
