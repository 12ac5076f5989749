// The rows of the check report "errors.txt": a record letter, a blank,
// "[" line ":" field "]" and the message. The program reads only the letter
// and the two numbers.
#pragma once

#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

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

// Whether some row names exactly this line (from 1) and field. Rows that
// lack any of "[", ":", "]" or whose numbers do not read are passed over.
bool hasError(const QStringList& rows, int field, int line);

// The fields of all rows that name the line with 0-based index `lineIndex`.
QSet<int> lineErrorFields(const QStringList& rows, int lineIndex);

// The first `count` lines of a Windows-1251 report file; nothing when the
// file cannot be read.
std::optional<QStringList> readErrorRows(const QString& path, int count);

}  // namespace veskor
