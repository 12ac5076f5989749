#include "report_bands.h"

#include "item_fields.h"

#include <array>

namespace veskor::report {

namespace {

const QString kMark = QStringLiteral(" X ");

QString spaced(const QString& text) { return QLatin1Char(' ') + text; }

// The name of field n's label: made once, each band's labels sharing it.
const QString& fieldKey(int n) {
    static const std::array<QString, 29> keys = [] {
        std::array<QString, 29> made;
        for (int i = 0; i < int(made.size()); ++i) made[size_t(i)] = QLatin1Char('f') + QString::number(i);
        return made;
    }();
    return keys.at(size_t(n));
}

QString bossStatusOf(const Signatures& s) {
    return s.bossStatus.isEmpty() ? QStringLiteral("Руководитель") : s.bossStatus;
}

// A " X " beside the one form type that the document has; none for another
// letter.
void markType(Band& band, const QString& type, const QString& letters) {
    if (type.size() == 1 && letters.contains(type)) band.labels.insert(QStringLiteral("type:") + type, kMark);
}

// Quarters I to IV: "X" for each digit that the quarters field holds.
void markQuarters(Band& band, const QString& quarters) {
    for (int q = 1; q <= 4; ++q)
        band.labels.insert(QStringLiteral("q") + QString::number(q),
                           quarters.contains(QChar(u'0' + q)) ? QStringLiteral("X") : QStringLiteral(" "));
}

Band descriptionBand(const ReportContent& c, const Signatures& s) {
    Band band{BandKind::Description, {}};
    band.newPageAfter = true;
    auto& l = band.labels;
    l[QStringLiteral("payerCode")] = c.payerCode;
    l[QStringLiteral("registrationNumber")] = c.registrationNumber;
    l[QStringLiteral("payerName")] = c.payerName;
    l[QStringLiteral("packNumber")] = c.packNumber;
    if (!c.quarterLayout) {
        l[QStringLiteral("periodStart")] = c.periodStart;
        l[QStringLiteral("periodEnd")] = c.periodEnd;
    }
    l[QStringLiteral("sheetsPu1")] = c.sheetsPu1;
    l[QStringLiteral("sheetsPu2")] = c.sheetsPu2;
    l[QStringLiteral("sheetsPu3")] = c.sheetsPu3;
    l[QStringLiteral("sheetsTotal")] = c.sheetsTotal;
    for (int i = 0; i < 3; ++i) {
        l[QStringLiteral("original") + QString::number(i + 1)] = groupThousands(c.originalSums[i]);
        l[QStringLiteral("correcting") + QString::number(i + 1)] = groupThousands(c.correctingSums[i]);
    }
    l[QStringLiteral("bossStatus")] = bossStatusOf(s);
    l[QStringLiteral("bossName")] = s.bossName;
    l[QStringLiteral("sdalName")] = s.sdalName;
    return band;
}

Band pu1Band(const QString& item, const Signatures& s) {
    const ItemFields f(item);
    Band band{BandKind::Pu1, {}};
    band.newPageBefore = true;
    band.newPageAfter = true;
    markType(band, f[2], QStringLiteral("РИВ"));
    for (int n = 4; n <= 28; ++n)
        if (n != 8) band.labels.insert(fieldKey(n), f[n]);
    const QString citizen = f[8];
    band.labels.insert(fieldKey(8), citizen == QLatin1String("1")   ? QStringLiteral("ДА")
                                    : citizen == QLatin1String("0") ? QStringLiteral("НЕТ")
                                                                    : QStringLiteral(" "));
    band.labels.insert(QStringLiteral("bossStatus"), bossStatusOf(s));
    band.labels.insert(QStringLiteral("bossName"), s.bossName);
    return band;
}

// The bands of a document form with header, rows and a closing band, item
// by item, as the band handlers decide them.
class DocumentBands {
public:
    DocumentBands(const ReportContent& c, const Signatures& s, std::vector<Band>& out, const BuildCancelled& cancelled)
        : c_(c), s_(s), out_(out), cancelled_(cancelled) {}

    void pu2(const QStringList& items) {
        const QString form = QStringLiteral("ПУ-2");
        int row = 0;
        ItemFields header(QString{});
        for (qsizetype i = 0; i < items.size() && wanted(); ++i) {
            const ItemFields f(items[i]);
            if (f[1] == form) {
                header = f;
                row = 0;
                add(pu2Header(f));
            } else if (f[1] == QStringLiteral("ДВИЖ")) {
                add(pu2Row(f, ++row));
            } else if (f[1] == QLatin1String("1")) {
                Band heading{BandKind::Pu2SheetHeading, {}};
                heading.newPageBefore = row > 0;  // every sheet after the first starts a page
                add(heading);
            }
            if (endsDocument(items, i, form)) add(pu2End(header));
        }
    }

    void pu3(const QStringList& items) {
        const QString form = QStringLiteral("ПУ-3");
        ItemFields header(QString{});
        for (qsizetype i = 0; i < items.size() && wanted(); ++i) {
            const ItemFields f(items[i]);
            if (f[1] == form) {
                header = f;
                add(pu3Header(f));
            } else if (f[1] == QLatin1String("1")) {
                add(Band{BandKind::Pu3AccrualHeading, {}});
            } else if (f[1] == QStringLiteral("НЧСЛ")) {
                add(accrualRow(f, header));
            } else if (f[1] == QLatin1String("2")) {
                add(Band{BandKind::Pu3ServiceHeading, {}});
            } else if (f[1] == QStringLiteral("СТАЖ")) {
                add(serviceRow(f));
            }
            if (endsDocument(items, i, form)) add(pu3End(header));
        }
    }

    bool wanted() const { return !cancelled_ || !cancelled_(); }

private:
    void add(Band band) {
        band.labels.squeeze();
        out_.push_back(std::move(band));
    }

    // A document closes with the list's last item or before the next
    // document's first line.
    static bool endsDocument(const QStringList& items, qsizetype i, const QString& form) {
        return i + 1 == items.size() || startsDocument(items[i + 1], form);
    }

    Band withPeriod(Band band, const ItemFields& f, int start, int end, int quarters, int year) const {
        if (c_.quarterLayout) {
            markQuarters(band, f[quarters]);
            band.labels.insert(fieldKey(year), spaced(f[year]));
        } else {
            band.labels.insert(fieldKey(start), spaced(f[start]));
            band.labels.insert(fieldKey(end), spaced(f[end]));
        }
        return band;
    }

    Band pu2Header(const ItemFields& f) const {
        Band band{BandKind::Pu2Header, {}};
        markType(band, f[2], QStringLiteral("РИКО"));
        band.labels.insert(fieldKey(3), spaced(f[3]));
        band.labels.insert(QStringLiteral("payerName"), c_.payerName);
        return withPeriod(band, f, 4, 5, 9, 10);
    }

    static Band pu2Row(const ItemFields& f, int row) {
        Band band{BandKind::Pu2Row, {}};
        auto& l = band.labels;
        l[QStringLiteral("number")] = spaced(QString::number(row));
        l[QStringLiteral("name")] = spaced(f[2]) + QLatin1Char(' ') + f[3] + QLatin1Char('.') + f[4] + QLatin1Char('.');
        l[fieldKey(5)] = spaced(f[5]);
        // The dismissal's contract kind, when there is one, stands for the hiring's.
        const QString dismissalKind = f[9];
        const bool dismissed = !dismissalKind.isEmpty() && dismissalKind != QLatin1String(" ") &&
                               dismissalKind != QLatin1String("0");
        l[QStringLiteral("contract")] = spaced(dismissed ? dismissalKind : f[7]);
        l[fieldKey(6)] = spaced(f[6]);
        l[fieldKey(8)] = spaced(f[8]);
        l[fieldKey(10)] = spaced(f[10]);
        return band;
    }

    Band pu2End(const ItemFields& header) const {
        Band band{BandKind::Pu2End, {}};
        band.newPageAfter = true;
        band.labels.insert(fieldKey(8), spaced(header[8]));
        band.labels.insert(fieldKey(7), spaced(header[7]));
        band.labels.insert(QStringLiteral("bossStatus"), bossStatusOf(s_));
        band.labels.insert(QStringLiteral("bossName"), s_.bossName);
        band.labels.insert(QStringLiteral("zaplName"), s_.zaplName);
        return band;
    }

    Band pu3Header(const ItemFields& f) const {
        Band band{BandKind::Pu3Header, {}};
        markType(band, f[2], QStringLiteral("ИКОП"));
        for (int n : {3, 4, 5, 6, 7, 8, 9, 10}) band.labels.insert(fieldKey(n), spaced(f[n]));
        band.labels.insert(QStringLiteral("payerName"), c_.payerName);
        return withPeriod(band, f, 11, 12, 19, 20);
    }

    static Band accrualRow(const ItemFields& f, const ItemFields& header) {
        Band band{BandKind::Pu3AccrualRow, {}};
        const bool totals = f[2] == QStringLiteral("ИТОГО");
        band.bold = totals;
        band.labels.insert(QStringLiteral("month"), totals ? QStringLiteral(" ИТОГО") : spaced(monthName(f[2])));
        // The totals row shows the document's own totals, fields 13 to 15 of its header.
        for (int n = 3; n <= 5; ++n)
            band.labels.insert(fieldKey(n), groupThousands(totals ? header[n + 10] : f[n]) + QLatin1Char(' '));
        return band;
    }

    static Band serviceRow(const ItemFields& f) {
        Band band{BandKind::Pu3ServiceRow, {}};
        for (int n = 2; n <= 7; ++n) band.labels.insert(fieldKey(n), spaced(f[n]));
        return band;
    }

    Band pu3End(const ItemFields& header) const {
        Band band{BandKind::Pu3End, {}};
        band.newPageAfter = true;
        band.labels.insert(fieldKey(18), header[18]);
        band.labels.insert(QStringLiteral("bossStatus"), bossStatusOf(s_));
        band.labels.insert(QStringLiteral("bossName"), s_.bossName);
        band.labels.insert(QStringLiteral("buxName"), s_.buxName);
        return band;
    }

    const ReportContent& c_;
    const Signatures& s_;
    std::vector<Band>& out_;
    const BuildCancelled& cancelled_;
};

}  // namespace

std::vector<Band> reportBands(const ReportContent& content, const Signatures& signatures,
                              const BuildCancelled& cancelled) {
    std::vector<Band> bands;
    bands.push_back(descriptionBand(content, signatures));
    DocumentBands documents(content, signatures, bands, cancelled);
    for (qsizetype i = 0; i < content.pu1Items.size() && documents.wanted(); ++i) {
        bands.push_back(pu1Band(content.pu1Items[i], signatures));
        bands.back().labels.squeeze();
    }
    documents.pu3(content.pu3Items);
    documents.pu2(content.pu2Items);
    return bands;
}

QString& BandLabels::operator[](const QString& name) {
    for (auto& [key, text] : entries_)
        if (key == name) return text;
    return entries_.emplaceBack(name, QString()).second;
}

QString BandLabels::value(const QString& name) const {
    const QString* text = find(name);
    return text ? *text : QString();
}

const QString* BandLabels::find(const QString& name) const {
    for (const auto& [key, text] : entries_)
        if (key == name) return &text;
    return nullptr;
}

QString groupThousands(const QString& text) {
    QString grouped = text;
    for (int k = 1; grouped.size() > 4 * k - 1; ++k) grouped.insert(grouped.size() - 4 * k + 1, QLatin1Char(' '));
    return grouped.isEmpty() ? QStringLiteral("0") : grouped;
}

QString monthName(const QString& text) {
    static const QStringList kMonths = {
        QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),    QStringLiteral("Апрель"),
        QStringLiteral("Май"),    QStringLiteral("Июнь"),    QStringLiteral("Июль"),    QStringLiteral("Август"),
        QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь"),
    };
    const auto month = countValue(text);
    if (!month) return text;
    return *month >= 1 && *month <= 12 ? kMonths[*month - 1] : QString();
}

}  // namespace veskor::report
