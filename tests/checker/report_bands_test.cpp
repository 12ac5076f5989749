/*
 * Tests how parsed report lines become printable bands, what each band's labels hold, and how the
 * bands split into pages. The helpers all go the same way: bandsOf feeds fixture lines to
 * buildReportContent and then to reportBands, kindsOf reduces the result to its sequence of kinds,
 * and pageOutline runs paginate and merges neighbouring bands of one kind. The tests cover the
 * text helpers, the band order for PU-1, PU-2 and PU-3 packs, label texts, signatures, and a build
 * stopped through its callback.
 */
#include <gtest/gtest.h>

#include "report_bands.h"
#include "report_content.h"
#include "report_fixture_packs.h"
#include "report_layout.h"
#include "report_test_support.h"

using namespace veskor::report;
using namespace report_fixtures;

namespace {

// The version must be the one the pack was built for, as the 1.2 cases below pass it to both. If
// the build fails, the failure is recorded and an empty vector is returned, so the caller never
// dereferences an empty optional.
std::vector<Band> bandsOf(const QStringList& lines, const Signatures& signatures = {},
                          const QString& version = QStringLiteral("1.3")) {
    const auto content = buildReportContent(lines, version, QStringLiteral("0A1B2C3D"));
    EXPECT_TRUE(content.has_value());
    return content ? reportBands(*content, signatures) : std::vector<Band>{};
}

// Keeps band order, one kind per band, so whole sequences can be compared with EXPECT_EQ.
std::vector<BandKind> kindsOf(const std::vector<Band>& bands) {
    std::vector<BandKind> kinds;
    for (const Band& band : bands) kinds.push_back(band.kind);
    return kinds;
}

// Each page as the kinds of its bands; rows of a kind run together as
// "kind × n".
std::vector<std::vector<std::pair<BandKind, int>>> pageOutline(const std::vector<Band>& bands, double scale) {
    std::vector<std::vector<std::pair<BandKind, int>>> outline;
    for (const Page& page : paginate(bands, scale)) {
        // A page is added before its bands are read, so a page with no bands would still show up
        // as an empty entry.
        auto& kinds = outline.emplace_back();
        for (const PlacedBand& placed : page) {
            // placed.band is an index into the same bands vector that was paginated.
            const BandKind kind = bands[size_t(placed.band)].kind;
            // Only neighbours merge: 35 rows in a row give {Pu2Row, 35}, while rows split by a
            // heading start a new pair.
            if (!kinds.empty() && kinds.back().first == kind)
                ++kinds.back().second;
            else
                kinds.emplace_back(kind, 1);
        }
    }
    return outline;
}

using K = BandKind;

}  // namespace

TEST(ReportText, GroupThousands) {
    // Digits group in threes from the right, so 1234567 becomes 1 234 567. An empty string prints
    // as 0, and a lone space is returned unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "1 234 567"}, {"1234", "1 234"}, {"123", "123"}, {"", "0"},
        {"1500000", "1 500 000"}, {"12345678901", "12 345 678 901"}, {" ", " "}, {"0", "0"},
    };
    for (const auto& [text, grouped] : cases) EXPECT_EQ(groupThousands(QString::fromUtf8(text)), QString::fromUtf8(grouped));
}

TEST(ReportText, MonthNames) {
    // 1 to 12 map with or without a leading zero, 0 and 13 give an empty string, and text that is
    // not a number comes back as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"1", "Январь"}, {"01", "Январь"}, {"12", "Декабрь"}, {"13", ""}, {"0", ""}, {"АБ", "АБ"}, {" ", " "},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(monthName(QString::fromUtf8(text)), QString::fromUtf8(name));
}

TEST(ReportBands, Pu2DocumentOf80RowsPrintsThreeSheetsWithNumberedRows) {
    // The 80 rows fill sheets of 35, 40 and the remaining 5 (35 + 40 + 5 = 80), and each sheet
    // opens with its own heading.
    const std::vector<Band> bands = bandsOf(pu2Pack({80}));
    std::vector<BandKind> expected{K::Description, K::Pu2Header, K::Pu2SheetHeading};
    expected.insert(expected.end(), 35, K::Pu2Row);
    expected.push_back(K::Pu2SheetHeading);
    expected.insert(expected.end(), 40, K::Pu2Row);
    expected.push_back(K::Pu2SheetHeading);
    expected.insert(expected.end(), 5, K::Pu2Row);
    expected.push_back(K::Pu2End);
    EXPECT_EQ(kindsOf(bands), expected);

    // Row numbers run across sheet boundaries. Labels begin with a space, and the name is the
    // fixture surname followed by initials.
    int row = 0;
    for (const Band& band : bands) {
        if (band.kind == K::Pu2Row) {
            ++row;
            EXPECT_EQ(band.label(QStringLiteral("number")), QLatin1Char(' ') + QString::number(row));
            EXPECT_EQ(band.label(QStringLiteral("name")), QLatin1Char(' ') + rowSurname(1, row) + QStringLiteral(" И.П."));
        }
    }
    // Checks that every row was seen, not just that the labels matched.
    EXPECT_EQ(row, 80);
}

TEST(ReportBands, Pu2SheetsLandOnTheirOwnPages) {
    // The description stands alone on the first page, and each sheet heading starts a new page.
    // The document header shares its page with the first sheet.
    const std::vector<std::vector<std::pair<BandKind, int>>> expected = {
        {{K::Description, 1}},
        {{K::Pu2Header, 1}, {K::Pu2SheetHeading, 1}, {K::Pu2Row, 35}},
        {{K::Pu2SheetHeading, 1}, {K::Pu2Row, 40}},
        {{K::Pu2SheetHeading, 1}, {K::Pu2Row, 5}, {K::Pu2End, 1}},
    };
    const std::vector<Band> bands = bandsOf(pu2Pack({80}));
    EXPECT_EQ(pageOutline(bands, 1.0), expected);
    // A smaller scale leaves the sheets as they are.
    EXPECT_EQ(pageOutline(bands, 0.75), expected);
}

TEST(ReportBands, FilledSheetsAndTheEndOfTheFileLeaveNoBlankPage) {
    // Exactly 35 rows fill the first sheet, so the end band moves to a page of its own and no
    // blank page follows it.
    const std::vector<std::vector<std::pair<BandKind, int>>> sheet35 = {
        {{K::Description, 1}},
        {{K::Pu2Header, 1}, {K::Pu2SheetHeading, 1}, {K::Pu2Row, 35}},
        {{K::Pu2End, 1}},
    };
    EXPECT_EQ(pageOutline(bandsOf(pu2Pack({35})), 1.0), sheet35);

    // 75 rows fill two sheets (35 + 40) and push the first end band onto its own page. The second
    // document, with header, heading, 2 rows and end, fits on one page.
    const std::vector<std::vector<std::pair<BandKind, int>>> sheet75 = {
        {{K::Description, 1}},
        {{K::Pu2Header, 1}, {K::Pu2SheetHeading, 1}, {K::Pu2Row, 35}},
        {{K::Pu2SheetHeading, 1}, {K::Pu2Row, 40}},
        {{K::Pu2End, 1}},
        {{K::Pu2Header, 1}, {K::Pu2SheetHeading, 1}, {K::Pu2Row, 2}, {K::Pu2End, 1}},
    };
    EXPECT_EQ(pageOutline(bandsOf(pu2Pack({75, 2})), 1.0), sheet75);

    // One questionnaire a page, and nothing after the last one.
    EXPECT_EQ(paginate(bandsOf(pu1Pack(3)), 1.0).size(), 4u);
}

TEST(ReportBands, TwoPu2DocumentsEachCloseBeforeTheNextStarts) {
    // A document with no rows keeps its header and end band but gets no sheet heading. That makes
    // three pages: the description and one per document.
    const std::vector<Band> bands = bandsOf(pu2Pack({2, 0}));
    EXPECT_EQ(kindsOf(bands), (std::vector<BandKind>{K::Description, K::Pu2Header, K::Pu2SheetHeading, K::Pu2Row,
                                                     K::Pu2Row, K::Pu2End, K::Pu2Header, K::Pu2End}));
    EXPECT_EQ(pageOutline(bands, 1.0).size(), 3u);
}

TEST(ReportBands, Pu2RowTexts) {
    QStringList lines = pu2Pack({2});
    // Fields are separated by '='. This row has a dismissal of kind 02 on 30/06/2023, and that
    // kind is what the contract label shows.
    lines[4] = QStringLiteral("ДВИЖ=СИДОРОВ=С=С=3010101A001PB1=01/02/2023=01=30/06/2023=02=1=");
    lines[5] = QStringLiteral("ДВИЖ=КОЗЛОВ=К=К=3010101A001PB2=01/03/2023=03= =0= =>");
    const std::vector<Band> bands = bandsOf(lines);
    // Index 3 is the first row, after the description, header and sheet heading.
    const Band& dismissed = bands[3];
    EXPECT_EQ(dismissed.label(QStringLiteral("contract")), QStringLiteral(" 02"));
    EXPECT_EQ(dismissed.label(QStringLiteral("f6")), QStringLiteral(" 01/02/2023"));
    EXPECT_EQ(dismissed.label(QStringLiteral("f8")), QStringLiteral(" 30/06/2023"));
    EXPECT_EQ(dismissed.label(QStringLiteral("f10")), QStringLiteral(" 1"));
    // A dismissal kind of "0" leaves the hiring's kind.
    EXPECT_EQ(bands[4].label(QStringLiteral("contract")), QStringLiteral(" 03"));
    // A blank field prints as the leading space plus the blank itself, not as a zero.
    EXPECT_EQ(bands[4].label(QStringLiteral("f10")), QStringLiteral("  "));
}

TEST(ReportBands, HeaderMarksTypeAndQuartersOrPeriod) {
    // Index 1 is the Pu2Header. The chosen type is marked " X ", and other types have no label at
    // all.
    Band header = bandsOf(pu2Pack({1}))[1];
    EXPECT_EQ(header.label(QStringLiteral("type:И")), QStringLiteral(" X "));
    EXPECT_FALSE(header.has(QStringLiteral("type:К")));
    EXPECT_EQ(header.label(QStringLiteral("q1")), QStringLiteral("X"));
    EXPECT_EQ(header.label(QStringLiteral("q2")), QStringLiteral("X"));
    EXPECT_EQ(header.label(QStringLiteral("q3")), QStringLiteral(" "));
    // At version 1.3 the header carries quarter marks and the year in f10 but no f4. At 1.2 it
    // carries period dates in f4 and f5 instead of quarter marks.
    EXPECT_EQ(header.label(QStringLiteral("f10")), QStringLiteral(" 2023"));
    EXPECT_FALSE(header.has(QStringLiteral("f4")));
    EXPECT_EQ(header.label(QStringLiteral("payerName")), QLatin1Char(' ') + kPayerName);

    header = bandsOf(pu2Pack({1}, QStringLiteral("1.2")), {}, QStringLiteral("1.2"))[1];
    EXPECT_EQ(header.label(QStringLiteral("f4")), QStringLiteral(" 01/01/2023"));
    EXPECT_EQ(header.label(QStringLiteral("f5")), QStringLiteral(" 31/03/2023"));
    EXPECT_FALSE(header.has(QStringLiteral("q1")));
}

TEST(ReportBands, Pu3DocumentPrintsHeadingsRowsTotalsAndClosing) {
    // Each document prints a header, an accrual heading, three accrual rows (two months and a bold
    // ИТОГО row), a service heading, one service row and an end band.
    Pu3Layout layout;
    layout.months = 2;
    layout.periods = 1;
    const std::vector<Band> bands = bandsOf(pu3Pack({layout, layout}));
    const std::vector<BandKind> document{K::Pu3Header,        K::Pu3AccrualHeading, K::Pu3AccrualRow,
                                         K::Pu3AccrualRow,    K::Pu3AccrualRow,     K::Pu3ServiceHeading,
                                         K::Pu3ServiceRow,    K::Pu3End};
    std::vector<BandKind> expected{K::Description};
    expected.insert(expected.end(), document.begin(), document.end());
    expected.insert(expected.end(), document.begin(), document.end());
    EXPECT_EQ(kindsOf(bands), expected);

    const Band& month = bands[3];
    EXPECT_EQ(month.label(QStringLiteral("month")), QStringLiteral(" Январь"));
    // Sums are grouped and followed by a trailing space.
    EXPECT_EQ(month.label(QStringLiteral("f3")), QStringLiteral("125 000 "));
    EXPECT_EQ(month.label(QStringLiteral("f4")), QStringLiteral("0 "));
    EXPECT_FALSE(month.bold);
    const Band& totals = bands[5];
    EXPECT_TRUE(totals.bold);
    EXPECT_EQ(totals.label(QStringLiteral("month")), QStringLiteral(" ИТОГО"));
    EXPECT_EQ(totals.label(QStringLiteral("f3")), QStringLiteral("1 500 000 "));
    EXPECT_EQ(totals.label(QStringLiteral("f5")), QStringLiteral("525 000 "));
    // Index 8 is the first document's Pu3End: 1 header + 1 heading + 3 rows + 1 service heading +
    // 1 service row after the description.
    EXPECT_EQ(bands[8].label(QStringLiteral("f18")), QStringLiteral("15/01/2024"));
    // One page for the description and one per document.
    EXPECT_EQ(pageOutline(bands, 1.0).size(), 3u);
}

TEST(ReportBands, EmptyAccrualValuePrintsZero) {
    QStringList lines = pu3Pack({{QStringLiteral("И"), 1, 0}});
    // Month 13 prints as just the leading space, matching monthName returning an empty string. A
    // blank accrual field stays blank, while an empty one, as set on the next replacement line,
    // prints 0.
    lines[4] = QStringLiteral("НЧСЛ=13=1500000= = =>");
    const Band month = bandsOf(lines)[3];
    EXPECT_EQ(month.label(QStringLiteral("month")), QStringLiteral(" "));
    EXPECT_EQ(month.label(QStringLiteral("f3")), QStringLiteral("1 500 000 "));
    EXPECT_EQ(month.label(QStringLiteral("f4")), QStringLiteral("  "));
    lines[4] = QStringLiteral("НЧСЛ=2=1500000==0=>");
    EXPECT_EQ(bandsOf(lines)[3].label(QStringLiteral("f4")), QStringLiteral("0 "));
}

TEST(ReportBands, QuestionnaireTexts) {
    QStringList lines = pu1Pack(3);
    // Questionnaire 1 is left unchanged. Setting 0 and 2 on the other two gives НЕТ and a blank
    // f8, against ДА for the first.
    lines[4] = pu1Line(2, QStringLiteral("0"));
    lines[5] = pu1Line(3, QStringLiteral("2"));
    const std::vector<Band> bands = bandsOf(lines);
    EXPECT_EQ(bands[1].label(QStringLiteral("f8")), QStringLiteral("ДА"));
    EXPECT_EQ(bands[2].label(QStringLiteral("f8")), QStringLiteral("НЕТ"));
    EXPECT_EQ(bands[3].label(QStringLiteral("f8")), QStringLiteral(" "));
    EXPECT_EQ(bands[1].label(QStringLiteral("f4")), QStringLiteral("АНКЕТОВ1"));
    EXPECT_EQ(bands[1].label(QStringLiteral("type:Р")), QStringLiteral(" X "));
    EXPECT_EQ(bands[1].label(QStringLiteral("f28")), QStringLiteral(" "));
}

TEST(ReportBands, SignaturesFromTheSettings) {
    // With no signatures given, the boss status falls back to a fixed title and the name is an
    // empty QString.
    const std::vector<Band> unnamed = bandsOf(pu3Pack({{}}));
    EXPECT_EQ(unnamed[0].label(QStringLiteral("bossStatus")), QStringLiteral("Руководитель"));
    EXPECT_EQ(unnamed[0].label(QStringLiteral("bossName")), QString());

    // The fields map in order to boss status, boss, bux, sdal and zapl names, as the checks below
    // show.
    const Signatures named{QStringLiteral("Директор"), QStringLiteral("Иванов И.И."), QStringLiteral("Петрова П.П."),
                           QStringLiteral("Сидоров С.С."), QStringLiteral("Козлова К.К.")};
    const std::vector<Band> bands = bandsOf(pu3Pack({{}}), named);
    EXPECT_EQ(bands[0].label(QStringLiteral("bossStatus")), QStringLiteral("Директор"));
    EXPECT_EQ(bands[0].label(QStringLiteral("sdalName")), QStringLiteral("Сидоров С.С."));
    // The last band, the document's end, carries the bux and boss names. The description carries
    // the boss status and the sdal name.
    EXPECT_EQ(bands.back().label(QStringLiteral("buxName")), QStringLiteral("Петрова П.П."));
    EXPECT_EQ(bands.back().label(QStringLiteral("bossName")), QStringLiteral("Иванов И.И."));
    EXPECT_EQ(bandsOf(pu2Pack({1}), named).back().label(QStringLiteral("zaplName")), QStringLiteral("Козлова К.К."));
}

TEST(ReportBands, DescriptionSumsGroupedOncePerRow) {
    // Unlike row labels, description sums are grouped without a trailing space, and an empty sum
    // prints 0. periodStart appears only at version 1.2.
    const Band description = bandsOf(pu3Pack({{QStringLiteral("К")}}))[0];
    EXPECT_EQ(description.label(QStringLiteral("correcting1")), QStringLiteral("1 500 000"));
    EXPECT_EQ(description.label(QStringLiteral("correcting3")), QStringLiteral("1 234 567"));
    EXPECT_EQ(description.label(QStringLiteral("original1")), QStringLiteral("0"));
    EXPECT_FALSE(description.has(QStringLiteral("periodStart")));
    EXPECT_TRUE(bandsOf(pu2Pack({1}, QStringLiteral("1.2")), {}, QStringLiteral("1.2"))[0].has(QStringLiteral("periodStart")));
}

TEST(ReportBands, ABuildGivenUpStopsWithinAnItem) {
    // Three items are wanted, then the build is given up.
    const QStringList packs[] = {pu1Pack(50), pu2Pack({500}), pu3Pack(std::vector<Pu3Layout>(50))};
    for (const QStringList& lines : packs) {
        const auto content = buildReportContent(lines, QStringLiteral("1.3"), QStringLiteral("0A1B2C3D"));
        ASSERT_TRUE(content.has_value());
        int asked = 0;
        // The callback returns true from its fourth call onward. The build then stops before a
        // fourth item, leaving at most five bands for each pack kind.
        const std::vector<Band> bands = reportBands(*content, {}, [&asked] { return ++asked > 3; });
        EXPECT_LE(bands.size(), 5u);  // the description, three items and a closing band
    }
}
