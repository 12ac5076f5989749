#include "error_rows.h"

#include "codec/cp1251_qt.h"
#include "whole_read.h"

#include <algorithm>
#include <climits>

namespace veskor {
namespace {

struct Brackets {
    qsizetype open, colon, close;
};

std::optional<Brackets> bracketsOf(const QString& row) {
    const Brackets b{row.indexOf(u'['), row.indexOf(u':'), row.indexOf(u']')};
    if (b.open < 0 || b.colon < 0 || b.close < 0) return std::nullopt;
    return b;
}

std::optional<int> numberBetween(const QString& row, qsizetype after, qsizetype before) {
    if (before <= after) return std::nullopt;
    bool ok = false;
    const int value = row.mid(after + 1, before - after - 1).trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

ErrorPosition positionOf(const QString& row) {
    ErrorPosition position;
    position.letter = row.isEmpty() ? QChar(u' ') : row.front();
    if (const auto b = bracketsOf(row)) {
        position.line = numberBetween(row, b->open, b->colon).value_or(0);
        position.field = numberBetween(row, b->colon, b->close).value_or(0) & 0xFF;
    }
    if (position.line < 0) position.line = 0;
    return position;
}

ErrorIndex::ErrorIndex(const QStringList& rows) {
    for (const QString& row : rows) {
        const auto b = bracketsOf(row);
        if (!b) continue;
        const auto line = numberBetween(row, b->open, b->colon);
        const auto field = numberBetween(row, b->colon, b->close);
        if (line && field) exact_.emplace_back(*line, *field);
        const ErrorPosition position = positionOf(row);
        lineFields_.emplace_back(position.line, position.field);
    }
    std::sort(exact_.begin(), exact_.end());
    std::sort(lineFields_.begin(), lineFields_.end());
}

bool ErrorIndex::hasError(int field, int line) const {
    return std::binary_search(exact_.begin(), exact_.end(), std::pair{line, field});
}

QSet<int> ErrorIndex::lineFields(int lineIndex) const {
    const int line = lineIndex + 1;
    QSet<int> fields;
    const auto first = std::lower_bound(lineFields_.begin(), lineFields_.end(), std::pair{line, INT_MIN});
    for (auto at = first; at != lineFields_.end() && at->first == line; ++at) fields.insert(at->second);
    return fields;
}

std::optional<QStringList> readErrorRows(const QString& path, int count, int& error) {
    // Read at once and cut into lines here: a report may hold millions.
    QByteArray data;
    error = readWhole(path, data);
    if (error != 0) return std::nullopt;
    QStringList rows;
    qsizetype start = 0;
    while (rows.size() < count && start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const qsizetype next = end < 0 ? data.size() : end + 1;
        if (end < 0) end = data.size();
        while (end > start && (data[end - 1] == '\r' || data[end - 1] == '\n')) --end;
        rows.append(codec::toQString(std::string_view(data.constData() + start, std::size_t(end - start))));
        start = next;
    }
    return rows;
}

}  // namespace veskor
