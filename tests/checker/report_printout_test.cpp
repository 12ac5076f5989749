/*
 * Tests how a ReportDocument prints, by writing it to a PDF and reading each page back as text, or
 * as words with positions, through the report_support helpers. The Printout fixture builds each
 * document from a fixture pack's lines, a format version and the fixed control string, then writes
 * PDFs into a temporary directory that lasts for one test. The tests check page counts and
 * numbering, where rows break between sheets, which texts appear on which page, that a long name
 * stays above the next line, that a second print matches the first, and how scale affects page
 * pictures, which are also saved for viewing.
 */
#include <gtest/gtest.h>

#include "report_document.h"
#include "report_fixture_packs.h"
#include "report_test_support.h"

#include <QDir>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace veskor::report;
using namespace report_fixtures;
using namespace report_support;

namespace {

// Fixed control string given to every built content; the first test requires it on every printed
// page.
constexpr char kControl[] = "5A0F9C31";

// Pictures of the pages go here, for a person to look at.
QString pictureFolder() {
    // Resolved against the process's current directory; the mkpath result is not checked, so a
    // folder that can't be made shows up only as failed saves later.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("report_pages"));
    QDir().mkpath(folder);
    return folder;
}

// Each test gets a fresh QTemporaryDir, which holds its PDFs and is removed with the fixture.
class Printout : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT here ends the test before anything is written into a directory that does not
        // exist.
        ASSERT_TRUE(dir_.isValid());
    }

    ReportDocument document(const QStringList& lines, const QString& version = QStringLiteral("1.3"),
                            int scale = 100, const Signatures& signatures = {}) {
        const auto content = buildReportContent(lines, version, QString::fromLatin1(kControl));
        // A failed build is recorded but not fatal: an empty ReportContent is used instead, so the
        // later checks report their own failures rather than crashing on an empty optional.
        EXPECT_TRUE(content.has_value());
        return ReportDocument(content.value_or(ReportContent{}), signatures, scale);
    }

    // The document printed to PDF: the text of each page.
    QStringList pdfPages(const ReportDocument& doc, const QString& name) {
        // Each name gives its own file in the test's temporary directory, so two prints in one
        // test stay apart.
        const QString pdf = dir_.filePath(name + QStringLiteral(".pdf"));
        QPdfWriter writer(pdf);
        EXPECT_TRUE(doc.print(writer));
        return pdfPageTexts(pdf);
    }

    QTemporaryDir dir_;
};

}  // namespace

// 80 rows give four pages: the description page and three sheets. The description page has no
// "Стр." label, and page index p from 1 on is labelled "Стр. p", so the second sheet of paper
// reads "Стр. 1".
TEST_F(Printout, EveryPageCarriesTheControlNumberAndPagesAreNumberedFromTheSecond) {
    const ReportDocument doc = document(pu2Pack({80}));
    const QStringList pages = pdfPages(doc, QStringLiteral("pu2"));
    ASSERT_EQ(pages.size(), 4);
    // The page count read from the PDF must agree with the document's own count.
    ASSERT_EQ(doc.pageCount(), 4);
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QString::fromLatin1(kControl))) << "page " << p + 1;
        if (p == 0)
            EXPECT_FALSE(pages[p].contains(QStringLiteral("Стр.")));
        else
            EXPECT_TRUE(pages[p].contains(QStringLiteral("Стр. %1").arg(p))) << "page " << p + 1;
    }
}

TEST_F(Printout, Pu2SheetsBreakAfter35And40Rows) {
    const QStringList pages = pdfPages(document(pu2Pack({80})), QStringLiteral("pu2sheets"));
    ASSERT_EQ(pages.size(), 4);
    // Collects the rows whose surname text appears on a page; it is a substring search, so each
    // surname must not occur inside another row's text.
    const auto rowsOn = [&](int page) {
        std::vector<int> rows;
        for (int r = 1; r <= 80; ++r)
            if (pages[page].contains(rowSurname(1, r))) rows.push_back(r);
        return rows;
    };
    const auto range = [](int from, int to) {
        std::vector<int> rows;
        for (int r = from; r <= to; ++r) rows.push_back(r);
        return rows;
    };
    // Expected split for 80 rows: none on the description page, 35 on the first sheet, 40 on the
    // second (36 to 75) and the last 5 on the third.
    EXPECT_EQ(rowsOn(0), std::vector<int>{});
    EXPECT_EQ(rowsOn(1), range(1, 35));
    EXPECT_EQ(rowsOn(2), range(36, 75));
    EXPECT_EQ(rowsOn(3), range(76, 80));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("СВЕДЕНИЯ О ПРИЁМЕ И УВОЛЬНЕНИИ")));
    for (int p = 1; p <= 3; ++p) EXPECT_TRUE(pages[p].contains(QStringLiteral("Фамилия, Имя, Отчество"))) << p;
    EXPECT_FALSE(pages[2].contains(QStringLiteral("Дата заполнения")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("Дата заполнения")));
    // The trailing space keeps this from matching a number that only begins with 80, such as 805.
    EXPECT_TRUE(pages[3].contains(QStringLiteral("80 ")));
}

TEST_F(Printout, DescriptionPageShowsPayerCountsAndGroupedSums) {
    const ReportDocument doc =
        document(pu3Pack({{QStringLiteral("И")}}), QStringLiteral("1.3"), 100,
                 Signatures{QStringLiteral("Директор"), QStringLiteral("Иванов И.И."), {}, QStringLiteral("Сидоров С.С."), {}});
    const QStringList pages = pdfPages(doc, QStringLiteral("description"));
    ASSERT_GE(pages.size(), 2);
    const QString& page = pages[0];
    for (const QString& text : {QStringLiteral("ОПИСАНИЕ"), QStringLiteral("ПАЧКИ ДОКУМЕНТОВ ПЕРСОНИФИЦИРОВАННОГО УЧЁТА"),
                                QStringLiteral("100000012"), QStringLiteral("987654321"), kPayerName,
                                QStringLiteral("Номер пачки"), QStringLiteral("Итого ЗУЛ"), QStringLiteral("1 500 000"),
                                QStringLiteral("1 234 567"), QStringLiteral("Директор"), QStringLiteral("Иванов И.И."),
                                QStringLiteral("Сидоров С.С."), QStringLiteral("Дата приема ЗУЛ")})
        EXPECT_TRUE(page.contains(text)) << text.toStdString();
    // Version "1.3" prints no period dates.
    EXPECT_FALSE(page.contains(QStringLiteral("Отчетный период")));
    // \s+ allows for the spacing that the layout mode of pdftotext puts between columns.
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Индивидуальные сведения\\s+ПУ-3\\s+1"))));
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Итого ЗУЛ\\s+1"))));
}

TEST_F(Printout, Pu3PrintsAccrualsWithTotalsAndServicePeriods) {
    const QStringList pages = pdfPages(document(pu3Pack({{QStringLiteral("И"), 12, 3}, {QStringLiteral("К"), 1, 0}})),
                                       QStringLiteral("pu3"));
    ASSERT_EQ(pages.size(), 3);
    const QString& first = pages[1];
    for (const QString& text :
         {QStringLiteral("ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ"), QStringLiteral("1. Сведения о начислениях за отчетный период"),
          QStringLiteral("Январь"), QStringLiteral("Декабрь"), QStringLiteral("125 000"), QStringLiteral("43 750"),
          QStringLiteral("2. Дополнительные сведения о стаже"), QStringLiteral("28/03/2023"),
          QStringLiteral("Главный бухгалтер"), QStringLiteral("15/01/2024")})
        EXPECT_TRUE(first.contains(text)) << text.toStdString();
    // The total row must show these three values in this order, with any spacing between them.
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("ИТОГО\\s+1 500 000\\s+0\\s+525 000"))));
    EXPECT_FALSE(pages[2].contains(QStringLiteral("2. Дополнительные сведения о стаже")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("ИТОГО")));
}

// The longest name the check lets through, 255 characters in words, prints
// whole on the description page and on each form, within its place: above
// the line that follows it.
TEST_F(Printout, TheLongestPayerNamePrintsWhole) {
    QString name;
    // Each word is 11 characters with its space, so 24 words (264 characters) are needed to reach
    // 255. The truncation then leaves 23 whole words and a last part "НА", and all 24 parts are
    // searched for.
    for (int i = 1; name.size() < 255; ++i) name += QStringLiteral("НАЗВАНИЕ%1 ").arg(i, 2, 10, QLatin1Char('0'));
    name.truncate(255);
    const QStringList nameWords = name.split(u' ', Qt::SkipEmptyParts);
    const struct {
        QString form;
        QStringList lines;
        QString following;  // the first word printed below the name on the form
    } packs[] = {
        {QStringLiteral("pu2"), pu2Pack({3}), QStringLiteral("Кварталы")},
        {QStringLiteral("pu3"), pu3Pack({{}}), QStringLiteral("начислениях")},
    };
    for (const auto& pack : packs) {
        QStringList lines = pack.lines;
        // The second line of each pack holds the payer name.
        lines[1].replace(kPayerName, name);
        const QString pdf = dir_.filePath(pack.form + QStringLiteral("_long_name.pdf"));
        QPdfWriter writer(pdf);
        ASSERT_TRUE(document(lines).print(writer));
        // Pages count from 1 here: page 1 is the description page, where "Номер" is the first word
        // below the name, and page 2 is the first form.
        for (const auto& [page, following] : {std::pair{1, QStringLiteral("Номер")}, std::pair{2, pack.following}}) {
            const QList<PdfWord> words = pdfPageWords(pdf, page);
            // Takes the first word that matches in pdftotext's output order.
            const auto below = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == following; });
            ASSERT_NE(below, words.end()) << pack.form.toStdString() << " page " << page;
            for (const QString& part : nameWords) {
                const auto found = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == part; });
                ASSERT_NE(found, words.end()) << pack.form.toStdString() << " page " << page << ": " << part.toStdString();
                // y grows downward from the sheet's top edge, so a name word's bottom at or above
                // the following word's top means it was printed fully above it.
                EXPECT_LE(found->box.bottom(), below->box.top())
                    << pack.form.toStdString() << " page " << page << ": " << part.toStdString();
            }
        }
    }
}

TEST_F(Printout, QuestionnairesOnePerPage) {
    // Two questionnaires give the description page and one page each.
    const QStringList pages = pdfPages(document(pu1Pack(2)), QStringLiteral("pu1"));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("АНКЕТА ЗАСТРАХОВАННОГО ЛИЦА")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("АНКЕТОВ1")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("АНКЕТОВ2")));
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("Гражданин Республики Беларусь\\s+ДА"))));
}

TEST_F(Printout, OlderVersionsPrintThePeriodDates) {
    // The version goes both into the pack lines and into the built content.
    const QStringList pages = pdfPages(document(pu2Pack({1}, QStringLiteral("1.2")), QStringLiteral("1.2")),
                                       QStringLiteral("v12"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("31/03/2023")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Кварталы")));
}

TEST_F(Printout, PrintingTwiceGivesTheSamePages) {
    const ReportDocument doc = document(pu3Pack({{QStringLiteral("И")}}));
    // Each print goes to its own file, so equal texts mean printing leaves nothing behind that
    // changes the next print.
    EXPECT_EQ(pdfPages(doc, QStringLiteral("first")), pdfPages(doc, QStringLiteral("second")));
}

TEST_F(Printout, PagePicturesFollowTheScale) {
    // Scans columns from the right and returns the first x that has any pixel darker than grey
    // 128, or -1 for a blank image.
    const auto inkRight = [](const QImage& image) {
        for (int x = image.width() - 1; x >= 0; --x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) return x;
        return -1;
    };
    const QString folder = pictureFolder();
    const ReportDocument full = document(pu3Pack({{QStringLiteral("И")}}));
    const ReportDocument small = document(pu3Pack({{QStringLiteral("И")}}), QStringLiteral("1.3"), 75);
    // Index 1 is the first form page; with 60 per inch, an A4 sheet comes to 496 by 702 pixels.
    const QImage fullPage = full.pageImage(1, 60), smallPage = small.pageImage(1, 60);
    EXPECT_TRUE(fullPage.save(folder + QStringLiteral("/pu3_100.png")));
    EXPECT_TRUE(smallPage.save(folder + QStringLiteral("/pu3_75.png")));
    EXPECT_EQ(fullPage.size(), QSize(496, 702));
    // At 75 per cent the page keeps its left margin and shrinks from there.
    const double left = kMarginLeft * 60 / 254.0;
    // Ink width measured from the left margin must shrink by 0.75 to within 3 pixels. For example,
    // with the margin at 47 and full ink at 450, the small page's ink should end near 47 + 0.75 ×
    // 403, about 349.
    EXPECT_NEAR(inkRight(smallPage) - left, (inkRight(fullPage) - left) * 0.75, 3);
}

// Writes every page of a pack of each form as a picture into report_pages/
// beside the test program.
TEST_F(Printout, PicturesOfEveryForm) {
    const QString folder = pictureFolder();
    const std::pair<QString, QStringList> packs[] = {
        {QStringLiteral("pu1"), pu1Pack(1)},
        {QStringLiteral("pu2"), pu2Pack({37})},
        {QStringLiteral("pu3"), pu3Pack({{QStringLiteral("И")}})},
    };
    for (const auto& [name, lines] : packs) {
        const ReportDocument doc = document(lines, QStringLiteral("1.3"), 100,
                                            Signatures{{}, QStringLiteral("Иванов И.И."), QStringLiteral("Петрова П.П."),
                                                       QStringLiteral("Сидоров С.С."), QStringLiteral("Козлова К.К.")});
        // Page indexes start at 0, while the file names number pages from 1.
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QImage page = doc.pageImage(p, 100);
            EXPECT_TRUE(page.save(folder + QStringLiteral("/%1_page%2.png").arg(name).arg(p + 1)));
        }
    }
}
