// The grid model and the field link, driven through their Qt interfaces.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "codec/cp1251.h"
#include "dataset_widgets/field_link.h"
#include "dataset_widgets/table_model.h"
#include "test_status.h"

using namespace ambrel::dataset;
using namespace codec::literals;

namespace {


// PAID gets separate display and edit formats: 1500 is expected to show as "1 500" with a no-break
// space but to edit as "1500", and 0 shows as "0".
Schema schema() {
    ColumnDef amount = int32Column("PAID", "Выплаты");
    amount.displayFormat = "#,;;0";
    amount.editFormat = "#;;0";
    ColumnDef born = dateColumn("BORN", "Дата рождения");
    // The field link turns this BORN mask into a line-edit mask, and inputMaskFor maps the same
    // string to "00/00/9999;_" at the end of this file.
    born.editMask = "!99/99/0000;1;_";
    // Columns come out as NAME, BORN, PAID, TYP and the hidden IPU, so the model indices used
    // below are 0 for NAME, 1 for BORN, 2 for PAID and 3 for TYP.
    return {"People", {textColumn("NAME", 10, "Фамилия"), born, amount, textColumn("TYP", 1, "Тип"), hidden(autoIncColumn("IPU"))}};
}

class WidgetsTest : public ::testing::Test {
protected:
    // The table is built from the schema for each test and opened in memory by SetUp, so every
    // test starts with the same two records.
    Table people{schema()};
    // ASSERT_OK inside SetUp only leaves SetUp. gtest then reports the failure before the test
    // body runs.
    void SetUp() override {
        people.openInMemory();
        for (auto [name, paid] : {std::pair{"ИВАНОВ"_w, 1500}, std::pair{"ПЕТРОВ"_w, 0}}) {
            ASSERT_OK(people.append());
            ASSERT_OK(people.setValue("NAME", Value::text(name)));
            ASSERT_OK(people.setValue("PAID", Value::integer(paid)));
            ASSERT_OK(people.post());
        }
        // Going back to the first record leaves the cursor on row 0 in browse state, which every
        // test below takes as its starting point.
        ASSERT_OK(people.first());
    }
};

TEST_F(WidgetsTest, TheModelShowsTheVisibleColumnsWithTheirLabelsAndFormats) {
    TableModel model(people);
    // The count is four, not five, because the hidden IPU column is left out.
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Фамилия"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("ИВАНОВ"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString::fromUtf8("1\u00A0500"));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::EditRole).toString(), QStringLiteral("1500"));
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("0"));
    EXPECT_TRUE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    // No signal is needed here: the flags follow the table's read-only state at the moment they
    // are asked for.
    people.setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(WidgetsTest, EditingACellWritesThroughTheRuleAndReportsFailures) {
    // A refused status makes setData return false without operationFailed. By contrast, the
    // unparsable number put into PAID emits operationFailed, with the text in its message.
    people.setSetTextRule("TYP", [](Table& t, int column, std::string_view text) {
        return text == "X" ? Status::refused() : t.assignText(column, text);
    });
    TableModel model(people);
    QSignalSpy failures(&model, &TableModel::operationFailed);
    // Editing a cell of row 1 first moves the table's cursor there and puts the record into edit.
    ASSERT_TRUE(model.setData(model.index(1, 0), QStringLiteral("СИДОРОВ")));
    EXPECT_EQ(people.recNo(), 1);
    EXPECT_EQ(people.state(), State::Edit);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("СИДОРОВ"));
    EXPECT_FALSE(model.setData(model.index(1, 3), QStringLiteral("X")));
    EXPECT_EQ(failures.count(), 0);  // refused silently
    EXPECT_FALSE(model.setData(model.index(1, 2), QStringLiteral("много")));
    ASSERT_EQ(failures.count(), 1);
    EXPECT_TRUE(failures.at(0).at(0).toString().contains(QStringLiteral("много")));
    ASSERT_TRUE(model.setCurrentRow(0));  // leaving the row posts it
    EXPECT_EQ(people.state(), State::Browse);
    EXPECT_TRUE(people.lookup(whereEqual("NAME", Value::text("СИДОРОВ"_w))));
}

TEST_F(WidgetsTest, ANewRecordIsShownInItsPlaceAndTheViewFollowsTheCursor) {
    TableModel model(people);
    QTableView view;
    // attachView keeps the view's current index and the table cursor in step both ways: moving the
    // table moves the view, and clicking the view moves the table.
    model.attachView(&view);
    EXPECT_EQ(view.currentIndex().row(), 0);
    ASSERT_OK(people.last());
    EXPECT_EQ(view.currentIndex().row(), 1);
    // insert puts the new record before the current second one. The new record takes row 1, marked
    // "*" in the vertical header, and the old second record moves to row 2.
    ASSERT_OK(people.insert());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.currentRow(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("ПЕТРОВ"));
    view.setCurrentIndex(model.index(0, 0));  // the user clicks the first row
    EXPECT_EQ(people.recNo(), 0);
    EXPECT_EQ(model.rowCount(), 2);  // the untouched new record was dropped
}

// A record going into edit or being posted changes no row: the views keep
// their cells and an open cell editor stays open.
TEST_F(WidgetsTest, EditAndPostRefreshTheCellsWithoutResettingTheViews) {
    TableModel model(people);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_OK(people.edit());
    ASSERT_OK(people.setValue("PAID", Value::integer(7)));
    ASSERT_OK(people.post());
    EXPECT_EQ(resets.count(), 0);
    // At least the entry into edit and the post each report changed cells; the exact count is left
    // open.
    EXPECT_GE(changed.count(), 2);
    ASSERT_OK(people.append());
    EXPECT_EQ(resets.count(), 1);  // a row more
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(WidgetsTest, AFieldLinkShowsTheCurrentRecordAndHandsOverWhatIsTyped) {
    QLineEdit edit;
    // The line edit's max length comes from NAME's width of 10.
    FieldLink link(people, "NAME");
    link.bind(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("ИВАНОВ"));
    EXPECT_EQ(edit.maxLength(), 10);
    edit.setFocus();
    // selectAll makes the typed text replace the shown name instead of adding to it.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("KUZNECOV"));
    EXPECT_EQ(people.state(), State::Edit);  // the first keystroke starts the edit
    ASSERT_OK(people.next());  // leaving the record takes the typed text first
    EXPECT_EQ(edit.text(), QStringLiteral("ПЕТРОВ"));
    EXPECT_TRUE(people.lookup(whereEqual("NAME", Value::text("KUZNECOV"))));
}

TEST_F(WidgetsTest, AFieldLinkKeepsARefusedTextAndReportsAFailure) {
    QLineEdit edit;
    FieldLink link(people, "BORN");
    link.bind(&edit);
    QSignalSpy failures(&link, &FieldLink::operationFailed);
    // An empty BORN shows the mask's slashes, with the blank positions read back as spaces.
    EXPECT_EQ(link.enteredText(), QStringLiteral("  /  /    "));
    edit.setFocus();
    // home(false) puts the cursor at the start without selecting, so the digits fill the mask from
    // left to right.
    edit.home(false);
    QTest::keyClicks(&edit, QStringLiteral("31022003"));
    // 31/02 is not a date. The commit fails, the text stays in the editor to be corrected, and one
    // failure is signalled.
    EXPECT_FALSE(link.commit());
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(link.enteredText(), QStringLiteral("31/02/2003"));
    edit.home(false);
    // Typing over the first two positions changes only the day, giving 28/02/2003, which commits.
    QTest::keyClicks(&edit, QStringLiteral("28"));
    EXPECT_TRUE(link.commit());
    EXPECT_EQ(people.text("BORN"), "28/02/2003");
}

TEST_F(WidgetsTest, ARadioGroupStoresTheValueOfTheButtonChosen) {
    QButtonGroup group;
    QRadioButton r("Р"), i("И");
    group.addButton(&r, 0);
    group.addButton(&i, 1);
    FieldLink link(people, "TYP");
    // The list gives each button id its stored value: id 0 stores "Р" and id 1 stores "И".
    link.bind(&group, {std::string("Р"_w), std::string("И"_w)});
    // A record with no TYP value leaves no button checked, hence -1.
    EXPECT_EQ(group.checkedId(), -1);
    i.click();
    EXPECT_EQ(people.text("TYP"), "И"_w);
    ASSERT_OK(people.post());
    // The second record has no TYP, so no button is checked there; going back to the first record
    // checks id 1 again.
    ASSERT_OK(people.next());
    EXPECT_EQ(group.checkedId(), -1);
    ASSERT_OK(people.prior());
    EXPECT_EQ(group.checkedId(), 1);
}

TEST(InputMasks, EntryMasksBecomeLineEditMasks) {
    EXPECT_EQ(inputMaskFor("!99/99/0000;1;_"), QStringLiteral("00/00/9999;_"));
    EXPECT_EQ(inputMaskFor("!9999;0;_"), QStringLiteral("0000;_"));
    // An empty entry mask gives a null QString, so the line edit gets no mask at all.
    EXPECT_EQ(inputMaskFor(""), QString());
}

}  // namespace

// The application lives for the whole run and ends before the test runner.
