/*
 * Computes a file's control number by reading it 64 KiB at a time and passing the bytes to
 * GroupFeeder. The feeder packs them into big-endian groups of four, carrying a part group across
 * reads and padding the last one with zeros. ControlSum adds each group. Any failed read gives no
 * number.
 */
#include "control_number.h"

#include <cstdint>
#include <cstdio>

#include "document_file.h"
#include "input_file/input_file.h"

namespace nortak {

namespace {

class ControlSum {
public:
    // Adds one group of four bytes; missing bytes count as 0.
    void add(const unsigned char* b) {
        // Example: lo_ 0xFFFF plus a low half 0x0002 gives 0x10001; its carry 1 goes into hi, and
        // a carry out of hi is added back into the low half.
        const std::uint32_t lo = lo_ + (b[2] << 8 | b[3]);
        const std::uint32_t hi = hi_ + (b[0] << 8 | b[1]) + (lo >> 16);
        lo_ = static_cast<std::uint16_t>(lo + (hi >> 16));
        hi_ = static_cast<std::uint16_t>(hi);
    }

    std::string text() const {
        char digits[9];
        // The high half comes first; 8 digits and the terminator fill the 9 chars.
        std::snprintf(digits, sizeof digits, "%04X%04X", static_cast<unsigned>(hi_), static_cast<unsigned>(lo_));
        return digits;
    }

private:
    std::uint16_t hi_ = 0, lo_ = 0;
};

// Feeds bytes to the sum in groups of four, carrying an incomplete group
// over to the next chunk.
class GroupFeeder {
public:
    explicit GroupFeeder(ControlSum& sum) : sum_(sum) {}
    void feed(std::string_view bytes) {
        for (const char c : bytes) {
            group_[filled_++] = static_cast<unsigned char>(c);
            if (filled_ == 4) flush();
        }
    }
    void finish() {
        if (filled_ > 0) flush();
    }

private:
    void flush() {
        for (int i = filled_; i < 4; ++i) group_[i] = 0;
        sum_.add(group_);
        filled_ = 0;
    }
    ControlSum& sum_;
    unsigned char group_[4] = {};
    int filled_ = 0;
};

}  // namespace

std::optional<std::string> controlNumber(std::string_view fileName) {
    auto file = fileio::InputFile::open(systemPath(fileName));
    if (!file) return std::nullopt;
    ControlSum sum;
    GroupFeeder feeder(sum);
    char buffer[1 << 16];
    for (;;) {
        const auto got = file->read(buffer, sizeof buffer);
        if (!got) return std::nullopt;
        // A read of zero bytes marks the end of the file.
        if (*got == 0) break;
        feeder.feed({buffer, *got});
    }
    feeder.finish();
    return sum.text();
}

}  // namespace nortak
