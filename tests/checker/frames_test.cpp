#include <gtest/gtest.h>

#include "codec/cp1251_qt.h"
#include "document_frames.h"
#include "form_source.h"
#include "header_frames.h"
#include "record_form_view.h"
#include "report_fixture_packs.h"
#include "report_test_support.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <QApplication>
#include <QStyle>

#include <set>
#include <utility>

using namespace veskor::frames;
using namespace report_fixtures;

namespace {

// A loaded document as the main window holds it: its lines, its version and
// the positions (line from 1, field) of the last check's errors.
class LinesSource : public FormSource {
public:
    QStringList lines;
    QString version = QStringLiteral("1.3");
    std::set<std::pair<int, int>> errors;

    const RecordRuns& records() const override {
        runs_ = {};
        for (const QString& line : lines) runs_.append(recordOfLine(codec::fromQString(line)));
        return runs_;
    }
    QString lineText(int i) const override { return lines.value(i); }
    QString field(int i, int n, FieldMode mode) const override {
        return codec::toQString(packfile::fieldValue(codec::fromQString(lines.value(i)), std::max(n, 1), mode));
    }
    QString formatVersion() const override { return version; }
    QSet<int> lineErrorFields(int i) const override {
        QSet<int> fields;
        for (const auto& [line, field] : errors)
            if (line == i + 1) fields.insert(field);
        return fields;
    }
    bool hasError(int field, int line) const override { return errors.count({line, field}) > 0; }

private:
    mutable RecordRuns runs_;
};

Mark markOf(const QWidget* control) {
    const QColor base = control->palette().color(QPalette::Base);
    if (base == kCurrentColour && control->palette().color(QPalette::Text) == kCurrentTextColour) return Mark::Current;
    if (base == kErrorColour) return Mark::Error;
    return Mark::Normal;
}

QString textOf(const QWidget* frame, const char* control) {
    const auto* widget = frame->findChild<QWidget*>(QString::fromLatin1(control));
    EXPECT_NE(widget, nullptr) << control;
    return widget ? controlText(widget) : QString();
}

QWidget* control(const QWidget* frame, const char* name) {
    auto* widget = frame->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QString cellText(const QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

int rowCount(const QTableView* grid) { return grid->model()->rowCount(); }

void setCurrentCell(QTableView* grid, int row, int column) { grid->setCurrentIndex(grid->model()->index(row, column)); }

// The colour a grid shows inside a cell, away from its text.
QColor cellColour(QTableView* grid, int row, int column) {
    const QRect rect = grid->visualRect(grid->model()->index(row, column));
    const QImage image = grid->viewport()->grab().toImage();
    return image.pixelColor(rect.right() - 2, rect.bottom() - 2);
}

class Frames : public ::testing::Test {
protected:
    void SetUp() override {
        view_.setSource(&source_);
        view_.resize(1100, 700);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    LinesSource source_;
    RecordFormView view_;
};

QString pu1Line(const QString& surname) {
    return QStringLiteral("<ПУ-1=Р=0=%1=иван= =М=0=01/01/1980=минск= = =беларусь=мр=1234567=01/01/2000=рувд="
                          "3010180A001PB1=0=ул.ленина 1=2222222=3333333=15/01/2024= = = = =>")
        .arg(surname);
}

}  // namespace

TEST_F(Frames, QuestionnaireShowsItsFieldsWithTheLinesErrorsMarked) {
    source_.lines = packHeader(QStringLiteral("1.3"), QStringLiteral("ПУ-1"), 2);
    source_.lines << pu1Line(QStringLiteral("петров")) << pu1Line(QStringLiteral("сидоров"));
    source_.errors = {{4, 4}, {4, 21}, {4, 3}};
    view_.showRecord(3);
    FramePU1* frame = view_.framePU1();
    EXPECT_EQ(view_.currentWidget(), frame);

    EXPECT_EQ(textOf(frame, "abcTyp"), QStringLiteral("Р"));
    EXPECT_EQ(textOf(frame, "abcF"), QStringLiteral("ПЕТРОВ"));      // capitals
    EXPECT_EQ(textOf(frame, "abcO"), QString());                     // one blank reads as empty
    EXPECT_EQ(textOf(frame, "RegNom"), QString());                   // "0" reads as empty
    EXPECT_EQ(textOf(frame, "abcGR"), QString());
    EXPECT_EQ(textOf(frame, "abcIND"), QString());
    EXPECT_EQ(textOf(frame, "abcGOR"), QStringLiteral("МИНСК"));
    EXPECT_EQ(textOf(frame, "abcADR"), QStringLiteral("УЛ.ЛЕНИНА 1"));
    EXPECT_EQ(textOf(frame, "abcDDOC"), QStringLiteral("15/01/2024"));
    EXPECT_EQ(textOf(frame, "abcLNOM"), QStringLiteral("3010180A001PB1"));

    EXPECT_EQ(markOf(control(frame, "abcF")), Mark::Error);
    EXPECT_EQ(markOf(control(frame, "abcTR")), Mark::Error);
    EXPECT_EQ(markOf(control(frame, "RegNom")), Mark::Error);
    EXPECT_EQ(markOf(control(frame, "abcI")), Mark::Normal);

    view_.showError(QChar(u'А'), 21, 4);
    EXPECT_EQ(markOf(control(frame, "abcTR")), Mark::Current);
    // What the control shows: maroon inside the field.
    const QImage picture = control(frame, "abcTR")->grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() - 4, picture.height() / 2), kCurrentColour);

    // The next questionnaire has no errors: nothing stays marked.
    view_.showRecord(4);
    EXPECT_EQ(textOf(frame, "abcF"), QStringLiteral("СИДОРОВ"));
    for (const char* name : {"abcF", "abcTR", "RegNom"}) EXPECT_EQ(markOf(control(frame, name)), Mark::Normal) << name;
}

TEST_F(Frames, PackDescriptionFollowsTheVersion) {
    source_.lines = packHeader(QStringLiteral("1.3"), QStringLiteral("ПУ-1"), 1);
    source_.errors = {{2, 4}};
    view_.showRecord(1);
    FramePach* frame = view_.framePach();
    EXPECT_EQ(view_.currentWidget(), frame);
    EXPECT_FALSE(control(frame, "EditUNN")->isHidden());
    EXPECT_EQ(textOf(frame, "EditUNN"), QStringLiteral("100000012"));
    EXPECT_EQ(textOf(frame, "RegNom"), QStringLiteral("987654321"));
    EXPECT_EQ(textOf(frame, "OrgNaim"), kPayerName);
    EXPECT_EQ(textOf(frame, "nPach"), QStringLiteral("17"));
    EXPECT_EQ(textOf(frame, "nDoc"), QStringLiteral("1"));
    EXPECT_EQ(markOf(control(frame, "OrgNaim")), Mark::Error);
    // Version "1.3" writes the period as blanks: the group is hidden.
    EXPECT_TRUE(control(frame, "GroupPeriod")->isHidden());

    source_.lines = packHeader(QStringLiteral("1.0"), QStringLiteral("ПУ-2"), 1);
    source_.version = QStringLiteral("1.0");
    // An error of a "1.0" line names the field where it stands: field 2 is
    // the registration number there.
    source_.errors = {{2, 2}};
    view_.showRecord(1);
    EXPECT_TRUE(control(frame, "EditUNN")->isHidden());
    EXPECT_TRUE(control(frame, "LabelUNN")->isHidden());
    EXPECT_EQ(textOf(frame, "RegNom"), QStringLiteral("987654321"));
    EXPECT_EQ(markOf(control(frame, "RegNom")), Mark::Error);
    EXPECT_EQ(markOf(control(frame, "OrgNaim")), Mark::Normal);
    EXPECT_EQ(textOf(frame, "OrgNaim"), kPayerName);
    EXPECT_EQ(textOf(frame, "nPach"), QStringLiteral("17"));
    EXPECT_FALSE(control(frame, "GroupPeriod")->isHidden());
    EXPECT_EQ(textOf(frame, "NPER"), QStringLiteral("01/01/2023"));
    EXPECT_EQ(textOf(frame, "KPER"), QStringLiteral("31/12/2023"));
    EXPECT_EQ(textOf(frame, "nDoc"), QStringLiteral("1"));
}

TEST_F(Frames, DocumentTypeShowsSumsFromVersion12) {
    source_.lines = pu3Pack({{}});
    source_.errors = {{3, 6}};
    view_.showRecord(2);
    FrameTypd* frame = view_.frameTypd();
    EXPECT_EQ(view_.currentWidget(), frame);
    EXPECT_FALSE(control(frame, "GroupSums")->isHidden());
    EXPECT_EQ(textOf(frame, "EditKOD"), QStringLiteral("ПУ-3"));
    EXPECT_EQ(textOf(frame, "EditKOL"), QStringLiteral("1"));
    EXPECT_EQ(textOf(frame, "EditS1"), QStringLiteral("1500000"));
    EXPECT_EQ(textOf(frame, "EditS2"), QString());  // "0"
    EXPECT_EQ(textOf(frame, "EditS3"), QStringLiteral("1234567"));
    EXPECT_EQ(markOf(control(frame, "EditS3")), Mark::Error);

    source_.lines = pu3Pack({{}}, QStringLiteral("1.1"));
    source_.version = QStringLiteral("1.1");
    source_.errors = {};
    view_.showRecord(2);
    EXPECT_TRUE(control(frame, "GroupSums")->isHidden());
    EXPECT_EQ(markOf(control(frame, "EditS3")), Mark::Normal);
}

TEST_F(Frames, OtherLinesShowWhole) {
    source_.lines = pu1Pack(1);
    source_.lines << QString() << QStringLiteral("ЧТО-ТО=ИНОЕ=");
    for (int line : {0, 4, 5}) {
        view_.showRecord(line);
        EXPECT_EQ(view_.currentWidget(), view_.frameStr());
        EXPECT_EQ(textOf(view_.frameStr(), "EditStr"), source_.lines[line]);
    }
}

TEST_F(Frames, Pu2ShowsTheWholeDocumentFromAnyOfItsRows) {
    source_.lines = pu2Pack({2, 7});
    // Document 2 starts at line index 6; its fifth row is index 11.
    source_.errors = {{12, 5}, {7, 6}, {12, 1}};
    view_.showRecord(11);
    FramePU2* frame = view_.framePU2();
    ASSERT_EQ(view_.currentWidget(), frame);
    EXPECT_EQ(frame->headerLine(), 7);
    EXPECT_EQ(textOf(frame, "TypF"), QStringLiteral("И"));
    EXPECT_EQ(textOf(frame, "COLZ"), QStringLiteral("7"));
    EXPECT_EQ(textOf(frame, "DFROM"), QString());
    EXPECT_EQ(textOf(frame, "KVRT"), QStringLiteral("12"));
    EXPECT_EQ(textOf(frame, "GOD"), QStringLiteral("2023"));
    EXPECT_EQ(markOf(control(frame, "COLZ")), Mark::Error);

    QTableView* grid = frame->grid();
    ASSERT_EQ(rowCount(grid), 7);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    EXPECT_EQ(cellText(grid, 4, 0), QStringLiteral("5"));
    EXPECT_EQ(cellText(grid, 4, 1), rowSurname(2, 5));
    EXPECT_EQ(cellText(grid, 4, 6), QStringLiteral("01"));
    EXPECT_EQ(cellText(grid, 4, 8), QStringLiteral(" "));  // a blank stays in a "0"-as-empty column
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral(" Фамилия"));

    // Field 5 of the fifth row: column 4; the row number is never painted.
    setCurrentCell(grid, 0, 0);
    EXPECT_EQ(cellColour(grid, 4, 4), kErrorColour);
    EXPECT_NE(cellColour(grid, 4, 3), kErrorColour);
    EXPECT_NE(cellColour(grid, 4, 0), kErrorColour);
    EXPECT_NE(cellColour(grid, 3, 4), kErrorColour);

    // The user moves the column to the front: the mark goes with it.
    grid->horizontalHeader()->moveSection(4, 0);
    EXPECT_EQ(cellColour(grid, 4, 4), kErrorColour);
    EXPECT_NE(cellColour(grid, 4, 3), kErrorColour);
    EXPECT_NE(cellColour(grid, 4, 0), kErrorColour);

    // The chosen error's cell: the current cell, maroon.
    view_.showError(QChar(u'Д'), 5, 12);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    EXPECT_EQ(grid->currentIndex().column(), 4);
    EXPECT_EQ(cellColour(grid, 4, 4), kCurrentColour);
    // Field 1, the tag, stands where the row number is.
    view_.showError(QChar(u'Д'), 1, 10);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    // A position outside the grid leaves the current cell.
    view_.showError(QChar(u'Д'), 12, 10);
    view_.showError(QChar(u'Д'), 3, 40);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->currentIndex().column(), 0);

    // A new file: the grid lets go of the old rows, and nothing is painted.
    view_.forgetDocument();
    EXPECT_EQ(frame->headerLine(), -1);
    EXPECT_EQ(rowCount(grid), 1);
    EXPECT_EQ(cellText(grid, 0, 1), QString());
    EXPECT_NE(cellColour(grid, 0, 1), kErrorColour);
}

TEST_F(Frames, Pu2WithoutRowsAndRowsWithoutDocument) {
    source_.lines = pu2Pack({3, 0});
    view_.showRecord(7);
    FramePU2* frame = view_.framePU2();
    EXPECT_EQ(frame->headerLine(), 8);
    EXPECT_EQ(rowCount(frame->grid()), 1);
    EXPECT_EQ(cellText(frame->grid(), 0, 1), QString());

    // Rows with no document header above them show no header.
    source_.lines.removeAt(3);
    view_.showRecord(3);
    EXPECT_EQ(frame->headerLine(), 0);
    EXPECT_EQ(textOf(frame, "COLZ"), QString());
    EXPECT_EQ(rowCount(frame->grid()), 1);
}

TEST_F(Frames, Pu3ShowsAccrualsAndServicePeriodsOnTwoPages) {
    source_.lines = pu3Pack({{QStringLiteral("И"), 12, 3}, {QStringLiteral("К"), 2, 0}});
    // The second service row is line index 17 (line 18); its field 5 is column 3.
    source_.errors = {{18, 5}, {5, 3}, {4, 13}};
    view_.showRecord(17);
    FramePU3* frame = view_.framePU3();
    ASSERT_EQ(view_.currentWidget(), frame);
    EXPECT_EQ(frame->headerLine(), 4);
    EXPECT_EQ(textOf(frame, "CFZL"), QStringLiteral("ПЕТРОВ"));
    EXPECT_EQ(textOf(frame, "EditS1"), QStringLiteral("1500000"));
    EXPECT_EQ(textOf(frame, "EditS2"), QString());
    EXPECT_EQ(textOf(frame, "EditNNC"), QStringLiteral("12"));
    EXPECT_EQ(textOf(frame, "KVRT"), QStringLiteral("1234"));
    EXPECT_EQ(markOf(control(frame, "EditS1")), Mark::Error);

    QTableView* accruals = frame->accrualGrid();
    QTableView* service = frame->serviceGrid();
    EXPECT_EQ(rowCount(accruals), 12);
    EXPECT_EQ(rowCount(service), 3);
    EXPECT_EQ(service->currentIndex().row(), 1);
    EXPECT_EQ(cellText(accruals, 11, 0), QStringLiteral("12"));
    EXPECT_EQ(cellText(service, 1, 0), QStringLiteral("01/02/2023"));

    frame->pages()->setCurrentIndex(1);
    setCurrentCell(service, 0, 0);
    EXPECT_EQ(cellColour(service, 1, 3), kErrorColour);
    EXPECT_NE(cellColour(service, 1, 2), kErrorColour);
    frame->pages()->setCurrentIndex(0);
    setCurrentCell(accruals, 5, 0);
    EXPECT_EQ(cellColour(accruals, 0, 1), kErrorColour);

    // An accrual error turns to the accrual page with its cell current.
    frame->pages()->setCurrentIndex(1);
    view_.showError(QChar(u'Н'), 3, 5);
    EXPECT_EQ(frame->pages()->currentIndex(), 0);
    EXPECT_EQ(accruals->currentIndex().row(), 0);
    EXPECT_EQ(accruals->currentIndex().column(), 1);
    // Field 1 of an accrual row has no cell: the current cell stays.
    view_.showError(QChar(u'Н'), 1, 6);
    EXPECT_EQ(accruals->currentIndex().row(), 0);
    EXPECT_EQ(accruals->currentIndex().column(), 1);
    view_.showError(QChar(u'Р'), 7, 19);
    EXPECT_EQ(frame->pages()->currentIndex(), 1);
    EXPECT_EQ(service->currentIndex().row(), 2);
    EXPECT_EQ(service->currentIndex().column(), 5);

    // The next document has no service rows: its service grid is empty.
    view_.showRecord(20);
    EXPECT_EQ(frame->headerLine(), 20);
    EXPECT_EQ(rowCount(accruals), 2);
    EXPECT_EQ(rowCount(service), 1);
    EXPECT_EQ(cellText(service, 0, 0), QString());
    EXPECT_EQ(markOf(control(frame, "EditS1")), Mark::Normal);
}

TEST_F(Frames, GridErrorsFollowOnlyWhileThePageShows) {
    source_.lines = pu2Pack({3});
    view_.showRecord(5);
    QTableView* grid = view_.framePU2()->grid();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    view_.hide();
    view_.showError(QChar(u'Д'), 6, 7);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // Header marks are applied even while hidden.
    view_.showError(QChar(u'С'), 6, 4);
    EXPECT_EQ(markOf(control(view_.framePU2(), "COLZ")), Mark::Current);
}

TEST_F(Frames, MarksArePaintedOnlyOnRowsOfTheDocumentShown) {
    // Documents without rows, each followed by a document whose header has
    // errors in the fields that their empty grid rows stand for.
    source_.lines = pu2Pack({0, 2});
    source_.errors = {{5, 3}, {5, 6}};
    view_.showRecord(3);
    QTableView* movements = view_.framePU2()->grid();
    ASSERT_EQ(rowCount(movements), 1);
    EXPECT_NE(cellColour(movements, 0, 2), kErrorColour);
    EXPECT_NE(cellColour(movements, 0, 5), kErrorColour);

    source_.lines = pu3Pack({{QStringLiteral("И"), 0, 0}, {QStringLiteral("К"), 2, 1}});
    source_.errors = {{5, 3}, {5, 4}};
    view_.showRecord(3);
    FramePU3* frame = view_.framePU3();
    for (QTableView* grid : {frame->accrualGrid(), frame->serviceGrid()}) {
        frame->pages()->setCurrentWidget(grid->parentWidget());
        ASSERT_EQ(rowCount(grid), 1);
        EXPECT_NE(cellColour(grid, 0, 1), kErrorColour) << grid->objectName().toStdString();
        EXPECT_NE(cellColour(grid, 0, 2), kErrorColour) << grid->objectName().toStdString();
    }
}

TEST_F(Frames, GridsShowWholeHeadingsAndDates) {
    source_.lines = pu3Pack({{}});
    view_.showRecord(3);
    source_.lines = pu2Pack({1});
    source_.lines[4] = QStringLiteral("ДВИЖ=ФАМИЛИЯ=И=П=3010101A001PB1=15/03/2024=01=28/08/2024=02=1=>");
    view_.showRecord(4);

    const QString date = QStringLiteral("28/08/2024");
    const struct {
        QTableView* grid;
        std::vector<int> dateColumns;
    } grids[] = {
        {view_.framePU2()->grid(), {5, 7}},
        {view_.framePU3()->accrualGrid(), {}},
        {view_.framePU3()->serviceGrid(), {0, 1}},
    };
    for (const auto& [grid, dateColumns] : grids) {
        const QHeaderView* header = grid->horizontalHeader();
        const int headerMargins = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const int cellMargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString heading = grid->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(grid->columnWidth(c), header->fontMetrics().horizontalAdvance(heading) + headerMargins)
                << heading.toStdString();
        }
        for (int c : dateColumns)
            EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(date) + cellMargins)
                << grid->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    }
    EXPECT_EQ(cellText(view_.framePU2()->grid(), 0, 7), date);
}

TEST_F(Frames, TheVersion10PeriodTakesTheHeightItNeeds) {
    source_.lines = packHeader(QStringLiteral("1.0"), QStringLiteral("ПУ-2"), 1);
    source_.version = QStringLiteral("1.0");
    view_.showRecord(1);
    QApplication::processEvents();
    const QWidget* period = control(view_.framePach(), "GroupPeriod");
    ASSERT_TRUE(period->isVisible());
    EXPECT_LE(period->height(), period->sizeHint().height());
}

namespace {

// A ПУ-2 pack of one document with a million rows, made line by line as the
// record form asks for a line: it notes every line asked for.
class MillionRowPack : public FormSource {
public:
    static constexpr int kHeader = 3;  // the document's header line
    static constexpr int kRows = 1'000'000;

    MillionRowPack() {
        for (const auto record : {packfile::Record::Header, packfile::Record::Pack, packfile::Record::DocType,
                                  packfile::Record::Pu2})
            runs_.append(record);
        runs_.append(packfile::Record::Movement, kRows);
    }

    static QString surname(int row) { return QStringLiteral("ФАМИЛИЯ%1").arg(row); }

    mutable std::set<int> touched;
    std::set<std::pair<int, int>> errors;

    const RecordRuns& records() const override { return runs_; }
    QString lineText(int i) const override {
        touched.insert(i);
        if (i < kHeader) return pu2Pack({}).value(i);
        if (i == kHeader) return QStringLiteral("<ПУ-2=И=987654321= = =%1=1234567=15/01/2024=12=2023=").arg(kRows);
        if (i <= kHeader + kRows)
            return QStringLiteral("ДВИЖ=%1=И=П=3010101A001PB1=01/02/2023=01= = = =").arg(surname(i - kHeader));
        return {};
    }
    QString field(int i, int n, FieldMode mode) const override {
        return codec::toQString(packfile::fieldValue(codec::fromQString(lineText(i)), n, mode));
    }
    QString formatVersion() const override { return QStringLiteral("1.3"); }
    QSet<int> lineErrorFields(int) const override { return {}; }
    bool hasError(int field, int line) const override { return errors.count({line, field}) > 0; }

private:
    RecordRuns runs_;
};

}  // namespace

TEST_F(Frames, AMillionRowsShowOnlyTheLinesInView) {
    MillionRowPack pack;
    view_.setSource(&pack);
    // Far more than the grid shows, far fewer than the document holds.
    constexpr size_t kBound = 200;
    const int middle = MillionRowPack::kHeader + 500'000;
    view_.showRecord(middle);
    view_.grab();  // paints what is in view
    FramePU2* frame = view_.framePU2();
    QTableView* grid = frame->grid();
    EXPECT_LE(pack.touched.size(), kBound);
    EXPECT_TRUE(pack.touched.count(middle)) << "the caret's row is in view";
    EXPECT_EQ(rowCount(grid), MillionRowPack::kRows);
    EXPECT_EQ(grid->currentIndex().row(), 499'999);
    EXPECT_EQ(textOf(frame, "COLZ"), QStringLiteral("1000000"));
    EXPECT_EQ(cellText(grid, 499'999, 0), QStringLiteral("500000"));
    EXPECT_EQ(cellText(grid, 499'999, 1), MillionRowPack::surname(500'000));

    // Moving to the last row, and to an error of it, reads what comes into view.
    const int last = MillionRowPack::kHeader + MillionRowPack::kRows;
    pack.errors = {{last + 1, 6}};
    pack.touched.clear();
    view_.showRecord(last);
    view_.showError(QChar(u'Д'), 6, last + 1);
    view_.grab();
    EXPECT_LE(pack.touched.size(), kBound);
    EXPECT_TRUE(pack.touched.count(last));
    EXPECT_EQ(grid->currentIndex().row(), MillionRowPack::kRows - 1);
    EXPECT_EQ(grid->currentIndex().column(), 5);
    // The chosen error's cell stays maroon wherever the grid's current cell
    // goes; once no error is chosen it is one of the faulty ones.
    setCurrentCell(grid, MillionRowPack::kRows - 2, 0);
    EXPECT_EQ(cellColour(grid, MillionRowPack::kRows - 1, 5), kCurrentColour);
    view_.clearCurrentError();
    EXPECT_EQ(cellColour(grid, MillionRowPack::kRows - 1, 5), kErrorColour);

    // Another file: the grid keeps nothing of this one.
    view_.forgetDocument();
    EXPECT_EQ(rowCount(grid), 1);
    view_.setSource(&source_);
}
