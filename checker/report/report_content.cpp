#include "report_content.h"

#include "codec/cp1251_qt.h"
#include "pack_file/pack_text.h"

#include <climits>

namespace veskor::report {

namespace {

// Field n (from 1) of a document line as the program's field access reads
// it: as written, without the unit's "<" and ">".
QString fieldOf(const QString& line, int n) {
    return codec::toQString(packfile::fieldValue(codec::fromQString(line), n));
}

// A ДВИЖ row that begins a sheet of its document after the first one.
bool beginsLaterSheet(int row) {
    return row > kFirstSheetRows && (row - kFirstSheetRows - 1) % kSheetRows == 0;
}

const QString kPack = QStringLiteral("ПАЧК");
const QString kDocType = QStringLiteral("ТИПД");
const QString kPu1 = QStringLiteral("ПУ-1");
const QString kPu2 = QStringLiteral("ПУ-2");
const QString kPu3 = QStringLiteral("ПУ-3");
const QString kMovement = QStringLiteral("ДВИЖ");
const QString kAccrual = QStringLiteral("НЧСЛ");
const QString kService = QStringLiteral("СТАЖ");

// Which row of the sums table the pack sums go to: decided by the type of
// the pack's first ПУ-3 document.
enum class SumsRow { Undecided, Original, Correcting, Neither };

// Where the last document line left a ПУ-2 or ПУ-3 document.
enum class RowState { None, Header, Rows, ServiceRows };

class Builder {
public:
    Builder(const QStringList& lines, const QString& version) : lines_(lines), version_(version) {}

    void run(ReportContent& c) {
        for (int i = 1; i < lines_.size(); ++i) take(c, i);
    }

    int sheets = 0;
    SumsRow sumsRow = SumsRow::Undecided;
    std::array<QString, 3> packSums;

private:
    QString field(int line, int n) const { return fieldOf(lines_[line], n); }
    QString tagOf(int line) const { return line < lines_.size() ? field(line, 1) : QString(); }
    QString spaced(int line, int n) const { return QLatin1Char(' ') + field(line, n); }

    void take(ReportContent& c, int i) {
        const QString tag = tagOf(i);
        if (tag == kPack) {
            takePack(c, i);
        } else if (tag == kDocType) {
            takeDocType(c, i);
        } else if (tag == kPu1) {
            c.pu1Items << lines_[i];
        } else if (tag == kPu2) {
            c.pu2Items << lines_[i];
            state_ = RowState::Header;
            rows_ = 0;
        } else if (tag == kMovement) {
            ++rows_;
            if (state_ == RowState::Header || beginsLaterSheet(rows_)) {
                c.pu2Items << QString::fromUtf8(kSheetMarker);
                ++sheets;
            }
            c.pu2Items << lines_[i];
            state_ = RowState::Rows;
        } else if (tag == kPu3) {
            c.pu3Items << lines_[i];
            if (sumsRow == SumsRow::Undecided) sumsRow = sumsRowOfType(field(i, 2));
            state_ = RowState::Header;
        } else if (tag == kAccrual) {
            if (state_ == RowState::Header) c.pu3Items << QString::fromUtf8(kSheetMarker);
            state_ = RowState::Rows;
            c.pu3Items << lines_[i];
            if (tagOf(i + 1) != kAccrual) c.pu3Items << QString::fromUtf8(kAccrualTotalsItem);
        } else if (tag == kService) {
            if (state_ == RowState::Header || state_ == RowState::Rows)
                c.pu3Items << QString::fromUtf8(kServiceMarker);
            state_ = RowState::ServiceRows;
            c.pu3Items << lines_[i];
        }
    }

    void takePack(ReportContent& c, int i) {
        // "1.0" has no УНН: every later field sits one position earlier.
        const int a = version_ == QLatin1String("1.0") ? 2 : 3;
        c.payerCode = a == 3 ? spaced(i, 2) : QStringLiteral(" ");
        c.registrationNumber = spaced(i, a);
        c.payerName = spaced(i, a + 1);
        c.packNumber = spaced(i, a + 2);
        c.periodStart = spaced(i, a + 3);
        c.periodEnd = spaced(i, a + 4);
    }

    void takeDocType(ReportContent& c, int i) {
        const QString form = field(i, 2);
        if (form == kPu1) {
            c.sheetsPu1 = spaced(i, 3);
        } else if (form == kPu2) {
            c.sheetsPu2 = spaced(i, 3);
        } else if (form == kPu3) {
            c.sheetsPu3 = spaced(i, 3);
            if (version_ == QLatin1String("1.2") || version_ == QLatin1String("1.3"))
                packSums = {field(i, 4), field(i, 5), field(i, 6)};
        }
    }

    static SumsRow sumsRowOfType(const QString& type) {
        if (type == QStringLiteral("И")) return SumsRow::Original;
        if (type == QStringLiteral("К")) return SumsRow::Correcting;
        return SumsRow::Neither;
    }

    const QStringList& lines_;
    const QString& version_;
    RowState state_ = RowState::None;
    int rows_ = 0;  // rows of the current ПУ-2 document
};

}  // namespace

std::optional<int> countValue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    const bool negative = i < text.size() && text[i] == QLatin1Char('-');
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    if (i == text.size()) return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (text[i].unicode() - '0');
        if (value > qint64(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return std::nullopt;
    return int(value);
}

std::optional<ReportContent> buildReportContent(const QStringList& lines, const QString& formatVersion,
                                                const QString& controlNumber) {
    ReportContent c;
    c.controlNumber = controlNumber;
    c.quarterLayout = formatVersion == QLatin1String("1.3");

    Builder builder(lines, formatVersion);
    builder.run(c);
    if (builder.sheets > 0) c.sheetsPu2 = QLatin1Char(' ') + QString::number(builder.sheets);

    const auto p1 = countValue(c.sheetsPu1), p2 = countValue(c.sheetsPu2), p3 = countValue(c.sheetsPu3);
    if (!p1 || !p2 || !p3) return std::nullopt;
    c.sheetsTotal = QLatin1Char(' ') + QString::number(qint64(*p1) + *p2 + *p3);

    if (builder.sumsRow == SumsRow::Original) c.originalSums = builder.packSums;
    if (builder.sumsRow == SumsRow::Correcting) c.correctingSums = builder.packSums;
    return c;
}

}  // namespace veskor::report
