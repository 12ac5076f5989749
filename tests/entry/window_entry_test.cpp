// Entering the payer and documents of each form through the main window,
// by clicks and keys as a user does, and seeing what the tables store.
#include <gmock/gmock.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "window_fixture.h"

namespace window_test {
namespace {

using Nav = app::RecordNavigator;

class WindowEntryTest : public WindowFixture {
protected:
    QLineEdit* edit(const char* name) const { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    void typeInto(const char* name, const QString& keys) {
        QLineEdit* e = edit(name);
        ASSERT_NE(e, nullptr) << name;
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        typeKeys(e, keys);
    }

    // The payer with a rate of 36 per cent, through the tables.
    void payer() {
        dataset::Table& osv = table(TableId::OSV);
        ASSERT_OK(osv.edit());
        ASSERT_OK(osv.post());
    }
};

TEST_F(WindowEntryTest, ThePayerIsTypedIntoItsPageAndPostedWithTheNavigator) {
    start();
    ASSERT_EQ(window->pages()->currentIndex(), app::kPayerPage);
    typeInto("ONaim", "ОАО Ромашка");
    typeInto("ORegNom", "123456789");
    typeInto("ONoPach", "1x2");  // only digits get in
    typeInto("PERCENT", "3450");
    EXPECT_EQ(edit("PERCENT")->displayText(), "34,50");
    typeInto("DBEditDPR", "01022003");
    QTest::mouseClick(edit("DBEditADDR"), Qt::LeftButton);
    EXPECT_EQ(table(TableId::OSV).state(), dataset::State::Insert);
    press(Nav::Post);

    const dataset::Table& osv = table(TableId::OSV);
    ASSERT_EQ(osv.recordCount(), 1);
    EXPECT_EQ(osv.state(), dataset::State::Browse);
    EXPECT_EQ(text(osv, "CNPL"), "ОАО Ромашка");
    EXPECT_EQ(text(osv, "NKPL"), "123456789");
    EXPECT_EQ(osv.value("NPACH").asInteger(), 12);
    EXPECT_DOUBLE_EQ(osv.value("PERCENT").asReal(), 34.5);
    EXPECT_EQ(text(osv, "DPRI"), "01/02/2003");
    EXPECT_TRUE(shown.empty()) << shown.front().text;

    // Kept in the file: a second window reads it back.
    EXPECT_TRUE(window->close());
    start();
    EXPECT_EQ(text(table(TableId::OSV), "CNPL"), "ОАО Ромашка");
    EXPECT_EQ(edit("ONaim")->text(), "ОАО Ромашка");
}

// Tab and the Ctrl shortcuts work in every field of the payer's page, the
// pack number's included; a hiring date the rule refuses keeps the user in its field with
// the message, and the next keys go on into that field.
TEST_F(WindowEntryTest, TabMovesThroughThePayersFieldsButARefusedDateHoldsTheUser) {
    start();
    realBoxes = true;
    typeInto("ONoPach", "47");
    QTest::keyClick(edit("ONoPach"), Qt::Key_A, Qt::ControlModifier);  // selects all, as in any field
    typeKeys(edit("ONoPach"), "5");
    QTest::keyClick(edit("ONoPach"), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), edit("ONoPach"));
    EXPECT_EQ(edit("ONoPach")->text(), "5");

    typeInto("DBEditDPR", "0102");  // the year left blank
    QTest::keyClick(edit("DBEditDPR"), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_THAT(texts(), ::testing::ElementsAre("Неверная дата!"));
    EXPECT_EQ(QApplication::focusWidget(), edit("DBEditDPR"));
    EXPECT_TRUE(table(TableId::OSV).isNull(table(TableId::OSV).columnIndex("DPRI")));
    QLineEdit* date = edit("DBEditDPR");
    date->setCursorPosition(6);
    typeKeys(date, "2003");
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(text(table(TableId::OSV), "DPRI"), "01/02/2003");
    EXPECT_NE(QApplication::focusWidget(), date);
}

TEST_F(WindowEntryTest, AQuestionnaireIsTypedIntoTheGridInCapitals) {
    start();
    clickPage(app::kPu1Page);
    app::DataGrid* g = grid(GridId::PU1);
    QTest::keyClick(g, Qt::Key_Insert);
    ASSERT_EQ(view(View::PU1).state(), dataset::State::Insert);
    typeCell(g, "CFZL", "иванов");
    typeCell(g, "CIZL", "Иван");
    typeCell(g, "DRZL", "01021980");
    typeCell(g, "CPASLNOM", "3010180а001рв1");  // Cyrillic look-alikes become Latin
    press(Nav::Post);

    const dataset::Table& pu1 = view(View::PU1);
    ASSERT_EQ(pu1.recordCount(), 1);
    EXPECT_EQ(text(pu1, "CFZL"), "ИВАНОВ");
    EXPECT_EQ(text(pu1, "CIZL"), "ИВАН");
    EXPECT_EQ(text(pu1, "DRZL"), "01/02/1980");
    EXPECT_EQ(text(pu1, "CPASLNOM"), "3010180A001PB1");
    EXPECT_EQ(text(pu1, "CTIPF"), "Р");
    EXPECT_EQ(text(pu1, "DDOC"), "15/03/2003");
    EXPECT_TRUE(shown.empty()) << shown.front().text;
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("Pu1SumCFZL"))->text(), "ИВАНОВ");
    EXPECT_EQ(window->findChildren<QLabel*>().size() > 0, true);

    // A wrong date is refused with the rule's message and changes nothing.
    typeCell(g, "DRZL", "31021980");
    EXPECT_THAT(texts(), ::testing::ElementsAre("Неверная дата!"));
    press(Nav::Cancel);
    EXPECT_EQ(text(view(View::PU1), "DRZL"), "01/02/1980");
}

TEST_F(WindowEntryTest, AHiringDocumentTakesItsMovementRowsBelowIt) {
    start();
    clickPage(app::kPu2Page);
    press(Nav::Insert);
    const dataset::Table& pu2 = view(View::PU2);
    EXPECT_EQ(text(pu2, "PERIOD"), "1");
    EXPECT_EQ(text(pu2, "GOD"), "2003");
    typeCell(grid(GridId::PU2), "CTELNAN", "2223344");

    // Starting a row posts the document first.
    app::DataGrid* rows = grid(GridId::Dvig);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton);
    EXPECT_EQ(window->currentGrid(), rows);
    QTest::keyClick(rows, Qt::Key_Insert);
    EXPECT_EQ(pu2.state(), dataset::State::Browse);
    ASSERT_EQ(view(View::Dvig).state(), dataset::State::Insert);
    typeCell(rows, "CFZL", "петров");
    typeCell(rows, "DPRI", "0103");  // the year is the document's
    typeCell(rows, "NKVDP", "01");
    QTest::keyClick(rows, Qt::Key_Down);  // appends the next row after posting this one
    typeCell(rows, "CFZL", "сидоров");
    press(Nav::Post);

    ASSERT_EQ(pu2.recordCount(), 1);
    EXPECT_EQ(text(pu2, "CTELNAN"), "2223344");
    const dataset::Table& dvig = view(View::Dvig);
    ASSERT_EQ(dvig.recordCount(), 2);
    ASSERT_OK(view(View::Dvig).first());
    EXPECT_EQ(text(dvig, "CFZL"), "ПЕТРОВ");
    EXPECT_EQ(text(dvig, "DPRI"), "01/03/2003");
    EXPECT_EQ(text(dvig, "NKVDP"), "01");
    EXPECT_EQ(dvig.value("IPU2").asInteger(), pu2.value("IPU").asInteger());
    EXPECT_TRUE(shown.empty()) << shown.front().text;
}

TEST_F(WindowEntryTest, AnIndividualGetsItsMonthRowsAndTheirTotals) {
    start();
    payer();
    clickPage(app::kPu3Page);
    app::DataGrid* header = grid(GridId::PU3);
    QTest::keyClick(header, Qt::Key_Insert);
    typeCell(header, "CFZL", "сидоров");
    clickCell(header, "PERIOD");
    typeKeys(header, "1");  // the list of quarters opens on the first quarter
    for (int i = 0; i < 4; ++i) QTest::keyClick(keyTarget(header), Qt::Key_Down);
    QTest::keyClick(keyTarget(header), Qt::Key_Return);  // "12 - I Полугодие"
    QApplication::processEvents();
    typeCell(header, "GOD", "3");
    press(Nav::Post);
    const dataset::Table& pu3 = view(View::PU3);
    EXPECT_EQ(text(pu3, "GOD"), "2003");
    EXPECT_EQ(table(TableId::OVznosy).count({}, dataset::Scope::AllRows), 12);

    // The months of the first half year are shown, January first.
    window->findChild<QTabWidget*>(QStringLiteral("PageControlPU3"))->setCurrentIndex(1);
    app::DataGrid* months = grid(GridId::Nchsl);
    ASSERT_EQ(months->tableModel()->rowCount(), 6);
    EXPECT_EQ(months->tableModel()->index(0, 0).data().toString(), "Январь");
    EXPECT_EQ(months->tableModel()->index(5, 0).data().toString(), "Июнь");

    ASSERT_OK(view(View::Vznosy).first());
    typeCell(months, "VYPLAT", "1000");
    QTest::keyClick(months, Qt::Key_Down);
    typeCell(months, "VYPLAT", "125");
    typeCell(months, "BOLNICH", "50");
    QTest::keyClick(months, Qt::Key_Down);  // posts

    const dataset::Table& rows = view(View::Vznosy);
    ASSERT_OK(view(View::Vznosy).first());
    EXPECT_EQ(rows.value("STVZNOS").asInteger(), 360);
    ASSERT_OK(view(View::Vznosy).next());
    EXPECT_EQ(rows.value("STVZNOS").asInteger(), 45);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LabelSum1"))->text(), QString::fromUtf8("1\u00a0125"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LabelSum2"))->text(), "50");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LabelSum3"))->text(), "405");

    // The user cannot add or remove month rows.
    QTest::keyClick(months, Qt::Key_Insert);
    EXPECT_EQ(rows.state(), dataset::State::Browse);
    EXPECT_EQ(table(TableId::OVznosy).count({}, dataset::Scope::AllRows), 12);
    EXPECT_TRUE(shown.empty()) << shown.front().text;
}

// A cell still open when the record is posted or left hands its text over
// first; a refused entry keeps the record where it is.
TEST_F(WindowEntryTest, TheNavigatorTakesTheOpenCellsTextWithTheRecord) {
    start();
    clickPage(app::kPu1Page);
    app::DataGrid* g = grid(GridId::PU1);
    QTest::keyClick(g, Qt::Key_Insert);
    clickCell(g, "CFZL");
    typeKeys(g, "иванов");
    press(Nav::Post);
    ASSERT_EQ(view(View::PU1).recordCount(), 1);
    EXPECT_EQ(text(view(View::PU1), "CFZL"), "ИВАНОВ");

    clickCell(g, "DRZL");
    typeKeys(g, "3102");
    press(Nav::Post);
    EXPECT_THAT(texts(), ::testing::ElementsAre("Неверная дата!"));
    EXPECT_TRUE(view(View::PU1).editing());
    EXPECT_TRUE(view(View::PU1).isNull(view(View::PU1).columnIndex("DRZL")));
}

TEST_F(WindowEntryTest, EscCancelsAndCtrlDeleteAsksBeforeDeleting) {
    start();
    clickPage(app::kPu1Page);
    app::DataGrid* g = grid(GridId::PU1);
    QTest::keyClick(g, Qt::Key_Insert);
    typeCell(g, "CFZL", "иванов");
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_EQ(view(View::PU1).recordCount(), 0);

    QTest::keyClick(g, Qt::Key_Insert);
    typeCell(g, "CFZL", "иванов");
    press(Nav::Post);
    answers = {Answer::Cancel};
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_THAT(texts(), ::testing::ElementsAre("\rУдалить запись?\r"));
    EXPECT_EQ(view(View::PU1).recordCount(), 1);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(view(View::PU1).recordCount(), 0);
}

}  // namespace
}  // namespace window_test
