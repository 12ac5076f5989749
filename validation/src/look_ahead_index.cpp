#include "look_ahead_index.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "activity_kinds.h"
#include "char_classes.h"
#include "codec/cp1251.h"
#include "identifiers.h"
#include "pack_file/pack_text.h"

namespace nortak {

using namespace codec::literals;
using packfile::Record;

namespace {

// How a personal or insurance number is compared: in upper case, with
// Cyrillic look-alikes made Latin.
const CharTable& numberKeyTable() {
    static const CharTable table = [] {
        const CharTable& upper = upperCaseTable();
        CharTable t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = latinLookAlike(mapped(upper, static_cast<char>(b)));
        return t;
    }();
    return table;
}

bool sameNumber(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const CharTable& key = numberKeyTable();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (mapped(key, a[i]) != mapped(key, b[i])) return false;
    return true;
}

std::uint32_t finish(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

std::uint32_t hashNumber(std::string_view number, char seed = 0) {
    const CharTable& key = numberKeyTable();
    std::uint64_t h = 0xCBF29CE484222325ULL ^ static_cast<unsigned char>(seed);
    for (const char c : number) h = (h ^ static_cast<unsigned char>(mapped(key, c))) * 0x100000001B3ULL;
    return finish(h);
}

// A text as written, eight bytes at a time.
std::uint32_t hashText(std::string_view text) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, text.data() + i, text.size() - i);
    return finish((h ^ rest) * 0x94D049BB133111EBULL);
}

std::string_view blankAsEmpty(std::string_view value) { return packfile::isBlank(value) ? std::string_view() : value; }

// Fields 1 to 5 of a ДВИЖ row as written, in [1..5].
using RowFields = std::array<std::string_view, 6>;

// Fields 2, 3 and 4 of a ДВИЖ row in upper case, joined, each blank as
// empty: the row's name. asItems: read as the row's own check reads them,
// with a unit's "<" and ">"; otherwise as a later row is read.
void nameOf(const RowFields& fields, bool asItems, std::string& name) {
    const CharTable& upper = upperCaseTable();
    name.clear();
    for (int n = 2; n <= 4; ++n) {
        const std::string_view written = fields[static_cast<std::size_t>(n)];
        for (const char c : blankAsEmpty(asItems ? asItem(written) : asField(written))) name += mapped(upper, c);
    }
}

// One character of a field in upper case is the whole field.
bool isUpperCaseOf(std::string_view field, std::string_view character) {
    return field.size() == 1 && mapped(upperCaseTable(), field[0]) == character[0];
}

bool isCancellingRow(std::string_view line) {
    const std::string_view code = rawField(line, 5);
    if (code.size() != 1) return false;
    const char upper = mapped(upperCaseTable(), code[0]);
    return isCancellingMark(std::string_view(&upper, 1));
}

// Open addressing with linear probing over slots whose `line` 0 is free,
// with half as much room again as the keys it is made for.
template <typename Slot>
class FlatTable {
public:
    explicit FlatTable(std::size_t keys) : slots_(keys + keys / 2 + 1) {}

    // The live slot whose key is the one looked for (same), or else the
    // first slot on its way that is free or no longer live, where the key
    // goes.
    template <typename Live, typename Same>
    Slot& find(std::uint32_t hash, Live live, Same same) {
        for (std::size_t i = home(hash);; i = i + 1 == slots_.size() ? 0 : i + 1) {
            Slot& slot = slots_[i];
            if (!live(slot) || (slot.hash == hash && same(slot))) return slot;
        }
    }

    // Starts fetching the first slot of a key from memory.
    void prefetch(std::uint32_t hash) const { __builtin_prefetch(&slots_[home(hash)]); }

private:
    std::size_t home(std::uint32_t hash) const {
        return static_cast<std::size_t>((std::uint64_t{hash} * slots_.size()) >> 32);
    }

    LargeVector<Slot> slots_;
};

struct LineSlot {
    std::uint32_t hash = 0;
    std::int32_t line = 0;  // the nearest later line with the key
};

// The later ДВИЖ rows of one insurance number in the run.
struct PersonSlot {
    std::uint32_t hash = 0;
    std::int32_t line = 0;       // the nearest one
    std::int32_t otherName = 0;  // the nearest one with a name other than the nearest one's
};

// Lines of each kind, for the size of the tables.
std::array<std::size_t, packfile::kRecordCount> recordCounts(const LineReader& reader) {
    std::array<std::size_t, packfile::kRecordCount> counts{};
    for (int line = 1; line <= reader.count(); ++line)
        if (const auto record = reader.recordAt(line)) ++counts[static_cast<std::size_t>(*record)];
    return counts;
}

bool isFirstCategories(std::string_view category) { return category == "01" || category == "02"; }

// The keys under which a line goes into the tables, as a later line is
// read: a row's text without a unit's "<" and ">", and the number of a
// person (ДВИЖ field 5, ПУ-1 field 18, ПУ-3 field 4 of a first report in
// category "01" or "02", whose hash also holds the category); with the
// fields of a ДВИЖ row.
struct LineKeys {
    std::string_view text, number;
    std::uint32_t textHash = 0, numberHash = 0;
    bool hasNumber = false;
    RowFields fields;
};

// Fills the answers walking from the last line to the first: a table holds,
// for each key, the nearest later line met so far, so a line's answer is
// looked up before the line itself goes in. A line's keys are worked out a
// few lines before its turn, and their slots fetched meanwhile: the tables
// are too large for the cache, and each line touches them at random.
class BackwardPass {
public:
    BackwardPass(const LineReader& reader, LargeVector<std::int32_t>& later, LargeVector<std::int32_t>& other)
        : reader_(reader),
          later_(later),
          other_(other),
          counts_(recordCounts(reader)),
          questionnaires_(count(Record::Pu1)),
          categories_(count(Record::Pu3)),
          rows_(count(Record::Movement) + count(Record::Seniority)),
          people_(count(Record::Movement)) {}

    void run() {
        const int last = reader_.count();
        for (int line = last; line > last - kAhead && line >= 1; --line) prepare(line);
        for (int line = last; line >= 1; --line) {
            if (line > kAhead) prepare(line - kAhead);
            const auto record = reader_.recordAt(line);
            if (!record) continue;
            const LineKeys& keys = ahead_[static_cast<std::size_t>(line) % ahead_.size()];
            switch (*record) {
                case Record::Pu1: questionnaire(line, keys); break;
                case Record::Pu3: individualData(line, keys); break;
                case Record::Movement:
                    row(line, *record, keys);
                    movement(line, keys);
                    break;
                case Record::Seniority:
                    row(line, *record, keys);
                    seniority(line);
                    break;
                default: break;
            }
        }
    }

private:
    static constexpr int kAhead = 8;

    std::size_t count(Record record) const { return counts_[static_cast<std::size_t>(record)]; }
    std::string_view raw(int line) const { return reader_.raw(line); }
    void setLater(int line, int value) { later_[static_cast<std::size_t>(line)] = value; }
    void setOther(int line, int value) { other_[static_cast<std::size_t>(line)] = value; }

    void prepare(int line) {
        LineKeys& keys = ahead_[static_cast<std::size_t>(line) % ahead_.size()];
        keys = {};
        const auto record = reader_.recordAt(line);
        if (!record) return;
        const std::string_view text = raw(line);
        const auto withNumber = [&](std::string_view number, char seed) {
            keys.number = number;
            keys.numberHash = hashNumber(number, seed);
            keys.hasNumber = true;
        };
        switch (*record) {
            case Record::Pu1:
                withNumber(rawField(text, 18), 0);
                questionnaires_.prefetch(keys.numberHash);
                break;
            case Record::Pu3:
                if (const std::string_view category = rawField(text, 8);
                    isUpperCaseOf(rawField(text, 2), "И"_w) && isFirstCategories(category)) {
                    withNumber(rawField(text, 4), category[1]);
                    categories_.prefetch(keys.numberHash);
                }
                break;
            case Record::Movement:
                writtenFields(text, keys.fields);
                withNumber(asField(keys.fields[5]), 0);
                people_.prefetch(keys.numberHash);
                [[fallthrough]];
            case Record::Seniority:
                keys.text = packfile::stripUnitMarks(text);
                keys.textHash = hashText(keys.text);
                rows_.prefetch(keys.textHash);
                break;
            default: break;
        }
    }

    // ПУ-1: field 18 as the line's check reads it, against field 18 of the
    // later lines.
    void questionnaire(int line, const LineKeys& keys) {
        const std::string_view mine = rawItem(raw(line), 18);
        const auto live = [](const LineSlot& s) { return s.line != 0; };
        const auto find = [&](std::string_view number, std::uint32_t hash) -> LineSlot& {
            return questionnaires_.find(hash, live, [&](const LineSlot& s) {
                return sameNumber(rawField(raw(s.line), 18), number);
            });
        };
        const bool asLater = mine == keys.number;
        LineSlot& found = find(mine, asLater ? keys.numberHash : hashNumber(mine));
        setLater(line, live(found) ? found.line : 0);
        LineSlot& slot = asLater ? found : find(keys.number, keys.numberHash);
        slot = {keys.numberHash, line};
    }

    // ПУ-3: the category and insurance number as the line's check reads
    // them, against the later lines of type "И" in category "01" or "02".
    void individualData(int line, const LineKeys& keys) {
        const std::string_view text = raw(line);
        const auto live = [](const LineSlot& s) { return s.line != 0; };
        const auto find = [&](char category, std::string_view number, std::uint32_t hash) -> LineSlot& {
            return categories_.find(hash, live, [&](const LineSlot& s) {
                return rawField(raw(s.line), 8)[1] == category && sameNumber(rawField(raw(s.line), 4), number);
            });
        };
        if (const std::string_view category = rawItem(text, 8); isFirstCategories(category)) {
            const std::string_view number = blankAsEmpty(rawItem(text, 4));
            const LineSlot& found = find(category[1], number, hashNumber(number, category[1]));
            setLater(line, live(found) ? found.line : 0);
        }
        if (keys.hasNumber) {
            const char category = rawField(text, 8)[1];
            find(category, keys.number, keys.numberHash) = {keys.numberHash, line};
        }
    }

    // ДВИЖ and СТАЖ rows: the next repeat within the run.
    void row(int line, Record record, const LineKeys& keys) {
        if (line == reader_.count() || reader_.recordAt(line + 1) != record) startRun(line);
        const auto live = [&](const LineSlot& s) { return inRun(s.line); };
        const auto same = [&](const LineSlot& s) { return packfile::stripUnitMarks(raw(s.line)) == keys.text; };
        LineSlot& slot = rows_.find(keys.textHash, live, same);
        setLater(line, inRun(slot.line) ? slot.line : 0);
        slot = {keys.textHash, line};
    }

    void startRun(int last) {
        runLast_ = last;
        nextCancelling_ = 0;
    }
    // Entries of runs further down the file are stale: their lines lie
    // after the run being passed.
    bool inRun(int line) const { return line != 0 && line <= runLast_; }

    void seniority(int line) {
        setOther(line, nextCancelling_);
        if (isCancellingRow(raw(line))) nextCancelling_ = line;
    }

    // ДВИЖ: the number and name as the row's check reads them, against the
    // number and name of the later rows of the run. Names are read only for
    // a number met before.
    void movement(int line, const LineKeys& keys) {
        const std::string_view mine = blankAsEmpty(asItem(keys.fields[5]));
        const auto live = [&](const PersonSlot& s) { return inRun(s.line); };
        const auto find = [&](std::string_view number, std::uint32_t hash) -> PersonSlot& {
            return people_.find(hash, live, [&](const PersonSlot& s) {
                return sameNumber(rawField(raw(s.line), 5), number);
            });
        };
        const bool asLater = mine == keys.number;
        PersonSlot& found = find(mine, asLater ? keys.numberHash : hashNumber(mine));
        int other = 0;
        if (live(found)) {
            nameOf(keys.fields, true, myName_);
            other = otherPerson(found, myName_);
        }
        setOther(line, mine == kRefusedNumber ? 0 : other);
        PersonSlot& slot = asLater ? found : find(keys.number, keys.numberHash);
        int otherName = 0;
        if (live(slot)) {
            nameOf(keys.fields, false, laterName_);
            otherName = asLater && myName_ == laterName_ ? other : otherPerson(slot, laterName_);
        }
        slot = {keys.numberHash, line, otherName};
    }

    // Of the later rows of a number, the nearest one whose name is not `name`.
    int otherPerson(const PersonSlot& slot, const std::string& name) {
        RowFields fields;
        writtenFields(raw(slot.line), fields);
        nameOf(fields, false, slotName_);
        return slotName_ != name ? slot.line : slot.otherName;
    }

    const LineReader& reader_;
    LargeVector<std::int32_t>& later_;
    LargeVector<std::int32_t>& other_;
    std::array<std::size_t, packfile::kRecordCount> counts_;
    FlatTable<LineSlot> questionnaires_, categories_, rows_;
    FlatTable<PersonSlot> people_;
    std::array<LineKeys, 2 * kAhead> ahead_{};
    int runLast_ = 0;
    int nextCancelling_ = 0;
    std::string myName_, laterName_, slotName_;
};

}  // namespace

LookAheadIndex::LookAheadIndex(const LineReader& reader)
    : later_(static_cast<std::size_t>(reader.count()) + 1), other_(static_cast<std::size_t>(reader.count()) + 1) {
    BackwardPass(reader, later_, other_).run();
}

}  // namespace nortak
