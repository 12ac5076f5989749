// The main window's start, activation and closing, offscreen: a fresh data
// folder, the first-run question, the save question on closing, and data
// folders that cannot be used.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <fstream>
#include <random>

#include "app/main_window.h"
#include "language/russian_language.h"
#include "cards/date_picker.h"
#include "codec/cp1251.h"
#include "tables/document_tables.h"
#include "test_status.h"

using namespace ambrel;
using data_module::Answer;
using data_module::Message;
using tables::TableId;
namespace fs = std::filesystem;

namespace {

// The whole first-run question as the window shows it; tests compare complete message texts
// against it, so any change to the wording must be made here too.
const std::string kFirstRun = "Хотите загрузить данные из прошлой версии программы?";
// The fixed opening of the fatal message when tables cannot be opened, with its carriage returns.
// Tests check it only as a prefix, because the failure's own text follows it.
const std::string kCannotOpen = "Ошибка открытия базы данных!\rРабота программы невозможна.\r";

// Each test gets its own temporary folder, records every message the window shows, and answers
// those messages from a queue.
class AmbrelWindowTest : public ::testing::Test {
protected:
    fs::path dir;
    // Every message passed to the window's message callback, in the order shown; tests clear it to
    // check only what comes later.
    std::vector<Message> shown;
    // Answers are handed out front first. Once the queue is empty, the callback falls back to the
    // defaults in makeWindow.
    std::deque<Answer> answers;

    void SetUp() override {
        // The random number keeps concurrent runs in separate folders; a name collision is not
        // checked for.
        dir = fs::temp_directory_path() / ("ambrel-window-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<app::MainWindow> makeWindow() {
        // The same folder is passed for both path arguments. The callback captures this, so a
        // window must not outlive the fixture.
        return std::make_unique<app::MainWindow>(dir, dir, [this](QWidget*, const Message& m) {
            shown.push_back(m);
            // With no queued answer, an Ok-only message gets Ok and any other button set gets No.
            // So by default the first-run question is declined.
            if (answers.empty()) return m.buttons == data_module::Buttons::Ok ? Answer::Ok : Answer::No;
            const Answer a = answers.front();
            answers.pop_front();
            return a;
        });
    }

    // Shows the window and waits until its activation has run.
    static void start(app::MainWindow& window) {
        window.show();
        // The wait lets the event loop deliver the show, so activation can run. The poll then
        // accepts either outcome, an open OSV table or a terminating window, so failure tests can
        // use start too.
        QTest::qWait(20);
        QTRY_VERIFY(window.data().table(TableId::OSV).isOpen() || window.terminating());
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : shown) out.push_back(m.text);
        return out;
    }
};

// Construction alone creates OPER, ARXIV and the VIDD file, before anything is shown. Activation
// then creates every other table file and asks the question.
TEST_F(AmbrelWindowTest, AFreshFolderGetsItsFoldersTablesAndTheFirstRunQuestion) {
    auto window = makeWindow();
    EXPECT_TRUE(fs::is_directory(dir / "OPER"));
    EXPECT_TRUE(fs::is_directory(dir / "ARXIV"));
    EXPECT_TRUE(fs::exists(dir / "OPER" / "TableVIDD.cds"));
    EXPECT_TRUE(window->firstRun());
    EXPECT_EQ(window->windowTitle(), "ЗУЛ");

    start(*window);
    for (TableId id : tables::allTables()) EXPECT_TRUE(fs::exists(dir / tables::relativeFile(id, false))) << int(id);
    EXPECT_THAT(texts(), ::testing::ElementsAre(kFirstRun));
    EXPECT_EQ(shown[0].caption, "Вопрос");
    EXPECT_EQ(shown[0].buttons, data_module::Buttons::YesNo);
    // The 52 activity-kind records are written even though the first-run question was answered No.
    EXPECT_EQ(window->data().table(TableId::VIDD).recordCount(), 52);
    EXPECT_FALSE(window->data().tables().archiveShown());

    // Later activations find the tables open and ask nothing.
    window->activate();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(window->firstRun());  // No leaves it set
}

// A junk VIDD file is enough to mark the folder as not a first run. After the first window has
// run, OPER is emptied, and the ARXIV files alone still count as a previous run.
TEST_F(AmbrelWindowTest, AFolderWithAnyTableFileIsNoFirstRunAndTheActivityKindsAreWrittenAfresh) {
    fs::create_directories(dir / "ARXIV");
    fs::create_directories(dir / "OPER");
    {
        // The inner scope closes the stream, so the file is complete before the window looks at
        // it.
        std::ofstream(dir / "OPER" / "TableVIDD.cds") << "junk";
    }
    {
        // The first window is destroyed before the second is made on the same folder.
        auto first = makeWindow();
        start(*first);
        first->close();
    }
    fs::remove_all(dir / "OPER");
    fs::create_directories(dir / "OPER");
    auto window = makeWindow();  // ARXIV still holds its files
    EXPECT_FALSE(window->firstRun());
    shown.clear();
    start(*window);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(window->data().table(TableId::VIDD).recordCount(), 52);
}

// A record left in Insert state makes close ask. Cancel returns false and keeps the record in
// Insert state. Yes closes the table, and a separate TableSet then reads the saved record back.
TEST_F(AmbrelWindowTest, ClosingWithARecordInEditAsksAndCancelKeepsTheWindow) {
    auto window = makeWindow();
    start(*window);
    shown.clear();
    dataset::Table& pu1 = window->data().table(TableId::OPU1);
    ASSERT_OK(pu1.append());
    ASSERT_OK(pu1.setValue("CFZL", dataset::Value::text(codec::fromUtf8("ИВАНОВ"))));

    answers = {Answer::Cancel};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_THAT(texts(), ::testing::ElementsAre("Сохранить изменения?"));
    EXPECT_EQ(pu1.state(), dataset::State::Insert);

    answers = {Answer::Yes};
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(pu1.isOpen());
    // The window is destroyed before a separate TableSet opens the same folder.
    window.reset();

    tables::TableSet again(dir);
    ASSERT_OK(again.openWorkingTables());
    EXPECT_EQ(again.table(TableId::OPU1).recordCount(), 1);
}

TEST_F(AmbrelWindowTest, ClosingWithNothingPendingAsksNothing) {
    auto window = makeWindow();
    start(*window);
    shown.clear();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(shown.empty());
}

// A plain file named OPER stops the folder from being made. The constructor shows one error, and
// activation then emits terminationRequested once, with no first-run question.
TEST_F(AmbrelWindowTest, AFolderThatCannotHoldTheTablesGivesTheMessageAndTheProgramEnds) {
    std::ofstream(dir / "OPER") << "not a folder";
    auto window = makeWindow();
    ASSERT_EQ(shown.size(), 1u);  // the folder could not be made
    EXPECT_EQ(shown[0].caption, "Ошибка");
    // The spy is attached before start, so the emission during activation is counted.
    QSignalSpy ending(window.get(), &app::MainWindow::terminationRequested);
    start(*window);
    EXPECT_EQ(ending.count(), 1);
    ASSERT_EQ(shown.size(), 2u);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(shown[1].text.rfind(kCannotOpen, 0), 0u) << shown[1].text;
    EXPECT_GT(shown[1].text.size(), kCannotOpen.size());  // with the failure's own text
    EXPECT_EQ(shown[1].caption, "Ошибка");
    EXPECT_EQ(shown[1].icon, data_module::Icon::Error);
    EXPECT_THAT(texts(), ::testing::Not(::testing::Contains(kFirstRun)));
    EXPECT_FALSE(window->data().table(TableId::OSV).isOpen());

    // Nothing more is tried, and the window closes without a question.
    window->activate();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(AmbrelWindowTest, ATableFileThatCannotBeOpenedEndsTheProgram) {
    // A folder sitting in the file's place makes that one table impossible to open.
    fs::create_directories(dir / "OPER" / "TableOPU3.cds");  // a folder in the file's place
    auto window = makeWindow();
    QSignalSpy ending(window.get(), &app::MainWindow::terminationRequested);
    start(*window);
    EXPECT_EQ(ending.count(), 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text.rfind(kCannotOpen, 0), 0u);
    EXPECT_NE(shown.back().text.find("TableOPU3.cds"), std::string::npos) << shown.back().text;
    // Every table is left closed after the failure, not only OPU3.
    for (TableId id : tables::allTables()) EXPECT_FALSE(window->data().table(id).isOpen());
}

// Unreadable contents are not fatal: one information message is shown and the table still opens.
// The file's presence rules out the first-run question.
TEST_F(AmbrelWindowTest, ADamagedTableFileIsSetAsideAndTheUserTold) {
    fs::create_directories(dir / "OPER");
    std::ofstream(dir / "OPER" / "TableOPU1.cds") << "this is no table";
    auto window = makeWindow();
    start(*window);
    EXPECT_FALSE(window->terminating());
    ASSERT_EQ(shown.size(), 1u);  // not the first run: the file was there
    EXPECT_EQ(shown[0].caption, "Информация");
    EXPECT_TRUE(window->data().table(TableId::OPU1).isOpen());
}

TEST_F(AmbrelWindowTest, ASecondStartBringsTheWindowBackFromTheTaskBar) {
    auto window = makeWindow();
    start(*window);
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    window->bringToFront();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    // The single message is the first-run question from start.
    EXPECT_EQ(shown.size(), 1u);  // activations after the first open nothing
}

TEST_F(AmbrelWindowTest, TheDataModulesStatusAndOperationalControlReachTheWindow) {
    auto window = makeWindow();
    start(*window);
    // The link runs both ways: the setter checks the action, and unchecking the action clears the
    // flag.
    window->setOperationalControl(true);
    EXPECT_TRUE(window->operationalControlAction()->isChecked());
    window->operationalControlAction()->setChecked(false);
    EXPECT_FALSE(window->operationalControl());
    window->setStatusText(3, "Записей: 7");
    // Every label in the status bar is searched, so the test does not depend on which label panel
    // 3 maps to.
    auto labels = window->statusBar()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Записей: 7"; }));
}

}  // namespace

// Whatever the machine's locale, the date picker's calendar names its months
// and days in Russian, and Qt's own buttons speak Russian too.
TEST(AmbrelLanguage, TheProgramSpeaksRussianWhateverTheMachinesLocale) {
    // An English default locale ensures the Russian texts come from useRussianLanguage and not
    // from the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(language::useRussianLanguage(*qApp));

    cards::DatePicker picker;
    picker.show();
    // These are the object names Qt gives to the calendar's own child widgets.
    const auto* month = picker.calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text().toLower(), QString::fromUtf8("февраль"));
    const auto* days = picker.calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList names;
    // Row 0 is the header row. trimmed() removes the leading space that the week-number column's
    // header leaves in the joined names.
    for (int column = 0; column < days->model()->columnCount(); ++column)
        names << days->model()->index(0, column).data().toString().toLower();
    EXPECT_EQ(names.join(' ').trimmed(), QString::fromUtf8("пн вт ср чт пт сб вс"));  // after the week numbers

    // Even Qt's standard button texts follow the language set above.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("Отмена"));
}
