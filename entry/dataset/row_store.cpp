#include "row_store.h"

#include <cstring>

namespace ambrel::dataset {
namespace {

// Slot layout: key (8 bytes), alive flag (1), then per stored column a null
// flag and its value: text as a 2-byte length and the width in bytes, the
// small integers and dates as 4 bytes, other numbers as 8; the automatic
// number has no bytes of its own, being the row's key.
constexpr std::size_t kHeader = 9;

std::size_t valueBytes(const ColumnDef& c) {
    switch (c.type) {
        case ColumnType::Text: return 2 + std::size_t(c.width);
        case ColumnType::Int16:
        case ColumnType::Int32:
        case ColumnType::Date: return 4;
        case ColumnType::AutoInc: return 0;
        default: return 8;
    }
}

// About this many bytes a block: few enough blocks for a table of millions
// of rows, little room unused in a table of a few.
constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

RowStore::RowStore(const Schema& schema) {
    std::size_t at = kHeader;
    for (const auto& c : schema.columns) {
        types_.push_back(c.type);
        widths_.push_back(c.width);
        offset_.push_back(static_cast<std::uint32_t>(at));
        stored_.push_back(c.stored());
        valueBytes_.push_back(static_cast<std::uint16_t>(c.stored() ? valueBytes(c) : 0));
        if (!c.stored()) continue;
        at += 1 + valueBytes_.back();
    }
    stride_ = at;
    while ((std::size_t(2) << blockShift_) * stride_ <= kBlockBytes) ++blockShift_;
    blockMask_ = (Slot{1} << blockShift_) - 1;
}

Slot RowStore::add(std::int64_t key) {
    Slot slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = limit_++;
        if ((slot >> blockShift_) == blocks_.size())
            blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(std::size_t(blockMask_ + 1) * stride_));
    }
    // Only the flags are written: a null value's bytes are never read, and
    // clearing whole records would cost a large table's loading much of its
    // time.
    unsigned char* row = bytes(slot);
    std::memcpy(row, &key, 8);
    row[8] = 1;
    for (std::size_t c = 0; c < offset_.size(); ++c)
        if (stored_[c]) row[offset_[c]] = 1;
    ++count_;
    return slot;
}

void RowStore::remove(Slot slot) {
    bytes(slot)[8] = 0;
    free_.push_back(slot);
    --count_;
}

void RowStore::clear() {
    blocks_.clear();
    limit_ = 0;
    free_.clear();
    count_ = 0;
}

std::int64_t RowStore::key(Slot slot) const {
    std::int64_t k;
    std::memcpy(&k, bytes(slot), 8);
    return k;
}

std::string_view RowStore::textView(Slot slot, int column) const {
    const unsigned char* p = bytes(slot) + offset_[column];
    std::uint16_t len;
    std::memcpy(&len, p + 1, 2);
    return {reinterpret_cast<const char*>(p + 3), len};
}

std::int64_t RowStore::integerAt(Slot slot, int column) const {
    const unsigned char* p = bytes(slot) + offset_[column] + 1;
    switch (valueBytes_[column]) {
        case 0: return key(slot);
        case 4: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: {
            std::int64_t v;
            std::memcpy(&v, p, 8);
            return v;
        }
    }
}

double RowStore::realAt(Slot slot, int column) const {
    double v;
    std::memcpy(&v, bytes(slot) + offset_[column] + 1, 8);
    return v;
}

Value RowStore::get(Slot slot, int column) const {
    if (isNull(slot, column)) return {};
    switch (types_[column]) {
        case ColumnType::Text: return Value::text(textView(slot, column));
        case ColumnType::Date: return Value::date(Date{static_cast<std::int32_t>(integerAt(slot, column))});
        case ColumnType::DateTime: return Value::dateTime(DateTime{integerAt(slot, column)});
        case ColumnType::Float: return Value::real(realAt(slot, column));
        default: return Value::integer(integerAt(slot, column));
    }
}

void RowStore::set(Slot slot, int column, const Value& value) {
    unsigned char* p = bytes(slot) + offset_[column];
    p[0] = value.isNull() ? 1 : 0;
    if (value.isNull()) return;
    switch (value.kind()) {
        case Value::Kind::Text: {
            const std::string& s = value.asText();
            const auto len = static_cast<std::uint16_t>(s.size() < std::size_t(widths_[column]) ? s.size() : widths_[column]);
            std::memcpy(p + 1, &len, 2);
            std::memcpy(p + 3, s.data(), len);
            break;
        }
        case Value::Kind::Real: {
            const double d = value.asReal();
            std::memcpy(p + 1, &d, 8);
            break;
        }
        default: {
            const std::int64_t v = value.kind() == Value::Kind::Date       ? value.asDate().days
                                   : value.kind() == Value::Kind::DateTime ? value.asDateTime().ms
                                                                           : value.asInteger();
            if (valueBytes_[column] == 4) {
                const auto narrow = static_cast<std::int32_t>(v);
                std::memcpy(p + 1, &narrow, 4);
            } else if (valueBytes_[column] == 8) {
                std::memcpy(p + 1, &v, 8);
            }
        }
    }
}

}  // namespace ambrel::dataset
