// Indexes over the file under check that answer the duplicate scans of the
// record checks without walking the rest of the file for every record. Each
// answers exactly what the walk would find: the first later line that stops
// it. Built on first use and kept for the rest of the check.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "line_reader.h"

namespace nortak {

// Line numbers, ascending; the first one after a line.
class LineList {
public:
    void add(int line) { lines_.push_back(line); }
    // 0 when there is none.
    int firstAfter(int line) const;
    // Where the lines after `line` begin.
    std::vector<int>::const_iterator after(int line) const;
    std::vector<int>::const_iterator begin() const { return lines_.begin(); }
    std::vector<int>::const_iterator end() const { return lines_.end(); }

private:
    std::vector<int> lines_;
};

// Every later ПУ-1 line by its personal number (field 18 with its Cyrillic
// look-alikes made Latin).
class QuestionnaireIndex {
public:
    explicit QuestionnaireIndex(const LineReader& reader);
    // The first ПУ-1 line after `line` whose number is `number`; 0 for none.
    int nextWithNumber(std::string_view number, int line) const;

private:
    std::unordered_map<std::string, LineList> byNumber_;
};

// ПУ-3 lines of type "И" with category "01" or "02", by category and
// insurance number (field 4 with its look-alikes made Latin).
class CategoryIndex {
public:
    explicit CategoryIndex(const LineReader& reader);
    int nextWithNumber(std::string_view category, std::string_view number, int line) const;

private:
    std::unordered_map<std::string, LineList> byKey_;
};

// The lines of one run of rows of one kind (ДВИЖ or СТАЖ rows in a row),
// which is as far as a row's scan walks: by their text without a unit's
// "<" and ">", for the repeats of a row.
class RowRun {
public:
    RowRun(const LineReader& reader, int first, int last);
    int first() const { return first_; }
    int last() const { return last_; }
    // The first later line of the run that repeats `line`; 0 for none.
    int nextRepeat(int line) const;

protected:
    const LineReader& reader_;

private:
    int first_, last_;
    std::unordered_map<std::string_view, LineList> byText_;
};

// A run of ДВИЖ rows, with the rows by insurance number (field 5, look-alikes
// made Latin) and by the person's name (fields 2, 3, 4 joined, a blank field
// as empty).
class MovementRun : public RowRun {
public:
    MovementRun(const LineReader& reader, int first, int last);
    // The first row after `line` with this number and another name; 0 for
    // none.
    int nextOtherPerson(std::string_view number, std::string_view name, int line) const;
    // Fields 2, 3, 4 of a line joined, each blank as empty.
    std::string nameOf(int line) const;

private:
    struct Group {
        LineList rows;
        std::vector<std::string> names;     // of each row
        std::vector<int> nextOtherName;     // index of the next row with another name, or size
    };
    std::unordered_map<std::string, Group> byNumber_;
};

// A run of СТАЖ rows, with its cancelling rows (field 5 "Х" or "X").
class SeniorityRun : public RowRun {
public:
    SeniorityRun(const LineReader& reader, int first, int last);
    const LineList& cancellingRows() const { return cancelling_; }

private:
    LineList cancelling_;
};

}  // namespace nortak
