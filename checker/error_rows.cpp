#include "error_rows.h"

#include "codec/cp1251.h"

#include <QFile>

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
        if (line && field) exact_.insert({*line, *field});
        const ErrorPosition position = positionOf(row);
        fieldsByLine_[position.line].insert(position.field);
    }
}

bool ErrorIndex::hasError(int field, int line) const { return exact_.contains({line, field}); }

QSet<int> ErrorIndex::lineFields(int lineIndex) const { return fieldsByLine_.value(lineIndex + 1); }

std::optional<QStringList> readErrorRows(const QString& path, int count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QStringList rows;
    while (rows.size() < count && !file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        const std::string utf8 = codec::toUtf8(std::string_view(line.constData(), std::size_t(line.size())));
        rows.append(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    }
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return rows;
}

}  // namespace veskor
