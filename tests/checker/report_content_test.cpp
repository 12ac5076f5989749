/*
 * Checks the printable content that buildReportContent derives from a pack's text lines, and the
 * two small parsers it rests on. Each test builds a pack with the fixture helpers and passes it
 * through the local build helper with a fixed control number. It then compares the item lists,
 * sheet counts, sums and description fields of the result. sheetStarts reads pu2Items back to find
 * where the sheet markers fall, so the rule of 35 rows on a document's first sheet and 40 on each
 * later one can be checked by row number. countValue and ItemFields are tested directly on
 * hand-written strings.
 */
#include <gtest/gtest.h>

#include "item_fields.h"
#include "report_content.h"
#include "report_fixture_packs.h"
#include "report_test_support.h"

using namespace veskor::report;
using namespace report_fixtures;

namespace {

// EXPECT_TRUE fails the test when the content cannot be built, yet an empty ReportContent is still
// returned, so the caller's own expectations run and fail instead of the test stopping on an empty
// optional.
ReportContent build(const QStringList& lines, const QString& version = QStringLiteral("1.3")) {
    auto content = buildReportContent(lines, version, QStringLiteral("0A1B2C3D"));
    EXPECT_TRUE(content.has_value());
    return content.value_or(ReportContent{});
}

// The places of the sheet markers among a ПУ-2 document's items, by the
// row they stand before.
std::vector<int> sheetStarts(const QStringList& items) {
    std::vector<int> rows;
    int row = 0;
    for (const QString& item : items) {
        // Resetting the count at each document header numbers rows per document, which lets two
        // documents of 10 rows give {1, 1}.
        if (item.startsWith(QStringLiteral("<ПУ-2"))) row = 0;
        if (item.startsWith(QStringLiteral("ДВИЖ"))) ++row;
        // A marker stands before the row it opens, so it is recorded as the next row's number: a
        // marker ahead of any row gives 1, and one after 35 rows gives 36.
        if (item == QLatin1String(kSheetMarker)) rows.push_back(row + 1);
    }
    return rows;
}

}  // namespace

// The cases trace the rule: 36 rows push one row onto a second sheet at 36, 75 rows fill 35 + 40
// exactly with no third sheet, 76 open a third at 76, and 116 = 35 + 40 + 40 + 1 open a fourth at
// 116.
TEST(ReportContent, MovementRowsFallIntoSheetsOf35ThenOf40) {
    const struct {
        int rows;
        std::vector<int> starts;
    } cases[] = {
        {1, {1}}, {35, {1}}, {36, {1, 36}}, {75, {1, 36}}, {76, {1, 36, 76}}, {116, {1, 36, 76, 116}},
    };
    for (const auto& c : cases) {
        const ReportContent content = build(pu2Pack({c.rows}));
        EXPECT_EQ(sheetStarts(content.pu2Items), c.starts) << c.rows << " rows";
        // The sheet count is a text with a leading space, holding the number of markers found.
        EXPECT_EQ(content.sheetsPu2, QLatin1Char(' ') + QString::number(c.starts.size())) << c.rows << " rows";
        // Items are the document header, one per row and one marker per sheet: for 76 rows, 1 + 76
        // + 3 = 80.
        EXPECT_EQ(content.pu2Items.size(), 1 + c.rows + qsizetype(c.starts.size()));
    }
}

TEST(ReportContent, EachDocumentStartsItsOwnSheetCount) {
    const ReportContent content = build(pu2Pack({10, 10}));
    EXPECT_EQ(sheetStarts(content.pu2Items), (std::vector<int>{1, 1}));
    EXPECT_EQ(content.sheetsPu2, QStringLiteral(" 2"));
    EXPECT_EQ(content.sheetsTotal, QStringLiteral(" 2"));
    // 40 + 36 rows: the second document begins again with a 35-row sheet.
    EXPECT_EQ(sheetStarts(build(pu2Pack({40, 36})).pu2Items), (std::vector<int>{1, 36, 1, 36}));
}

// With zero rows only the header item is there and no marker, yet the printed count still reads
// one sheet.
TEST(ReportContent, Pu2DocumentWithoutRowsKeepsTheTypeLinesCount) {
    const ReportContent content = build(pu2Pack({0}));
    EXPECT_EQ(content.pu2Items.size(), 1);
    EXPECT_EQ(content.sheetsPu2, QStringLiteral(" 1"));
}

TEST(ReportContent, Pu3ItemsCarryHeadingAndTotalsMarkers) {
    const QStringList lines = pu3Pack({{QStringLiteral("И"), 12, 3}});
    const ReportContent content = build(lines);
    // Index 3 is the document header, after the pack header, description and type lines; the 12
    // accrual lines follow the "1=" marker and are closed by the totals marker, then "2=" precedes
    // the 3 service lines.
    QStringList expected{lines[3], QStringLiteral("1=")};
    expected << lines.mid(4, 12) << QStringLiteral("НЧСЛ=ИТОГО=") << QStringLiteral("2=") << lines.mid(16, 3);
    EXPECT_EQ(content.pu3Items, expected);
    EXPECT_EQ(content.sheetsPu3, QStringLiteral(" 1"));
}

TEST(ReportContent, Pu3WithServiceRowsOnly) {
    const QStringList lines = pu3Pack({{QStringLiteral("И"), 0, 2}, {QStringLiteral("И"), 1, 0}});
    const ReportContent content = build(lines);
    // The first document, which has no accrual rows, goes straight to its "2=" part and gets no
    // totals marker; the second has one accrual row and no service rows.
    EXPECT_EQ(content.pu3Items, (QStringList{lines[3], QStringLiteral("2="), lines[4], lines[5], lines[6],
                                             QStringLiteral("1="), lines[7], QStringLiteral("НЧСЛ=ИТОГО=")}));
}

TEST(ReportContent, PackSumsGoToTheRowOfTheFirstDocumentsType) {
    const std::array<QString, 3> sums{QStringLiteral("1500000"), QStringLiteral("0"), QStringLiteral("1234567")};
    const std::array<QString, 3> none{};
    const struct {
        std::vector<Pu3Layout> documents;
        QString version;
        std::array<QString, 3> original, correcting;
    } cases[] = {
        {{{QStringLiteral("И")}}, QStringLiteral("1.3"), sums, none},
        {{{QStringLiteral("К")}, {QStringLiteral("И")}}, QStringLiteral("1.3"), none, sums},
        {{{QStringLiteral("О")}, {QStringLiteral("И")}}, QStringLiteral("1.3"), none, none},
        {{{QStringLiteral("П")}}, QStringLiteral("1.2"), none, none},
        {{{QStringLiteral("И")}}, QStringLiteral("1.2"), sums, none},
        // Before "1.2" the type line has no sums: the row is filled with empty texts.
        {{{QStringLiteral("И")}}, QStringLiteral("1.1"), none, none},
    };
    // The type of the first document decides the row: "И" fills the original sums, "К" the
    // correcting ones, "О" and "П" neither, whatever the later documents are.
    for (const auto& c : cases) {
        const ReportContent content = build(pu3Pack(c.documents, c.version), c.version);
        EXPECT_EQ(content.originalSums, c.original) << c.version.toStdString();
        EXPECT_EQ(content.correctingSums, c.correcting) << c.version.toStdString();
    }
}

TEST(ReportContent, DescriptionPageFromThePackLines) {
    // The control number is passed through as given, with no leading space, unlike the fields
    // taken from the pack lines.
    const ReportContent content = build(pu1Pack(3));
    EXPECT_EQ(content.controlNumber, QStringLiteral("0A1B2C3D"));
    EXPECT_EQ(content.payerCode, QStringLiteral(" 100000012"));
    EXPECT_EQ(content.registrationNumber, QStringLiteral(" 987654321"));
    EXPECT_EQ(content.payerName, QLatin1Char(' ') + kPayerName);
    EXPECT_EQ(content.packNumber, QStringLiteral(" 17"));
    EXPECT_EQ(content.sheetsPu1, QStringLiteral(" 3"));
    EXPECT_EQ(content.sheetsPu2, QStringLiteral(" 0"));
    EXPECT_EQ(content.sheetsPu3, QStringLiteral(" 0"));
    // The total is the sum of the three forms' counts: 3 + 0 + 0.
    EXPECT_EQ(content.sheetsTotal, QStringLiteral(" 3"));
    EXPECT_EQ(content.pu1Items.size(), 3);
    EXPECT_TRUE(content.quarterLayout);
}

TEST(ReportContent, VersionDecidesPeriodOrQuarters) {
    EXPECT_TRUE(build(pu2Pack({1}), QStringLiteral("1.3")).quarterLayout);
    // Version "1.3" gives the quarter layout, and "1.2" the period layout.
    EXPECT_FALSE(build(pu2Pack({1}, QStringLiteral("1.2")), QStringLiteral("1.2")).quarterLayout);
}

TEST(ReportContent, Version10PackHasNoPayerCode) {
    // A "1.0" pack line has no payer code field, so only the leading space is left, and its period
    // dates fill periodStart and periodEnd.
    const ReportContent content = build(pu2Pack({1}, QStringLiteral("1.0")), QStringLiteral("1.0"));
    EXPECT_EQ(content.payerCode, QStringLiteral(" "));
    EXPECT_EQ(content.registrationNumber, QStringLiteral(" 987654321"));
    EXPECT_EQ(content.payerName, QLatin1Char(' ') + kPayerName);
    EXPECT_EQ(content.packNumber, QStringLiteral(" 17"));
    EXPECT_EQ(content.periodStart, QStringLiteral(" 01/01/2023"));
    EXPECT_EQ(content.periodEnd, QStringLiteral(" 31/12/2023"));
}

TEST(ReportContent, ACountThatIsNoWholeNumberCannotBePrinted) {
    QStringList lines = pu1Pack(1);
    // An empty count field and a count of a lone space both make the build return no value.
    lines[2] = QStringLiteral("ТИПД=ПУ-1== = = =>");
    EXPECT_FALSE(buildReportContent(lines, QStringLiteral("1.3"), QStringLiteral("0A1B2C3D")));
    lines[2] = QStringLiteral("ТИПД=ПУ-1= = = = =>");
    EXPECT_FALSE(buildReportContent(lines, QStringLiteral("1.3"), QStringLiteral("0A1B2C3D")));
}

TEST(ReportContent, CountValues) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {" 0", 0}, {"  12", 12}, {"7", 7}, {"-3", -3}, {"+4", 4}, {"", std::nullopt}, {" ", std::nullopt},
        {"12 ", std::nullopt}, {"1a", std::nullopt}, {"99999999999", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(countValue(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(ItemFields, SplitAsWritten) {
    // Fields are numbered from 1: the leading "<" is dropped from the first one, a blank field
    // keeps its space, an index past the last gives a null QString, and count() is 4.
    const ItemFields fields(QStringLiteral("<ПУ-2=И= =0=>"));
    EXPECT_EQ(fields[1], QStringLiteral("ПУ-2"));
    EXPECT_EQ(fields[2], QStringLiteral("И"));
    EXPECT_EQ(fields[3], QStringLiteral(" "));
    EXPECT_EQ(fields[4], QStringLiteral("0"));
    EXPECT_EQ(fields[5], QString());
    EXPECT_EQ(fields.count(), 4);
}

TEST(ItemFields, LastFieldWithoutItsSeparatorKeepsAllItsCharacters) {
    EXPECT_EQ(ItemFields(QStringLiteral("СТАЖ=01/01/2023=2411"))[3], QStringLiteral("2411"));
    // Only the unit's ">" is taken off the end.
    EXPECT_EQ(ItemFields(QStringLiteral("СТАЖ=01/01/2023=2411>"))[3], QStringLiteral("2411"));
    // Only one closing ">" is taken off, so a doubled one leaves a ">" in the last field.
    EXPECT_EQ(ItemFields(QStringLiteral("СТАЖ=01/01/2023=2411>>"))[3], QStringLiteral("2411>"));
    EXPECT_EQ(ItemFields(QStringLiteral("1="))[1], QStringLiteral("1"));
    EXPECT_EQ(ItemFields(QStringLiteral("<ПУ-1"))[1], QStringLiteral("ПУ-1"));
}
