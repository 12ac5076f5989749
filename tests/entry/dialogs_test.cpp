// The register picker, the number dialog, the progress window and the about
// box, driven by keys and clicks against the program's tables.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QElapsedTimer>
#include <stdexcept>

#include "cards_fixture.h"
#include "dialogs/about_box.h"
#include "dialogs/input_number.h"
#include "dialogs/progress.h"
#include "dialogs/register_picker.h"

using namespace ambrel::dialogs;
using namespace ambrel::dataset;
using ambrel::tables::TableId;
using namespace cards_test;
using namespace codec::literals;

namespace {

// Looks a button up by object name. findChild returns null when nothing matches, and the callers
// use the result directly.
QPushButton* buttonNamed(QWidget* window, const char* name) { return window->findChild<QPushButton*>(name); }

// One picker object lives for the whole test. Anything it keeps between runs, such as the search
// column and the check box state, carries over from one run to the next.
class PickerTest : public TablesFixture {
protected:
    RegisterPicker picker;

    // Five persons are added. Four have a number and one has an empty one, which the check box
    // test relies on.
    void SetUp() override {
        TablesFixture::SetUp();
        // In the register's order: by surname, name, patronymic; "Ивлев" is
        // written in small letters after its capital.
        for (auto [number, surname, name, patronymic] : {
                 std::tuple{"3120000A000PB1", "ИВАНОВ"_w, "ИВАН"_w, "ИВАНОВИЧ"_w},
                 std::tuple{"3150000A000PB2", "ИВАНОВА"_w, "МАРИЯ"_w, "ПЕТРОВНА"_w},
                 std::tuple{"3A10000A000PB9", "Ивлев"_w, "ОЛЕГ"_w, "ОЛЕГОВИЧ"_w},
                 std::tuple{"4120000A000PB3", "ПЕТРОВ"_w, "ПЁТР"_w, "ПЕТРОВИЧ"_w},
                 std::tuple{"", "СИДОРОВ"_w, "СИДОР"_w, "СИДОРОВИЧ"_w},
             }) {
            Table& persons = table(TableId::ZMAN);
            ASSERT_OK(persons.append());
            ASSERT_OK(persons.setText("CNZL", number));
            ASSERT_OK(persons.setText("CFZL", surname));
            ASSERT_OK(persons.setText("CIZL", name));
            ASSERT_OK(persons.setText("COZL", patronymic));
            ASSERT_OK(persons.post());
        }
    }

    // Runs the picker on the register, types into it, and reports what the
    // label showed and which surname was current before it was cancelled.
    struct Typed {
        QString label;
        std::string current;
        int column;
    };
    // whenModal registers an action for the next modal window. picker.run then blocks in that
    // dialog while the action types and records what it sees, and rejecting the dialog lets run
    // return. label is Label1's text, current is the register's current surname, and column is the
    // picker's search column: 0 for the number, 1 for the surname.
    Typed typeIntoPicker(const QString& keys) {
        Typed seen;
        whenModal([&](QWidget* modal) {
            typeKeys(modal, keys);
            seen = {modal->findChild<QLabel*>("Label1")->text(), table(TableId::ZMAN).text("CFZL"),
                    picker.searchColumn()};
            static_cast<QDialog*>(modal)->reject();
        });
        picker.run(RegisterPicker::Mode::Person, table(TableId::ZMAN));
        return seen;
    }

    // Clicks the centre of the column 1 cell in a view row; with Ctrl the row is added to the
    // selection instead of replacing it. Rows 0 to 3 are the four numbered persons in register
    // order; by default the person without a number is not shown.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTableView* grid = picker.grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          grid->visualRect(grid->model()->index(row, 1)).center());
    }

    // A ПУ-2 document with one movement row, which is left current.
    void movementRow() {
        // The document is posted before its movement row is appended. The row is posted too and
        // stays current for the picking tests.
        Table& documents = table(TableId::OPU2);
        ASSERT_OK(documents.append());
        ASSERT_OK(documents.setText("CTIPF", "И"_w));
        ASSERT_OK(documents.post());
        Table& rows = table(TableId::ODvig);
        ASSERT_OK(rows.append());
        ASSERT_OK(rows.setText("DPRI", "01/02/2003"));
        ASSERT_OK(rows.post());
    }
};

TEST_F(PickerTest, TheFirstCharacterChoosesTheSearchColumnAndThePrefixMovesTheView) {
    // label is the text as the picker shows it: in capitals, with dropped characters missing and
    // cut to the number's width.
    const struct {
        const char* keys;
        const char* label;
        std::string_view current;
        int column;
    } cases[] = {
        {"312", "312", "ИВАНОВ"_w, 0},
        {"315", "315", "ИВАНОВА"_w, 0},
        {"4", "4", "ПЕТРОВ"_w, 0},
        {"ив", "ИВ", "ИВАНОВ"_w, 1},
        {"ивлев", "ИВЛЕВ", "ИВАНОВ"_w, 1},  // the prefix compares letter for letter: "Ивлев" is not found
        {"3а", "3A", "Ивлев"_w, 0},         // a Cyrillic А in a number is its Latin twin
        {"3x1", "3X1", "ИВАНОВ"_w, 0},      // no number begins "3X": the view stays on "3"
        {"31%", "31", "ИВАНОВ"_w, 0},       // no pattern characters
        {"п\b", "", "ПЕТРОВ"_w, 1},         // Backspace takes a character back, the view stays
        {"123456789012345678", "12345678901234", "ИВАНОВ"_w, 0},  // no more than the number's width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case starts from the first record, so the current surname reflects only that case's
        // typing.
        ASSERT_OK(table(TableId::ZMAN).first());
        const Typed seen = typeIntoPicker(QString::fromUtf8(c.keys));
        EXPECT_EQ(seen.label, QString::fromUtf8(c.label));
        EXPECT_EQ(seen.current, c.current);
        EXPECT_EQ(seen.column, c.column);
    }
}

// The second run opens with the surname column left over from the first. The 4 in the third run is
// a digit and switches back to the number column.
TEST_F(PickerTest, TheSearchColumnCarriesOverToTheNextShowing) {
    EXPECT_EQ(typeIntoPicker(QStringLiteral("ив")).column, 1);
    const Typed seen = typeIntoPicker(QStringLiteral("7"));
    EXPECT_EQ(seen.label, QString());  // a 7 neither chooses a column nor fits the surname
    EXPECT_EQ(seen.column, 1);
    EXPECT_EQ(typeIntoPicker(QStringLiteral("4")).column, 0);
}

// The fourth person is clicked first and the others are added with Ctrl. The current row still
// gets the first person in register order, so the choice is applied in register order, not in
// click order.
TEST_F(PickerTest, ThreePersonsChosenForMovementRowsFillTheCurrentRowAndInsertTwoMore) {
    movementRow();
    Table& rows = table(TableId::ODvig);
    const auto first = rows.value("IPU");
    QString caption;
    whenModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        clickRow(3);                         // ПЕТРОВ
        clickRow(0, Qt::ControlModifier);    // ИВАНОВ
        clickRow(1, Qt::ControlModifier);    // ИВАНОВА
        QTest::mouseClick(buttonNamed(modal, "buttonChoose"), Qt::LeftButton);
    });
    // pickPersons fills the current movement row with the first chosen person and adds a row for
    // each further one, three rows in all.
    ASSERT_OK(pickPersons(picker, table(TableId::ZMAN), rows));
    EXPECT_EQ(caption, QStringLiteral("Справочник застрахованных лиц"));
    ASSERT_OK(rows.post());
    ASSERT_EQ(rows.recordCount(), 3);
    // In the order the rows were made: the one that was current, then the
    // inserted ones, each with the next person in the register's order.
    std::vector<std::pair<std::int64_t, std::string>> made;
    for (int i = 0; i < rows.recordCount(); ++i) {
        const RowRef row = rows.shownRow(i);
        made.emplace_back(row.value("IPU").asInteger(), row.text("CNZL") + " " + row.text("CFZL") + " " +
                                                            row.text("CIZL") + " " + row.text("COZL"));
    }
    // IPU grows with each new row, so sorting by it restores creation order: first the previously
    // current row, then the two added ones.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made[0].first, first.asInteger());
    EXPECT_EQ(made[0].second, "3120000A000PB1 " + std::string("ИВАНОВ ИВАН ИВАНОВИЧ"_w));
    EXPECT_EQ(made[1].second, "3150000A000PB2 " + std::string("ИВАНОВА МАРИЯ ПЕТРОВНА"_w));
    EXPECT_EQ(made[2].second, "4120000A000PB3 " + std::string("ПЕТРОВ ПЁТР ПЕТРОВИЧ"_w));
    const RowRef kept = rows.lookup(whereEqual("IPU", first));
    EXPECT_EQ(kept.text("DPRI"), "01/02/2003");  // the row that was current keeps its own fields
}

TEST_F(PickerTest, AQuestionnaireTakesThePersonIntoItsCertificateFields) {
    Table& documents = table(TableId::OPU1);
    ASSERT_OK(documents.append());
    ASSERT_OK(documents.setText("CTIPF", "И"_w));
    ASSERT_OK(documents.setText("CFZL", "НОВИКОВ"_w));
    ASSERT_OK(documents.post());
    whenModal([&](QWidget* modal) {
        // After the Ctrl-click, row 3 is current, so that person's number and names go into the
        // CSSS fields. The document's own CFZL stays, no record is added, and the record is left
        // in edit.
        clickRow(1);
        clickRow(3, Qt::ControlModifier);  // several chosen: only the current one counts
        // Return on the dialog chooses, just as the choose button does.
        QTest::keyClick(modal, Qt::Key_Return);
    });
    ASSERT_OK(pickPersons(picker, table(TableId::ZMAN), documents));
    EXPECT_EQ(documents.state(), State::Edit);
    EXPECT_EQ(documents.text("CSSSNZL"), "4120000A000PB3");
    EXPECT_EQ(documents.text("CSSSFZL"), "ПЕТРОВ"_w);
    EXPECT_EQ(documents.text("CSSSIZL"), "ПЁТР"_w);
    EXPECT_EQ(documents.text("CSSSOZL"), "ПЕТРОВИЧ"_w);
    EXPECT_EQ(documents.text("CFZL"), "НОВИКОВ"_w);
    EXPECT_EQ(documents.recordCount(), 1);
}

TEST_F(PickerTest, NothingIsPickedForATargetThatCannotChangeOrWhenCancelled) {
    movementRow();
    Table& rows = table(TableId::ODvig);
    rows.setReadOnly(true);
    bool shown = false;
    whenModal([&](QWidget* modal) {
        shown = true;
        static_cast<QDialog*>(modal)->reject();
    });
    // With a read-only target, pickPersons returns OK without showing the picker.
    // cancelModalActions then drops the action that never ran, so it cannot fire on the next modal
    // window.
    ASSERT_OK(pickPersons(picker, table(TableId::ZMAN), rows));
    cancelModalActions();
    EXPECT_FALSE(shown);
    rows.setReadOnly(false);
    QApplication::processEvents();
    // Escape cancels: the row stays in browse and its CNZL stays null.
    whenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    ASSERT_OK(pickPersons(picker, table(TableId::ZMAN), rows));
    EXPECT_EQ(rows.state(), State::Browse);
    EXPECT_TRUE(rows.isNull(rows.columnIndex("CNZL")));
}

TEST_F(PickerTest, ATargetWithoutThePersonsColumnsIsRefusedNotSkipped) {
    Table& persons = table(TableId::ZMAN);
    ASSERT_OK(persons.first());
    Table& movements = table(TableId::OPU2);  // a ПУ-2 has no person columns
    ASSERT_OK(movements.append());
    // copyPerson is called directly here. A target without the person columns makes it fail with a
    // message instead of the copy being skipped.
    const Status s = copyPerson(persons, movements);
    EXPECT_TRUE(s.isFailed());
    EXPECT_EQ(s.message(), "Нет такого поля.");
}

TEST_F(PickerTest, DeletingAsksFirstAndAnEmptyViewAsksNothing) {
    Table& persons = table(TableId::ZMAN);
    int asked = 0;
    whenModal([&](QWidget* modal) {
        clickRow(3);  // ПЕТРОВ
        // Each delete click gets its own nested action for the question box, registered before the
        // click that opens it. The first answers No and keeps the row; the second answers Yes and
        // deletes it.
        for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            whenModal([&, answer](QWidget* box) {
                ++asked;
                EXPECT_EQ(box->windowTitle(), QStringLiteral("Вопрос"));
                EXPECT_EQ(static_cast<QMessageBox*>(box)->text(), QStringLiteral("Вы действительно хотите удалить запись?"));
                static_cast<QMessageBox*>(box)->button(answer)->click();
            });
            QTest::mouseClick(buttonNamed(modal, "Button1"), Qt::LeftButton);
        }
        static_cast<QDialog*>(modal)->reject();
    });
    picker.run(RegisterPicker::Mode::Person, persons);
    EXPECT_EQ(asked, 2);
    // Five persons less the deleted one leaves four, so the expected three counts only the
    // numbered persons the picker shows. The lookup asks over all rows, so the deleted person is
    // gone from the whole table.
    EXPECT_EQ(persons.recordCount(), 3);
    EXPECT_FALSE(persons.lookup(whereEqual("CFZL", Value::text("ПЕТРОВ"_w)), Scope::AllRows));

    while (!persons.isEmpty()) ASSERT_OK(persons.remove());
    whenModal([&](QWidget* modal) {
        // With the register emptied, the delete button must ask nothing. The timer, tied to the
        // picker, counts a question box if one is active when it fires, so asked staying at 2
        // shows none came.
        QTimer::singleShot(100, &picker, [&] {  // a question, had there been one
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++asked;
                box->reject();
            }
        });
        QTest::mouseClick(buttonNamed(modal, "Button1"), Qt::LeftButton);
        static_cast<QDialog*>(modal)->reject();
    });
    picker.run(RegisterPicker::Mode::Person, persons);
    EXPECT_EQ(asked, 2);
}

TEST_F(PickerTest, TheCheckBoxShowsThePersonsWithoutANumberAndKeepsItsState) {
    Table& persons = table(TableId::ZMAN);
    int shownRows = 0;
    whenModal([&](QWidget* modal) {
        // The click at (6, 6) lands on the box's indicator. Ticked, the grid shows only the person
        // without a number, who also becomes current.
        QTest::mouseClick(modal->findChild<QCheckBox*>("CheckBoxZL"), Qt::LeftButton, {}, QPoint(6, 6));
        shownRows = picker.grid()->model()->rowCount();
        static_cast<QDialog*>(modal)->reject();
    });
    picker.run(RegisterPicker::Mode::Person, persons);
    EXPECT_EQ(shownRows, 1);
    EXPECT_EQ(persons.text("CFZL"), "СИДОРОВ"_w);
    bool ticked = false;
    whenModal([&](QWidget* modal) {
        auto* box = modal->findChild<QCheckBox*>("CheckBoxZL");
        ticked = box->isChecked();
        // The second run finds the box still ticked, and unticking it brings back the four
        // numbered persons.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 6));
        shownRows = picker.grid()->model()->rowCount();
        static_cast<QDialog*>(modal)->reject();
    });
    picker.run(RegisterPicker::Mode::Person, persons);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(shownRows, 4);
}

// Activity mode uses the VIDD register and the OStaj row of a ПУ-3 document. The delete button and
// check box are hidden, the grid has three columns and single selection, and the typed code shows
// in capitals.
TEST_F(PickerTest, TheActivityKindsArePickedByTheirCode) {
    Table& documents = table(TableId::OPU3);
    ASSERT_OK(documents.append());
    ASSERT_OK(documents.setText("CTIPF", "И"_w));
    ASSERT_OK(documents.post());
    Table& service = table(TableId::OStaj);
    ASSERT_OK(service.append());
    ASSERT_OK(service.post());
    QString caption, label;
    bool deleteShown = true, boxShown = true;
    int columns = 0;
    QAbstractItemView::SelectionMode selection{};
    whenModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        deleteShown = buttonNamed(modal, "Button1")->isVisible();
        boxShown = modal->findChild<QCheckBox*>("CheckBoxZL")->isVisible();
        columns = picker.grid()->model()->columnCount();
        selection = picker.grid()->selectionMode();
        typeKeys(modal, QStringLiteral("сп2"));
        label = modal->findChild<QLabel*>("Label1")->text();
        // Return in the grid chooses the current code and writes it into KVD. The picker stays in
        // Activity mode after the run.
        QTest::keyClick(picker.grid(), Qt::Key_Return);
    });
    ASSERT_OK(pickActivity(picker, table(TableId::VIDD), service));
    EXPECT_EQ(caption, QStringLiteral("Справочник видов деятельности"));
    EXPECT_FALSE(deleteShown);
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(selection, QAbstractItemView::SingleSelection);
    EXPECT_EQ(label, QStringLiteral("СП2"));
    EXPECT_EQ(service.text("KVD"), "СП2"_w);
    EXPECT_EQ(picker.mode(), RegisterPicker::Mode::Activity);
}

// ---- number dialog ---------------------------------------------------------

TEST(InputNumber, ReturnsTheNumberOnOkAndTheCancelValueOtherwise) {
    // Every case opens the same dialog, and the -1 passed in is what Cancel and Esc give back. The
    // spin box opens showing 0; both the up arrow and an emptied field followed by OK give 1.
    const struct {
        const char* what;
        std::function<void(QWidget*)> act;
        int expected;
    } cases[] = {
        {"Отмена", [](QWidget* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); }, -1},
        {"Esc", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, -1},
        {"typed and OK", [](QWidget*) {
             // The keys go to whichever widget has the focus once the dialog is open.
             QTest::keyClicks(QApplication::focusWidget(), "123");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }, 123},
        {"the arrow from the opening 0", [](QWidget* d) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
             d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
         }, 1},
        {"emptied and OK", [](QWidget* d) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
             d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
         }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString caption, prompt, opening;
        whenModal([&](QWidget* d) {
            caption = d->windowTitle();
            prompt = d->findChild<QLabel*>("Promt")->text();
            opening = d->findChild<QSpinBox*>("Edit")->text();
            c.act(d);
        });
        EXPECT_EQ(inputNumber(nullptr, QStringLiteral("Изменение номера пачки"), QStringLiteral("Введите номер пачки:"),
                              -1, 1, 99999, 1),
                  c.expected);
        EXPECT_EQ(caption, QStringLiteral("Изменение номера пачки"));
        EXPECT_EQ(prompt, QStringLiteral("Введите номер пачки:"));
        EXPECT_EQ(opening, QStringLiteral("0"));
    }
}

// ---- progress window -------------------------------------------------------

class ProgressTest : public ::testing::Test {
protected:
    // main and pages are declared before progress, so they exist when it is built and are
    // destroyed after it, and main owns pages. The callback records that the first run has ended,
    // which happens only once the scope closes.
    QWidget main;
    QWidget* pages = new QWidget(&main);
    bool firstRun = true;
    Progress progress{main, pages, [this] { firstRun = false; }};

    // main must be shown for pages->isVisible() to mean anything, since a child of a hidden window
    // is never visible.
    void SetUp() override { showActive(main); }
};

TEST_F(ProgressTest, TheWindowOpensAndClosesAroundALongOperation) {
    QPointer<ProgressWindow> window;
    int stepsSeen = 0;
    {
        // While the scope lives, main is disabled, the window itself stays enabled and pages is
        // hidden.
        ProgressScope scope(progress, QStringLiteral("Контроль документов..."));
        window = progress.window();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Контроль документов..."));
        EXPECT_FALSE(main.isEnabled());
        EXPECT_TRUE(window->isEnabled());  // usable while the main window is not
        EXPECT_FALSE(pages->isVisible());
        EXPECT_TRUE(firstRun);
        // The operation lets the timer in now and then.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1200) QApplication::processEvents(QEventLoop::AllEvents, 50);
        stepsSeen = window->bar()->value();
    }
    // Leaving the scope deletes the window, which turns the QPointer null. It also enables main
    // again, shows pages, runs the callback and stops the timer.
    EXPECT_GE(stepsSeen, 2);
    EXPECT_FALSE(window);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(pages->isVisible());
    EXPECT_FALSE(firstRun);
    EXPECT_FALSE(progress.timer().isActive());
}

TEST_F(ProgressTest, TheMainWindowComesBackWhenTheOperationFails) {
    try {
        // The exception unwinds through ProgressScope, whose destructor enables main again and
        // removes the window.
        ProgressScope scope(progress, QStringLiteral("Загрузка..."));
        progress.show(QStringLiteral("Загрузка..."));  // one window at a time
        // A second show while the window is open still leaves a single window under main.
        EXPECT_EQ(main.findChildren<ProgressWindow*>().size(), 1);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(progress.window());
}

TEST(ProgressWindow, TheBarStartsAgainPastItsEnd) {
    ProgressWindow window;
    // From 99, one step reaches 100 and the next wraps the bar to 0.
    window.bar()->setValue(99);
    window.step();
    EXPECT_EQ(window.bar()->value(), 100);
    window.step();
    EXPECT_EQ(window.bar()->value(), 0);
}

// ---- about box -------------------------------------------------------------

TEST(AboutBox, ShowsItsTextAndClosesOnEnterInTheText) {
    AboutBox box;
    QString focused;
    int lines = 0;
    whenModal([&](QWidget* d) {
        // The OK button has the focus when the box opens. Return in the read-only eight-line text
        // still accepts the dialog.
        focused = keyTarget(d)->objectName();
        auto* memo = d->findChild<QPlainTextEdit*>("Memo1");
        lines = memo->document()->blockCount();
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе"));
    EXPECT_EQ(focused, QStringLiteral("OKButton"));
    EXPECT_EQ(lines, 8);
    EXPECT_TRUE(box.findChild<QPlainTextEdit*>("Memo1")->isReadOnly());
}

}  // namespace
