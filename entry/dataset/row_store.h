// The rows of an open table, held whole in memory as fixed-size record
// buffers in blocks of equal size: each row is a slot of a block, freed
// slots are reused. A growing table only adds blocks, so that loading
// millions of rows never copies the rows loaded before nor holds room it
// does not use. A row carries its storage key (the row's identity in the
// file and the tie-break of every order) and the stored columns of the
// schema; a calculated column has no place in the buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "schema.h"

namespace ambrel::dataset {

using Slot = std::uint32_t;
inline constexpr Slot kNoSlot = ~Slot{0};

class RowStore {
public:
    explicit RowStore(const Schema& schema);

    Slot add(std::int64_t key);  // a row of nulls
    void remove(Slot slot);
    void clear();

    std::size_t count() const { return count_; }
    Slot slotLimit() const { return limit_; }
    bool alive(Slot slot) const { return slot < slotLimit() && bytes(slot)[8] != 0; }

    std::int64_t key(Slot slot) const;
    bool isNull(Slot slot, int column) const { return bytes(slot)[offset_[column]] != 0; }
    Value get(Slot slot, int column) const;
    // The value must already have the column's kind and range (text cut to
    // width, a small integer within 32 bits); an automatic number is the
    // row's key.
    void set(Slot slot, int column, const Value& value);

    // Raw reads for ordering and filtering without building values.
    std::string_view textView(Slot slot, int column) const;
    std::int64_t integerAt(Slot slot, int column) const;  // also dates and date-times
    double realAt(Slot slot, int column) const;

private:
    const unsigned char* bytes(Slot slot) const {
        return blocks_[slot >> blockShift_].get() + std::size_t(slot & blockMask_) * stride_;
    }
    unsigned char* bytes(Slot slot) {
        return blocks_[slot >> blockShift_].get() + std::size_t(slot & blockMask_) * stride_;
    }

    std::vector<ColumnType> types_;
    std::vector<int> widths_;
    std::vector<bool> stored_;
    std::vector<std::uint32_t> offset_;  // per column; calculated columns unused
    std::vector<std::uint16_t> valueBytes_;  // per column, after its null flag
    std::size_t stride_ = 0;
    unsigned blockShift_ = 0;  // a block holds 2^blockShift_ slots
    Slot blockMask_ = 0;
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    Slot limit_ = 0;  // slots handed out: those below are in blocks_
    std::vector<Slot> free_;
    std::size_t count_ = 0;
};

}  // namespace ambrel::dataset
