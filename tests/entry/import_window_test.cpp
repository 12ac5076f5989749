// The import commands in the main window: the first run's offer and
// "Загрузка из DBF" with their folder dialog and progress, the folder asked
// again when it holds no data, files that could not be loaded named; and
// "Загрузка из текстового файла" with its file dialog, into the working set
// or the archive, its refusals shown.
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>

#include <fstream>

#include "import_dbf_files.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kNotFound = "База данных не обнаружена!";

class ImportWindowTest : public WindowFixture {
protected:
    std::vector<QString> dialogs;  // the titles of the file dialogs shown, in order

    // The next file dialog is answered with a path (typed as a user would),
    // or cancelled with an empty one.
    void choose(const fs::path& path) {
        cards_test::whenModal([this, path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            dialogs.push_back(dialog->windowTitle());
            if (path.empty()) return dialog->reject();
            dialog->setDirectory(QString::fromStdString(path.parent_path().string()));
            for (auto* view : dialog->findChildren<QAbstractItemView*>())
                if (view->selectionModel()) view->selectionModel()->clearSelection();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path.filename().string()));
            static_cast<QDialog*>(dialog)->accept();
            EXPECT_FALSE(dialog->isVisible()) << path;
        });
    }
    // The answers to several dialogs, one after the other.
    void chooseInTurn(std::vector<fs::path> paths) {
        if (paths.empty()) return;
        const fs::path first = paths.front();
        paths.erase(paths.begin());
        cards_test::whenModal([this, first, paths](QWidget*) {
            choose(first);
            chooseInTurn(paths);
        });
    }

    void earlierData(const fs::path& folder) {
        dbf_files::DbfFile(folder / "OPER" / "anketa.dbf", dbf_files::layout("anketa"))
            .add({{"CTIPF", "Р"}, {"CFZL", "СТАРОВ"}})
            .add({{"CTIPF", "И"}, {"CFZL", "ПРЕЖНЕВ"}})
            .write();
        dbf_files::DbfFile(folder / "OPER" / "obshsved.dbf", dbf_files::layout("obshsved"))
            .add({{"NKPL", "123456789"}})
            .write();
    }
    int documents(View v) { return view(v).count({}, dataset::Scope::AllRows); }
};

TEST_F(ImportWindowTest, YesToTheFirstRunQuestionLoadsTheEarlierVersionsData) {
    const fs::path old = dir / "old";
    fs::create_directories(old / "empty");
    earlierData(old);
    answers = {Answer::Yes};
    // A folder without the data first: it is asked for again.
    chooseInTurn({old / "empty", old});
    window = std::make_unique<app::MainWindow>(dir, dir, [this](QWidget*, const Message& m) { return answer(m); });
    EXPECT_TRUE(window->firstRun());
    cards_test::showActive(*window);
    QTRY_VERIFY(!window->firstRun());
    EXPECT_THAT(texts(), ElementsAre("Хотите загрузить данные из прошлой версии программы?", kNotFound));
    EXPECT_EQ(shown[1].caption, "Предупреждение");
    EXPECT_THAT(dialogs, ElementsAre("Укажите папку, содержащую Базу данных", "Укажите папку, содержащую Базу данных"));
    EXPECT_EQ(documents(View::PU1), 2);
    EXPECT_EQ(codec::toUtf8(table(TableId::OSV).text("NKPL")), "123456789");
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(window->data().internalOperation());
    clickPage(app::kPu1Page);
    EXPECT_EQ(grid(GridId::PU1)->model()->rowCount(), 2);
}

TEST_F(ImportWindowTest, TheMenusLoadTakesTheFolderAndNamesTheFilesItCouldNotLoad) {
    start();
    const fs::path old = dir / "menu";
    dbf_files::DbfFile(old / "ANKETA.DBF", dbf_files::layout("anketa")).add({{"CFZL", "НОВИКОВ"}}).write();
    std::ofstream(old / "staj.dbf") << "not a table";
    choose(old);
    action("N8")->trigger();
    EXPECT_THAT(dialogs, ElementsAre("Укажите папку, содержащую Базу данных"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].text, HasSubstr("Не загружены файлы:\r«" + (old / "staj.dbf").string() + "»"));
    EXPECT_EQ(shown[0].caption, "Ошибка");
    EXPECT_EQ(documents(View::PU1), 1);
    EXPECT_TRUE(window->isEnabled());

    // Cancelling the folder dialog does nothing.
    shown.clear();
    choose({});
    action("N8")->trigger();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(documents(View::PU1), 1);
}

TEST_F(ImportWindowTest, AFolderWhoseOnlyFileIsNoTableIsAskedForAgain) {
    start();
    const fs::path old = dir / "broken";
    fs::create_directories(old);
    std::ofstream(old / "anketa.dbf") << "not a table";
    chooseInTurn({old, {}});
    action("N8")->trigger();
    EXPECT_THAT(dialogs, ElementsAre("Укажите папку, содержащую Базу данных", "Укажите папку, содержащую Базу данных"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_THAT(shown[0].text, HasSubstr("Не загружены файлы:\r«" + (old / "anketa.dbf").string() + "»"));
    EXPECT_EQ(shown[1].text, kNotFound);
    EXPECT_EQ(shown[1].caption, "Предупреждение");
    EXPECT_EQ(documents(View::PU1), 0);
}

TEST_F(ImportWindowTest, TheTextImportLoadsThePackIntoTheWorkingSetOrTellsWhyNot) {
    start();
    const fs::path file = dir / "00007.txt";
    std::ofstream(file, std::ios::binary) << codec::fromUtf8(
        "ЗГЛВ=1.3=\r\n<ПАЧК=1=2=3=7= = =1=\r\nТИПД=ПУ-1=1= = = =>\r\n<ПУ-1=И=1=ЛЕБЕДЕВ=Л=Л=М=1=01/01/1970=>\r\n");
    choose(file);
    action("N11")->trigger();
    EXPECT_THAT(dialogs, ElementsAre("Выберите файл"));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(documents(View::PU1), 1);
    EXPECT_TRUE(table(TableId::APach).isEmpty());

    // In the archive the same file becomes pack 00007; a second time it is
    // refused.
    action("MArxiv")->trigger();
    choose(file);
    action("N11")->trigger();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(codec::toUtf8(table(TableId::APach).text("NOMPACH")), "00007");
    EXPECT_EQ(documents(View::PU1), 1);
    choose(file);
    action("N11")->trigger();
    EXPECT_THAT(texts(), ElementsAre("Пачка с таким номером уже есть в архиве!"));
    EXPECT_EQ(documents(View::PU1), 1);

    // Cancelling the file dialog does nothing.
    shown.clear();
    choose({});
    action("N11")->trigger();
    EXPECT_TRUE(shown.empty());
}

TEST_F(ImportWindowTest, APackLoadedIntoTheArchiveIsShownWithItsFormPageAndCaption) {
    start();
    action("MArxiv")->trigger();
    // A ПУ-3 whose filling date (field 18) gives the pack its year.
    const fs::path file = dir / "00030.txt";
    std::ofstream(file, std::ios::binary) << codec::fromUtf8(
        "ЗГЛВ=1.3=\r\n<ПАЧК=1=2=3=30= = =1=\r\nТИПД=ПУ-3=1= = = =>\r\n"
        "<ПУ-3=И=1=3010170A001PB7=СИДОРОВ=С=С=01= = = = = = = = = =15/12/2025=1234=2025=\r\nНЧСЛ=1=100= =1=>\r\n");
    choose(file);
    action("N11")->trigger();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ЗУЛ - Обработка архивных данных  2025г. № 00030 ПУ-3"));
    EXPECT_FALSE(window->pages()->isTabVisible(app::kPu1Page));
    EXPECT_FALSE(window->pages()->isTabVisible(app::kPu2Page));
    EXPECT_TRUE(window->pages()->isTabVisible(app::kPu3Page));
    clickPage(app::kPu3Page);
    EXPECT_EQ(grid(GridId::PU3)->model()->rowCount(), 1);
}

TEST_F(ImportWindowTest, WithAllDocumentsShownTheArchiveTakesNoPackAndTheMessageNamesTheFile) {
    start();
    addPack("ПУ-1", "2003", "00005");
    action("MArxiv")->trigger();
    auto* all = window->findChild<QCheckBox*>(QStringLiteral("CheckBoxAllArxiv"));
    ASSERT_NE(all, nullptr);
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(all->isChecked());
    const fs::path file = dir / "00007.txt";
    std::ofstream(file, std::ios::binary) << codec::fromUtf8(
        "ЗГЛВ=1.3=\r\n<ПАЧК=1=2=3=7= = =1=\r\nТИПД=ПУ-1=1= = = =>\r\n<ПУ-1=И=1=ЛЕБЕДЕВ=Л=Л=М=1=01/01/1970=>\r\n");
    choose(file);
    action("N11")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].text, HasSubstr("Файл «00007.txt» не загружен в архив: "));
    EXPECT_EQ(shown[0].caption, "Ошибка");
    EXPECT_EQ(table(TableId::APach).count({}, dataset::Scope::AllRows), 1);
    EXPECT_EQ(table(TableId::APU1).count({}, dataset::Scope::AllRows), 0);
}

// The user is still typing in a cell when the text import is chosen: what
// was typed is kept, as leaving the record would keep it.
TEST_F(ImportWindowTest, TheTextImportKeepsWhatIsBeingTypedInTheGrid) {
    start();
    add(View::PU1, {{"CTIPF", dataset::Value::text(codec::fromQString("Р"))}, {"CFZL", dataset::Value::text(codec::fromQString("ИВАНОВ"))}});
    clickPage(app::kPu1Page);
    app::DataGrid* g = grid(GridId::PU1);
    clickCell(g, "CFZL");
    QTest::keyClick(g, Qt::Key_F2);
    QTest::keyClick(keyTarget(g), Qt::Key_End);
    typeKeys(g, QStringLiteral("А"));
    QApplication::processEvents();
    const fs::path file = dir / "00007.txt";
    std::ofstream(file, std::ios::binary) << codec::fromUtf8(
        "ЗГЛВ=1.3=\r\n<ПАЧК=1=2=3=7= = =1=\r\nТИПД=ПУ-1=1= = = =>\r\n<ПУ-1=И=1=ЛЕБЕДЕВ=Л=Л=М=1=01/01/1970=>\r\n");
    choose(file);
    action("N11")->trigger();
    EXPECT_TRUE(shown.empty());
    std::vector<std::string> surnames;
    view(View::PU1).forEach({}, dataset::Scope::AllRows,
                            [&](const dataset::RowRef& r) { surnames.push_back(codec::toUtf8(r.text("CFZL"))); });
    std::sort(surnames.begin(), surnames.end());
    EXPECT_THAT(surnames, ElementsAre("ИВАНОВА", "ЛЕБЕДЕВ"));
}

}  // namespace
}  // namespace window_test
