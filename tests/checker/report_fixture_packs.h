// Pack files for the printout's tests, built line by line as the text view
// holds them: a header, the pack description, the document type and the
// documents, with the unit brackets of a written pack.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace report_fixtures {

inline const QString kPayerName = QStringLiteral("ООО РОМАШКА И ПАРТНЕРЫ");

// Returns the three lines before the documents: the header with the version, the pack description,
// and the type line closed by the unit's ">". count is written as the type line's document count.
inline QStringList packHeader(const QString& version, const QString& form, int count, const QString& sums = {}) {
    // A "1.0" pack line carries the period dates and lacks the payer code field that leads the
    // later pack lines, which leave the period blank.
    const QString pack = version == QLatin1String("1.0")
                             ? QStringLiteral("<ПАЧК=987654321=%1=17=01/01/2023=31/12/2023=1=").arg(kPayerName)
                             : QStringLiteral("<ПАЧК=100000012=987654321=%1=17= = =1=").arg(kPayerName);
    QString type = QStringLiteral("ТИПД=%1=%2=").arg(form).arg(count);
    // Only "1.2" and "1.3" type lines get the three sum fields, blank when none are given; a sums
    // text must end in its own "=", since the line takes ">" straight after it.
    if (version == QLatin1String("1.2") || version == QLatin1String("1.3"))
        type += sums.isEmpty() ? QStringLiteral(" = = =") : sums;
    return {QStringLiteral("ЗГЛВ=%1=").arg(version), pack, type + QLatin1Char('>')};
}

// The surname of row n of a ПУ-2 document: unique, so a page's text tells
// which rows it holds.
inline QString rowSurname(int document, int row) {
    // The row is zero-padded to at least three digits, so for rows below 1000 no surname is
    // contained in another's, and a page's text can be searched for one row.
    return QStringLiteral("ФАМИЛИЯ%1Р%2").arg(document).arg(row, 3, 10, QLatin1Char('0'));
}

inline QStringList pu2Document(int document, int rows, const QString& version = QStringLiteral("1.3"),
                               const QString& type = QStringLiteral("И")) {
    // A "1.3" header leaves the period blank and adds two fields at the end, while earlier
    // versions give the quarter's dates.
    QString header = version == QLatin1String("1.3")
                         ? QStringLiteral("<ПУ-2=%1=987654321= = =%2=1234567=15/01/2024=12=2023=").arg(type).arg(rows)
                         : QStringLiteral("<ПУ-2=%1=987654321=01/01/2023=31/03/2023=%2=1234567=15/01/2024=")
                               .arg(type)
                               .arg(rows);
    QStringList lines{header};
    for (int r = 1; r <= rows; ++r)
        lines << QStringLiteral("ДВИЖ=%1=И=П=3010101A001PB1=01/02/2023=01= = = =").arg(rowSurname(document, r));
    // The document's last line gets the unit's closing ">"; with zero rows that line is the
    // header.
    lines.last() += QLatin1Char('>');
    return lines;
}

inline QStringList pu2Pack(const std::vector<int>& rowsPerDocument, const QString& version = QStringLiteral("1.3")) {
    QStringList lines = packHeader(version, QStringLiteral("ПУ-2"), int(rowsPerDocument.size()));
    // Documents are numbered from 1 so that their surnames differ.
    for (size_t d = 0; d < rowsPerDocument.size(); ++d) lines << pu2Document(int(d) + 1, rowsPerDocument[d], version);
    return lines;
}

inline QString pu1Line(int n, const QString& citizen = QStringLiteral("1")) {
    return QStringLiteral("<ПУ-1=Р=987654321=АНКЕТОВ%1=ИВАН=ИВАНОВИЧ=М=%2=01/01/1980=МИНСК= = =БЕЛАРУСЬ=МР=1234567="
                          "01/01/2000=РУВД=3010180A001PB1=220000=УЛ.ЛЕНИНА 1=2222222=3333333=15/01/2024= = = = = =>")
        .arg(n)
        .arg(citizen);
}

inline QStringList pu1Pack(int documents) {
    QStringList lines = packHeader(QStringLiteral("1.3"), QStringLiteral("ПУ-1"), documents);
    for (int d = 1; d <= documents; ++d) lines << pu1Line(d);
    return lines;
}

// The layout of a ПУ-3 document: its type, how many accrual and service
// rows it has, and its totals.
struct Pu3Layout {
    QString type = QStringLiteral("И");
    int months = 12;
    int periods = 3;
    // The totals go into the header as three fields.
    QString totals = QStringLiteral("1500000=0=525000");
};

inline QStringList pu3Document(int document, const Pu3Layout& layout, const QString& version = QStringLiteral("1.3")) {
    // A "1.3" header leaves the period blank; earlier ones give the year's dates.
    const QString period = version == QLatin1String("1.3") ? QStringLiteral(" = ") : QStringLiteral("01/01/2023=31/12/2023");
    QString header = QStringLiteral("<ПУ-3=%1=987654321=3010101A001PB%2=ПЕТРОВ=П=П=01=15=01/01/2020=%3=%4=%5=%6=15/01/2024=")
                         .arg(layout.type)
                         .arg(document)
                         .arg(period, layout.totals)
                         .arg(layout.months)
                         .arg(layout.periods);
    // Only "1.3" headers carry these two extra fields.
    if (version == QLatin1String("1.3")) header += QStringLiteral("1234=2023=");
    QStringList lines{header};
    // Accrual row m is written with its number m; with the default 12, rows 1 to 12.
    for (int m = 1; m <= layout.months; ++m) lines << QStringLiteral("НЧСЛ=%1=125000=0=43750=").arg(m);
    for (int p = 1; p <= layout.periods; ++p)
        lines << QStringLiteral("СТАЖ=01/0%1/2023=28/0%1/2023=2411= = = =").arg(p);
    // The closing ">" goes on the last line written, which is the header when the document has no
    // rows at all.
    lines.last() += QLatin1Char('>');
    return lines;
}

inline QStringList pu3Pack(const std::vector<Pu3Layout>& documents, const QString& version = QStringLiteral("1.3"),
                           const QString& sums = QStringLiteral("1500000=0=1234567=")) {
    // The default sums end in "=", as the type line needs.
    QStringList lines = packHeader(version, QStringLiteral("ПУ-3"), int(documents.size()), sums);
    for (size_t d = 0; d < documents.size(); ++d) lines << pu3Document(int(d) + 1, documents[d], version);
    return lines;
}

}  // namespace report_fixtures
