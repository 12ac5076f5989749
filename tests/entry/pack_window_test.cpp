// "Формирование электронных документов" as a user works it from the main
// window: the tool button, the dialog's two "OK"s, the archive question,
// the window of the packs written, and the archive's own pack written again.
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>

#include <fstream>

#include "app/error_panel.h"
#include "pack_clean_documents.h"
#include "pack_writer/pack_numbering.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using checks_test::Fields;
namespace clean = pack_test::clean;

const std::string kArchiveQuestion = "\rСбросить данные в архив?\r";

class PackWindowTest : public WindowFixture {
protected:
    // What the user saw in the window of the packs written.
    struct Seen {
        bool shown = false;
        std::map<std::string, QString> counts;  // with "ВСЕГО" chosen
        QStringList files;
        QString firstPackDocuments;             // "PU1S" with the first file chosen
    };

    void SetUp() override {
        WindowFixture::SetUp();
        start();
        Fields payer = clean::payer();
        payer.emplace_back("NPACH", dataset::Value::integer(17));
        dataset::Table& osv = table(TableId::OSV);
        ASSERT_OK(osv.edit());
        for (const auto& [column, value] : payer) ASSERT_OK(osv.setValue(column, value));
        ASSERT_OK(osv.post());
    }

    std::int64_t add(TableId id, const Fields& values) {
        dataset::Table& t = table(id);
        EXPECT_OK(t.append());
        for (const auto& [column, value] : values) EXPECT_OK(t.setValue(column, value));
        EXPECT_OK(t.post());
        return t.value("IPU").asInteger();
    }
    dataset::RowRef row(TableId id, std::int64_t key) {
        return table(id).lookup(dataset::whereEqual("IPU", dataset::Value::integer(key)), dataset::Scope::AllRows);
    }

    // Runs the action on the modal window of that name once it is up and
    // active (activation is waited for a second at most); dropped after ten
    // seconds, or by cancelModalActions, when the window never comes.
    static void whenWindow(const char* name, std::function<void(QWidget*)> action) {
        auto* timer = new QTimer(qApp);
        timer->setObjectName(QStringLiteral("modalAction"));
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, name, action = std::move(action), tries = 2000]() mutable {
            QWidget* modal = QApplication::activeModalWidget();
            const bool up = modal && modal->isVisible() && modal->objectName() == QLatin1String(name);
            const bool ready = up && (modal->isActiveWindow() || tries < 1800);
            if (!ready && --tries > 0) return;
            timer->stop();
            timer->deleteLater();
            if (up) action(modal);
        });
        timer->start();
    }

    template <typename T>
    static T* part(QWidget* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void click(QWidget* window, const char* button) {
        QTest::mouseClick(part<QAbstractButton>(window, button), Qt::LeftButton, {}, QPoint(5, 5));
    }

    // Reads the window of the packs written and closes it.
    void readPacksWindow(Seen& seen) {
        whenWindow("FormInfPach", [&seen](QWidget* w) {
            seen.shown = true;
            for (const char* name : {"NPach", "PU1S", "PU1R", "PU2S", "DvS", "DvI", "PU3S", "PU3I", "PU3K"})
                seen.counts[name] = part<QLabel>(w, name)->text();
            auto* files = part<QListWidget>(w, "ListBox1");
            for (int i = 0; i < files->count(); ++i) seen.files << files->item(i)->text();
            if (files->count() > 1) {
                QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(1)).center());
                seen.firstPackDocuments = part<QLabel>(w, "PU1S")->text();
            }
            click(w, "Button1");
        });
    }

    // "Формирование электронных документов" on the tool bar.
    void clickMake() {
        QTest::mouseClick(window->findChild<QToolBar*>()->widgetForAction(action("MForm")), Qt::LeftButton);
    }

    // The command stopped with one message, before its dialog.
    void expectStopped(const std::string& text, const std::string& caption) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, text);
        EXPECT_EQ(shown[0].caption, caption);
        EXPECT_THAT(packFiles(), IsEmpty());
    }

    // The command from the tool bar; in the
    // dialog the control pass and then the writing, each by "OK".
    void makeDocuments(std::function<void(QWidget*)> inDialog = {}) {
        whenWindow("FormDoc", [this, inDialog](QWidget* dialog) {
            if (inDialog) inDialog(dialog);
            click(dialog, "ButtonOK");
            dialogResult = part<QLabel>(dialog, "LabelMes")->text();
            click(dialog, "ButtonOK");
        });
        clickMake();
    }

    // The command, with the user agreeing after the control pass to leave
    // the erroneous documents out.
    void makeDocumentsLeavingOutErrors() {
        whenWindow("FormDoc", [this](QWidget* dialog) {
            click(dialog, "ButtonOK");
            dialogResult = part<QLabel>(dialog, "LabelMes")->text();
            click(dialog, "CheckBoxWErr");
            click(dialog, "ButtonOK");
        });
        clickMake();
    }

    // A questionnaire without a first name, which the checks find erroneous.
    std::int64_t erroneousPu1(TableId id, const char* surname) {
        Fields nameless = clean::pu1("Р", surname, 2);
        nameless.emplace_back("CIZL", dataset::Value());
        return add(id, nameless);
    }

    std::vector<std::string> packFiles() const {
        std::vector<std::string> out;
        if (fs::exists(dir / "EZUL"))
            for (const auto& entry : fs::directory_iterator(dir / "EZUL")) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    int counter() { return pack_writer::packCounter(table(TableId::OSV)); }

    QString dialogResult;
};

TEST_F(PackWindowTest, PacksAreWrittenAndTheirNumbersGivenBackWhenTheyStayOutOfTheArchive) {
    const std::int64_t first = add(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    add(TableId::OPU1, clean::pu1("И", "БОРИСОВ", 2));
    add(TableId::OPU2, clean::pu2("И"));
    add(TableId::ODvig, clean::movement("СМИРНОВ", 1));
    add(TableId::ODvig, clean::movement("АНТОНОВ", 2));
    clickPage(app::kPu1Page);
    Seen seen;
    readPacksWindow(seen);
    makeDocuments();

    EXPECT_EQ(dialogResult, "Ошибок не обнаружено");
    EXPECT_FALSE(window->errorPanel().panel().isVisible());
    EXPECT_THAT(texts(), ElementsAre(kArchiveQuestion));
    EXPECT_EQ(shown[0].caption, "Вопрос");
    EXPECT_THAT(packFiles(), ElementsAre("00017.txt", "00018.txt"));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.files, QStringList({"ВСЕГО", "00017.txt", "00018.txt"}));
    EXPECT_EQ(seen.counts["NPach"], "2");
    EXPECT_EQ(seen.counts["PU1S"], "2");
    EXPECT_EQ(seen.counts["PU1R"], "1");
    EXPECT_EQ(seen.counts["PU2S"], "1");
    EXPECT_EQ(seen.counts["DvS"], "2");
    EXPECT_EQ(seen.counts["DvI"], "2");
    EXPECT_EQ(seen.firstPackDocuments, "2");
    // "No": the numbers are given back; the files and the marks stay.
    EXPECT_EQ(counter(), 17);
    EXPECT_EQ(row(TableId::OPU1, first).text("CSTATUS"), "D");
    EXPECT_EQ(row(TableId::OPU1, first).text("NOMPACH"), "17");
    EXPECT_EQ(window->pages()->currentIndex(), app::kPu1Page);
}

// The everyday flow: documents formed, "No", a surname corrected, formed
// again: the corrected documents take their pack's number back, and the
// file of their uncorrected text is gone.
TEST_F(PackWindowTest, DocumentsCorrectedAfterNoAreFormedAgainIntoTheirOwnFile) {
    const std::int64_t first = add(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    add(TableId::OPU1, clean::pu1("Р", "БОРИСОВ", 2));
    Seen seen;
    readPacksWindow(seen);
    makeDocuments();
    ASSERT_THAT(packFiles(), ElementsAre("00017.txt"));
    dataset::Table& questionnaires = table(TableId::OPU1);
    ASSERT_TRUE(questionnaires.locate(dataset::whereEqual("IPU", dataset::Value::integer(first))).found);
    ASSERT_OK(questionnaires.edit());
    ASSERT_OK(questionnaires.setValue("CFZL", dataset::Value::text(codec::fromUtf8("АНКЕТИН"))));
    ASSERT_OK(questionnaires.post());
    // The register, which took the person as first written, is put right too.
    dataset::Table& persons = table(TableId::ZMAN);
    ASSERT_TRUE(persons.locate(dataset::whereEqual("CFZL", dataset::Value::text(codec::fromUtf8("АНКЕТОВ")))).found);
    ASSERT_OK(persons.edit());
    ASSERT_OK(persons.setValue("CFZL", dataset::Value::text(codec::fromUtf8("АНКЕТИН"))));
    ASSERT_OK(persons.post());

    Seen again;
    readPacksWindow(again);
    makeDocuments();
    EXPECT_THAT(texts(), ElementsAre(kArchiveQuestion, kArchiveQuestion)) << "nothing kept to be told of";
    EXPECT_EQ(again.files, QStringList({"ВСЕГО", "00017.txt"}));
    EXPECT_THAT(packFiles(), ElementsAre("00017.txt"));
    std::ifstream in(dir / "EZUL" / "00017.txt", std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(written.find(codec::fromUtf8("=АНКЕТИН=")), std::string::npos);
    EXPECT_EQ(written.find(codec::fromUtf8("=АНКЕТОВ=")), std::string::npos);
    EXPECT_EQ(row(TableId::OPU1, first).text("NOMPACH"), "17");
}

// A file the pack folder holds that no pack's documents stand in as they
// are is told once, as kept, when a forming first finds it.
TEST_F(PackWindowTest, AFileKeptAsItIsIsToldByTheFormingThatFindsIt) {
    add(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    fs::create_directories(dir / "EZUL");
    std::ofstream(dir / "EZUL" / "00030.txt", std::ios::binary) << "not a pack file";
    Seen seen;
    readPacksWindow(seen);
    makeDocuments();
    ASSERT_THAT(texts(), ElementsAre("Файл оставлен в папке EZUL как есть, и его номер не будет дан другим пачкам:\r" +
                                         (dir / "EZUL" / "00030.txt").string() + "\rЭто не файл пачки.",
                                     kArchiveQuestion));
    EXPECT_EQ(shown[0].caption, "Информация");
    EXPECT_THAT(packFiles(), ElementsAre("00017.txt", "00030.txt"));
}

// "Yes" moves the packs written into the archive, where the archive's page
// shows them, each with its own form page and documents.
TEST_F(PackWindowTest, YesMovesThePacksIntoTheArchiveWhereItsPageShowsThemWithTheirDocuments) {
    add(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    add(TableId::OPU3, clean::pu3("И", "ПЕТРОВ", 1));
    add(TableId::OStaj, clean::service(1, 12, 31));
    answers = {Answer::Yes};
    Seen seen;
    readPacksWindow(seen);
    clickPage(app::kPu3Page);
    ASSERT_EQ(recordCountShown(), "Записей: 1");
    makeDocuments();
    EXPECT_THAT(texts(), ElementsAre(kArchiveQuestion));
    EXPECT_EQ(counter(), 19);
    EXPECT_EQ(seen.counts["PU3S"], "1");
    for (const View v : {View::PU1, View::PU3, View::Staj}) EXPECT_TRUE(view(v).isEmpty());
    EXPECT_EQ(recordCountShown(), "Записей: 0");
    // The questionnaire registered its person while it was written.
    EXPECT_EQ(table(TableId::ZMAN).recordCount(), 1);

    action("MArxiv")->trigger();
    ASSERT_EQ(window->pages()->currentIndex(), app::kPacksPage);
    app::DataGrid* packs = grid(GridId::Pach);
    ASSERT_EQ(packs->tableModel()->rowCount(), 2);
    // The pack moved last is current.
    EXPECT_EQ(window->windowTitle(), "ЗУЛ - Обработка архивных данных  2003г. № 00018 ПУ-3");
    const auto tabs = [&] {
        std::vector<bool> out;
        for (const int page : {app::kPu1Page, app::kPu2Page, app::kPu3Page}) out.push_back(window->pages()->isTabVisible(page));
        return out;
    };
    EXPECT_THAT(tabs(), ElementsAre(false, false, true));
    clickPage(app::kPu3Page);
    ASSERT_EQ(grid(GridId::PU3)->tableModel()->rowCount(), 1);
    EXPECT_EQ(text(view(View::PU3), "CFZL"), "ПЕТРОВ");
    EXPECT_EQ(view(View::Staj).recordCount(), 1);

    clickPage(app::kPacksPage);
    QTest::keyClick(packs, Qt::Key_Up);
    EXPECT_EQ(window->windowTitle(), "ЗУЛ - Обработка архивных данных  2003г. № 00017 ПУ-1");
    EXPECT_THAT(tabs(), ElementsAre(true, false, false));
    clickPage(app::kPu1Page);
    ASSERT_EQ(grid(GridId::PU1)->tableModel()->rowCount(), 1);
    EXPECT_EQ(text(view(View::PU1), "CFZL"), "АНКЕТОВ");
}

// The control pass finds the questionnaire without a name: its form is
// marked, "OK" waits until the user agrees to leave it out, and it is left
// out with its status "E".
TEST_F(PackWindowTest, TheControlPassHoldsBackErroneousDocumentsUntilTheUserAgreesToLeaveThemOut) {
    const std::int64_t erroneous = erroneousPu1(TableId::OPU1, "БОРИСОВ");
    const std::int64_t good = add(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    add(TableId::OPU3, clean::pu3("И", "ПЕТРОВ", 1));
    add(TableId::OStaj, clean::service(1, 12, 31));

    std::map<std::string, bool> seenInDialog;
    Seen seen;
    readPacksWindow(seen);
    whenWindow("FormDoc", [&](QWidget* dialog) {
        click(dialog, "ButtonOK");
        dialogResult = part<QLabel>(dialog, "LabelMes")->text();
        seenInDialog["ПУ-1 marked"] = part<QLabel>(dialog, "LabelPU1")->isVisible();
        seenInDialog["ПУ-3 marked"] = part<QLabel>(dialog, "LabelPU3")->isVisible();
        seenInDialog["OK before consent"] = part<QPushButton>(dialog, "ButtonOK")->isEnabled();
        click(dialog, "CheckBoxWErr");
        seenInDialog["OK after consent"] = part<QPushButton>(dialog, "ButtonOK")->isEnabled();
        click(dialog, "ButtonOK");
    });
    clickMake();

    EXPECT_EQ(dialogResult, "Данные содержат ошибки!");
    EXPECT_TRUE(seenInDialog["ПУ-1 marked"]);
    EXPECT_FALSE(seenInDialog["ПУ-3 marked"]);
    EXPECT_FALSE(seenInDialog["OK before consent"]);
    EXPECT_TRUE(seenInDialog["OK after consent"]);
    // The findings are listed in the error panel.
    EXPECT_TRUE(window->errorPanel().panel().isVisible());
    EXPECT_GE(window->errorPanel().list().rowCount(), 1);
    EXPECT_EQ(row(TableId::OPU1, erroneous).text("CSTATUS"), "E");
    EXPECT_EQ(row(TableId::OPU1, good).text("CSTATUS"), "D");
    EXPECT_THAT(packFiles(), ElementsAre("00017.txt", "00018.txt"));
    EXPECT_EQ(seen.counts["PU1S"], "1");
    EXPECT_EQ(seen.counts["PU3S"], "1");
}

// Every document erroneous: nothing is written, the question is asked all
// the same, and the window of packs shows none.
TEST_F(PackWindowTest, WithEveryDocumentErroneousNoPackIsWrittenAndTheWindowShowsNone) {
    erroneousPu1(TableId::OPU1, "БОРИСОВ");
    Seen seen;
    readPacksWindow(seen);
    makeDocumentsLeavingOutErrors();

    EXPECT_EQ(dialogResult, "Данные содержат ошибки!");
    EXPECT_THAT(texts(), ElementsAre(kArchiveQuestion));
    EXPECT_THAT(packFiles(), IsEmpty());
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.files, QStringList({"ВСЕГО"}));
    EXPECT_EQ(seen.counts["NPach"], "0");
    EXPECT_EQ(seen.counts["PU1S"], "0");
    EXPECT_EQ(counter(), 17);
}

TEST_F(PackWindowTest, APayerWithErrorsStopsTheCommandBeforeTheDialog) {
    add(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    ASSERT_OK(table(TableId::OSV).edit());
    ASSERT_OK(table(TableId::OSV).setValue("NKODUNN", dataset::Value::text("100000008")));
    ASSERT_OK(table(TableId::OSV).post());
    clickMake();
    expectStopped("Сведения о работодателе содержат ошибки!\rФормирование не может быть продолжено.", "Ошибка");
    EXPECT_TRUE(window->errorPanel().panel().isVisible()) << "the payer's findings are listed";
}

TEST_F(PackWindowTest, WithNoDocumentsAtAllTheUserIsToldAndNoDialogOpens) {
    clickPage(app::kPu2Page);
    clickMake();
    expectStopped("Не обнаружено ни одной записи для формирования.", "Предупреждение");
}

TEST_F(PackWindowTest, AFileThatCannotBeWrittenEndsTheCommandWithItsMessage) {
    add(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    std::ofstream(dir / "EZUL") << "not a folder";
    Seen seen;
    readPacksWindow(seen);
    makeDocuments();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].text, ::testing::StartsWith("Ошибка записи файла!"));
    EXPECT_EQ(shown[0].caption, "Ошибка");
    EXPECT_FALSE(seen.shown) << "no archive question and no window of packs";
    EXPECT_EQ(counter(), 17);
}

// The user types the next pack's number on the payer's page and, still in
// the field, makes the documents: the packs are numbered from it.
TEST_F(PackWindowTest, ThePackNumberJustTypedOnThePayersPageIsTheFirstPacksNumber) {
    add(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    clickPage(app::kPayerPage);
    auto* number = window->findChild<QLineEdit*>(QStringLiteral("ONoPach"));
    ASSERT_NE(number, nullptr);
    QTest::mouseClick(number, Qt::LeftButton);
    number->selectAll();
    QTest::keyClicks(number, "30");
    ASSERT_EQ(number->text(), "30");
    Seen seen;
    readPacksWindow(seen);
    makeDocuments();
    EXPECT_THAT(texts(), ElementsAre(kArchiveQuestion));
    EXPECT_THAT(packFiles(), ElementsAre("00030.txt"));
    // "No" gives the number back: the one the user typed.
    EXPECT_EQ(counter(), 30);
    EXPECT_EQ(number->text(), "30");
}

TEST_F(PackWindowTest, TheArchivesCurrentPackIsWrittenAgainUnderItsNumberWithoutAQuestion) {
    addPack("ПУ-1", "2002", "00005");
    add(TableId::APU1, clean::pu1("Р", "АРХИВОВ", 1));
    add(TableId::OPU3, clean::pu3("И", "ПЕТРОВ", 1));
    action("MArxiv")->trigger();
    ASSERT_EQ(window->dataMode(), app::MainWindow::DataMode::Archive);

    std::vector<bool> offered, enabled;
    Seen seen;
    readPacksWindow(seen);
    makeDocuments([&](QWidget* dialog) {
        for (const char* name : {"CheckBoxPU1", "CheckBoxPU2", "CheckBoxPU3"}) {
            offered.push_back(part<QCheckBox>(dialog, name)->isChecked());
            enabled.push_back(part<QCheckBox>(dialog, name)->isEnabled());
        }
    });
    EXPECT_EQ(dialogResult, "Ошибок не обнаружено");
    EXPECT_THAT(offered, ElementsAre(true, false, false));
    EXPECT_THAT(enabled, ElementsAre(false, false, false));
    EXPECT_THAT(texts(), IsEmpty()) << "no archive question";
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt"));
    EXPECT_EQ(seen.files, QStringList({"ВСЕГО", "00005.txt"}));
    EXPECT_EQ(counter(), 17);
}

// In the archive, as in the working set, the documents the control pass
// finds erroneous are left out once the user agrees, and the window of
// packs counts what the file holds.
TEST_F(PackWindowTest, TheArchivesErroneousDocumentsAreLeftOutWhenTheUserAgrees) {
    addPack("ПУ-1", "2002", "00005");
    for (const char* surname : {"БОРИСОВ", "ВОЛКОВ"}) erroneousPu1(TableId::APU1, surname);
    add(TableId::APU1, clean::pu1("Р", "АРХИВОВ", 1));
    action("MArxiv")->trigger();
    ASSERT_EQ(window->dataMode(), app::MainWindow::DataMode::Archive);

    Seen seen;
    readPacksWindow(seen);
    makeDocumentsLeavingOutErrors();

    EXPECT_EQ(dialogResult, "Данные содержат ошибки!");
    ASSERT_THAT(packFiles(), ElementsAre("00005.txt"));
    std::ifstream in(dir / "EZUL" / "00005.txt", std::ios::binary);
    const std::string file = codec::toUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_THAT(file, ::testing::HasSubstr("АРХИВОВ"));
    EXPECT_THAT(file, ::testing::Not(::testing::HasSubstr("БОРИСОВ")));
    EXPECT_THAT(file, ::testing::Not(::testing::HasSubstr("ВОЛКОВ")));
    EXPECT_EQ(seen.counts["NPach"], "1");
    EXPECT_EQ(seen.counts["PU1S"], "1");
}

// A start that finds no record of the pack files (a data folder of an
// earlier version, or the record lost) reads the files the record would
// have known, and tells the user what it made of them.
TEST_F(PackWindowTest, AStartWithoutTheRecordOfPackFilesTellsWhatItMadeOfThem) {
    add(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    Seen seen;
    readPacksWindow(seen);
    makeDocuments();
    ASSERT_THAT(packFiles(), ElementsAre("00017.txt"));
    fs::copy_file(dir / "EZUL" / "00017.txt", dir / "EZUL" / "00030.txt");
    window.reset();
    fs::remove(dir / "OPER" / "TablePackFiles.cds");

    start();
    const auto told = std::find_if(shownAtStart.begin(), shownAtStart.end(), [](const Message& m) {
        return m.text.starts_with("Записи о файлах пачек папки EZUL не было");
    });
    ASSERT_NE(told, shownAtStart.end());
    EXPECT_EQ(told->caption, "Информация");
    EXPECT_THAT(told->text, ::testing::HasSubstr("Файлов пачек в папке: 2."));
    EXPECT_THAT(told->text, ::testing::HasSubstr("\n1: все документы в них есть в другом файле той же пачки: они удалены."));
    EXPECT_THAT(packFiles(), ElementsAre("00017.txt")) << "the copy's documents stand in the pack's own file";
}

}  // namespace
}  // namespace window_test
