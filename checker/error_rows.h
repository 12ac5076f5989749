// The rows of the check report "errors.txt": a record letter, a blank,
// "[" line ":" field "]" and the message. The program reads only the letter
// and the two numbers.
#pragma once

#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace veskor {

inline constexpr char kErrorsFileName[] = "errors.txt";

struct ErrorPosition {
    QChar letter;   // the record class; a blank for the header and structure errors
    int line = 0;   // from 1; 0 when the row names no position
    int field = 0;  // from 1, within 0..255; 0 when the row names no position
};

// The position a row points to, for navigation: the numbers between the
// first "[", the first ":" and the first "]"; a number that is missing or
// unreadable counts as 0, and the field is taken modulo 256.
ErrorPosition positionOf(const QString& row);

// Where the rows of a report point, gathered once: the record forms ask for
// every field and every painted cell, and a large pack has many rows.
class ErrorIndex {
public:
    ErrorIndex() = default;
    explicit ErrorIndex(const QStringList& rows);

    // Whether some row names exactly this line (from 1) and field. Rows that
    // lack any of "[", ":", "]" or whose numbers do not read are passed over.
    bool hasError(int field, int line) const;

    // The fields of all rows that name the line with 0-based index
    // `lineIndex`, as positionOf() reads them.
    QSet<int> lineFields(int lineIndex) const;

private:
    // Pairs of line and field, sorted: looked up by halving, built at the
    // cost of one sort however long the report.
    std::vector<std::pair<int, int>> exact_;
    std::vector<std::pair<int, int>> lineFields_;  // as positionOf() reads them
};

// The first `count` lines of a Windows-1251 report file; nothing when the
// file cannot be read, with the system's error number in `error` (0
// otherwise).
std::optional<QStringList> readErrorRows(const QString& path, int count, int& error);

}  // namespace veskor
