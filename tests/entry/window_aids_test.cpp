// What helps the user fill the documents in the main window: the pick
// lists opening on a typed letter, the ellipsis buttons with their pickers,
// "Пересчёт" of the contributions, and the coding keys of the ПУ-3 card.
#include <gmock/gmock.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "cards/document_cards.h"
#include "dialogs/register_picker.h"
#include "nortak.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using Nav = app::RecordNavigator;
using ::testing::ElementsAre;

// Fixture helpers for the pick lists, a ПУ-3 with month rows whose contributions can be read back,
// and the recalculation button.
class WindowAidsTest : public WindowFixture {
protected:
    // Returns the combo box that the grid creates as its child when a typed letter opens a pick
    // list, or null if no list is open.
    QComboBox* openList(app::DataGrid* g) const { return g->findChild<QComboBox*>(); }

    // A ПУ-3 of the first quarter with payments 1000, none and 125.
    void individualWithPayments() {
        dataset::Table& pu3 = view(View::PU3);
        ASSERT_OK(pu3.append());
        ASSERT_OK(pu3.setText("CFZL", codec::fromUtf8("СИДОРОВ")));
        ASSERT_OK(pu3.setText("PERIOD", "1"));
        ASSERT_OK(pu3.post());
        dataset::Table& months = view(View::Vznosy);
        // Posting a ПУ-3 of the first quarter creates its three month rows, and the loop below
        // fills exactly those three.
        ASSERT_EQ(months.recordCount(), 3);
        const char* payments[] = {"1000", "", "125"};
        ASSERT_OK(months.first());
        for (const char* paid : payments) {
            ASSERT_OK(months.edit());
            // An empty string starts with '\0', so that month gets a null value, meaning it has no
            // payment.
            ASSERT_OK(months.setValue("VYPLAT", *paid ? dataset::Value::integer(std::atoi(paid)) : dataset::Value()));
            // Every month starts with a contribution of 7, so rows that recalculation leaves alone
            // still read "7".
            ASSERT_OK(months.setValue("STVZNOS", dataset::Value::integer(7)));
            ASSERT_OK(months.post());
            ASSERT_OK(months.next());
        }
    }
    // Reads the STVZNOS text of each month row, from the first row to eof, in order.
    std::vector<std::string> contributions() {
        std::vector<std::string> out;
        dataset::Table& months = view(View::Vznosy);
        EXPECT_OK(months.first());
        for (; !months.eof(); (void)months.next()) out.push_back(text(months, "STVZNOS"));
        return out;
    }
    // Found by its object name, so this returns null if no button has that name.
    QPushButton* recalculation() const { return window->findChild<QPushButton*>(QStringLiteral("ButtonCalc")); }
};

TEST_F(WindowAidsTest, ATypedLetterOpensTheColumnsListAndTheChoiceStoresTheCode) {
    start();
    clickPage(app::kPu1Page);
    app::DataGrid* g = grid(GridId::PU1);
    press(Nav::Insert);
    clickCell(g, "CPZL");
    typeKeys(g, "ж");
    ASSERT_NE(openList(g), nullptr);
    // The lowercase letter typed opens the list on its uppercase code.
    EXPECT_EQ(openList(g)->currentText(), "Ж");
    EXPECT_EQ(openList(g)->view()->currentIndex().data().toString(), "Ж - Женский ");
    // Return confirms the choice, and only the code "Ж" is stored, not the description shown in
    // the list.
    QTest::keyClick(keyTarget(g), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(text(view(View::PU1), "CPZL"), "Ж");

    typeCell(g, "CTIPF", "в");
    EXPECT_EQ(text(view(View::PU1), "CTIPF"), "В");
    press(Nav::Post);
    EXPECT_EQ(view(View::PU1).state(), dataset::State::Browse);
    // gtest streams the message only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(shown.empty()) << shown.front().text;

    // The type chosen last is the next new questionnaire's.
    press(Nav::Insert);
    EXPECT_EQ(text(view(View::PU1), "CTIPF"), "В");
}

TEST_F(WindowAidsTest, ThePersonButtonOfAColumnFillsTheDocumentFromTheRegister) {
    dataset::Table* persons = nullptr;
    start();
    persons = &table(TableId::ZMAN);
    ASSERT_OK(persons->append());
    ASSERT_OK(persons->setText("CNZL", "3010180A001PB1"));
    ASSERT_OK(persons->setText("CFZL", codec::fromUtf8("ПЕТРОВ")));
    ASSERT_OK(persons->setText("CIZL", codec::fromUtf8("ПЁТР")));
    ASSERT_OK(persons->post());

    clickPage(app::kPu3Page);
    app::DataGrid* g = grid(GridId::PU3);
    press(Nav::Insert);
    clickCell(g, "CNZL");
    // F2 opens the cell editor, which owns the ellipsis tool button looked up next.
    QTest::keyClick(g, Qt::Key_F2);
    auto* button = g->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    // The handler must be registered before the click, because the modal picker opens inside the
    // click; accepting it takes the only person added above.
    cards_test::whenModal([](QWidget* picker) { static_cast<QDialog*>(picker)->accept(); });
    QTest::mouseClick(button, Qt::LeftButton);
    const dataset::Table& pu3 = view(View::PU3);
    EXPECT_EQ(text(pu3, "CNZL"), "3010180A001PB1");
    EXPECT_EQ(text(pu3, "CFZL"), "ПЕТРОВ");
    EXPECT_EQ(text(pu3, "CIZL"), "ПЁТР");
}

TEST_F(WindowAidsTest, RecalculationAsksAndSetsTheContributionsOfTheMonthsShown) {
    start();
    ASSERT_OK(table(TableId::OSV).edit());
    ASSERT_OK(table(TableId::OSV).post());  // the payer with the rate of 36
    individualWithPayments();
    clickPage(app::kPu3Page);
    // The recalculation button is checked as visible only after the page control is switched to
    // its tab at index 1.
    window->findChild<QTabWidget*>(QStringLiteral("PageControlPU3"))->setCurrentIndex(1);
    ASSERT_TRUE(recalculation()->isVisible());

    // answers holds the reply given to the next question; No leaves every contribution at 7.
    answers = {Answer::No};
    QTest::mouseClick(recalculation(), Qt::LeftButton);
    EXPECT_THAT(texts(), ElementsAre("Пересчитать страховые взносы по тарифу 36% ?"));
    EXPECT_THAT(contributions(), ElementsAre("7", "7", "7"));

    answers = {Answer::Yes};
    QTest::mouseClick(recalculation(), Qt::LeftButton);
    // At 36%, a payment of 1000 gives 360 and 125 gives 45; the month with no payment keeps its 7.
    EXPECT_THAT(contributions(), ElementsAre("360", "7", "45"));
    EXPECT_EQ(view(View::Vznosy).state(), dataset::State::Browse);
    // One entry is the question from the first click and one from the second.
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(WindowAidsTest, RecalculationInTheArchiveWithoutPermissionChangesNothing) {
    start();
    addPack("ПУ-3");
    action("MArxiv")->trigger();
    clickPage(app::kPu3Page);
    window->findChild<QTabWidget*>(QStringLiteral("PageControlPU3"))->setCurrentIndex(1);
    QTest::mouseClick(recalculation(), Qt::LeftButton);
    // With no permission in the archive, only a warning is shown, and no question about
    // recalculation is asked.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Предупреждение");
}

TEST_F(WindowAidsTest, CtrlShiftArrowsCodeAndDecodeTheCardsInsuranceNumber) {
    start();
    ASSERT_OK(view(View::PU3).append());
    ASSERT_OK(view(View::PU3).setText("CNZL", "3010180A001PB1"));
    ASSERT_OK(view(View::PU3).post());
    const std::string coded = CodeLn("3010180A001PB1");
    // The coded number must differ from the plain one, or the key checks below could not tell
    // coding from doing nothing.
    ASSERT_NE(coded, "3010180A001PB1");
    clickPage(app::kPu3Page);
    action("ToolButtonCard")->trigger();
    QWidget* number = window->pu3Card()->control(1);
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Up);  // an arrow alone changes nothing
    // Ctrl+Up alone leaves the number as it is; only Ctrl+Shift+Up codes it, and Ctrl+Shift+Down
    // turns it back.
    QTest::keyClick(number, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(text(view(View::PU3), "CNZL"), "3010180A001PB1");
    QTest::keyClick(number, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view(View::PU3).text("CNZL"), coded);
    QTest::keyClick(number, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text(view(View::PU3), "CNZL"), "3010180A001PB1");
}

}  // namespace
}  // namespace window_test
