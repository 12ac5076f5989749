// What the printout of a pack shows, built from the loaded document's lines
// before anything is drawn: the description page's texts, the control
// number for the page header, and the items of the three document bands
// with the markers that tell the bands where headings, sheets and totals go.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace veskor::report {

// Markers placed among the document lines of the band items.
inline constexpr char kSheetMarker[] = "1=";          // ПУ-2: a new sheet; ПУ-3: accrual heading
inline constexpr char kServiceMarker[] = "2=";        // ПУ-3: service heading
inline constexpr char kAccrualTotalsItem[] = "НЧСЛ=ИТОГО=";

// The sheets of a ПУ-2 document: the first holds 35 rows, each later one 40.
inline constexpr int kFirstSheetRows = 35;
inline constexpr int kSheetRows = 40;

struct ReportContent {
    QString controlNumber;  // page header, every page

    // Description page: the payer and the pack, each with one leading blank.
    QString payerCode;           // УНН; one blank for a "1.0" pack
    QString registrationNumber;
    QString payerName;
    QString packNumber;
    QString periodStart;
    QString periodEnd;
    // Version "1.3" gives the period as quarters and a year: the period
    // dates are then not printed, and the forms show quarter marks.
    bool quarterLayout = true;

    // Sheets handed over per form, and their total.
    QString sheetsPu1 = QStringLiteral(" 0");
    QString sheetsPu2 = QStringLiteral(" 0");
    QString sheetsPu3 = QStringLiteral(" 0");
    QString sheetsTotal;

    // The ПУ-3 pack sums (payments, benefits, contributions) in the row of
    // the pack's first document type: "исходная" or "корректирующая".
    std::array<QString, 3> originalSums;
    std::array<QString, 3> correctingSums;

    QStringList pu1Items;
    QStringList pu2Items;
    QStringList pu3Items;
};

// Builds the printout's content from the document's lines (line 0 is the
// header "ЗГЛВ"), the file's format version and its control number. Nothing
// when a sheet count of the description page is not a whole number, for
// instance an empty document count in "ТИПД".
std::optional<ReportContent> buildReportContent(const QStringList& lines, const QString& formatVersion,
                                                const QString& controlNumber);

// A whole number as the printout reads counts: leading blanks and a sign
// allowed, nothing after the digits.
std::optional<int> countValue(const QString& text);

}  // namespace veskor::report
