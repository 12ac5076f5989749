// The menu "Справочник ЗЛ" as a user works it: "Загрузить" with its file
// dialog and the refused rows listed in the error panel, "Очистить" where
// the settings offer it, and "Переформировать".
#include <gmock/gmock.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QTableWidget>

#include <fstream>

#include "app/error_panel.h"
#include "dataset/table_file.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RegisterWindowTest : public WindowFixture {
protected:
    dataset::Table& persons() { return table(TableId::ZMAN); }

    void person(const char* number, const char* surname) {
        ASSERT_OK(persons().append());
        ASSERT_OK(persons().setValue("CNZL", dataset::Value::text(number)));
        ASSERT_OK(persons().setValue("CFZL", dataset::Value::text(codec::fromQString(surname))));
        ASSERT_OK(persons().post());
    }
    int allPersons() { return persons().count({}, dataset::Scope::AllRows); }

    // Another installation's register: numbers and surnames.
    fs::path otherRegister(const std::vector<std::pair<const char*, const char*>>& rows) {
        std::vector<dataset::FileColumn> columns;
        for (const auto& c : tables::schemaOf(TableId::ZMAN).columns) columns.push_back({c.name, c.type, c.width});
        const fs::path file = dir / "other" / "TableZMAN.cds";
        fs::create_directories(file.parent_path());
        std::size_t next = 0;
        EXPECT_OK(dataset::TableFile::create(file, "TableZMAN", columns,
                                             [&](std::int64_t& key, std::vector<dataset::Value>& values) {
                                                 if (next == rows.size()) return false;
                                                 values.assign(columns.size(), dataset::Value());
                                                 values[0] = dataset::Value::text(rows[next].first);
                                                 values[1] = dataset::Value::text(codec::fromQString(rows[next].second));
                                                 key = std::int64_t(++next);
                                                 return true;
                                             }));
        return file;
    }

    // The next file dialog is answered with a path, typed as a user would.
    void choose(const fs::path& path) {
        cards_test::whenModal([this, path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            dialogTitle = dialog->windowTitle();
            dialogFilters = dialog->nameFilters();
            dialog->setDirectory(QString::fromStdString(path.parent_path().string()));
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path.filename().string()));
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    QString dialogTitle;
    QStringList dialogFilters;
};

TEST_F(RegisterWindowTest, LoadingListsTheRefusedRowsInTheErrorPanel) {
    start();
    person("3010170A001PB7", "ЗДЕШНИЙ");
    const fs::path file = otherRegister({{"3020270A002PB4", "ПЕРВЫЙ"}, {"3020270A002PB4", "ДУБЛЬ"}, {"3030370A003PB1", "ВТОРОЙ"}});
    clickPage(app::kPu1Page);
    choose(file);
    action("N15")->trigger();

    EXPECT_EQ(dialogTitle, QStringLiteral("Выберите файл"));
    EXPECT_THAT(dialogFilters, ElementsAre(QStringLiteral("TableZMAN.cds (TableZMAN.cds)")));
    EXPECT_EQ(allPersons(), 3);
    const app::ErrorPanel& panel = window->errorPanel();
    ASSERT_TRUE(panel.panel().isVisible());
    ASSERT_EQ(panel.list().rowCount(), 1);
    EXPECT_EQ(panel.list().item(0, 0)->text().toStdString(),
              "В справочнике уже есть ЗЛ со страховым номером 3020270A002PB4 ! Запись не загружена.");
    // Such a line leads nowhere.
    QTest::mouseClick(panel.list().viewport(), Qt::LeftButton, {}, panel.list().visualItemRect(panel.list().item(0, 0)).center());
    EXPECT_EQ(window->pages()->currentIndex(), app::kPu1Page);
    EXPECT_THAT(texts(), IsEmpty());
}

TEST_F(RegisterWindowTest, AFileThatIsNoRegisterIsReportedAndChangesNothing) {
    start();
    person("3010170A001PB7", "ЗДЕШНИЙ");
    const fs::path file = dir / "other" / "TableZMAN.cds";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "not a table";
    choose(file);
    action("N15")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Ошибка");
    EXPECT_THAT(shown[0].text, ::testing::HasSubstr("не загружен"));
    EXPECT_EQ(allPersons(), 1);
    EXPECT_FALSE(window->errorPanel().panel().isVisible());
}

// The error list is emptied only once the file has been read: one that
// cannot be leaves the lines of the load before in the panel.
TEST_F(RegisterWindowTest, AFileThatCannotBeLoadedLeavesTheErrorPanelAsItWas) {
    start();
    person("3010170A001PB7", "ЗДЕШНИЙ");
    choose(otherRegister({{"3010170A001PB7", "ТАМОШНИЙ"}}));
    action("N15")->trigger();
    const app::ErrorPanel& panel = window->errorPanel();
    ASSERT_TRUE(panel.panel().isVisible());
    ASSERT_EQ(panel.list().rowCount(), 1);

    const fs::path broken = dir / "broken" / "TableZMAN.cds";
    fs::create_directories(broken.parent_path());
    std::ofstream(broken) << "not a table";
    choose(broken);
    action("N15")->trigger();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(panel.panel().isVisible());
    ASSERT_EQ(panel.list().rowCount(), 1);
    EXPECT_EQ(panel.list().item(0, 0)->text().toStdString(),
              "В справочнике уже есть ЗЛ со страховым номером 3010170A001PB7 ! Запись не загружена.");
}

TEST_F(RegisterWindowTest, ClearingIsOfferedOnlyWhenTheSettingsAllowItAndAsksFirst) {
    start();
    EXPECT_FALSE(action("MClearZL")->isVisible());
    window.reset();

    std::ofstream(dir / "Ambrel.ini") << "[MAIN]\r\nnClearZL=1\r\n";
    start();
    ASSERT_TRUE(action("MClearZL")->isVisible());
    person("3010170A001PB7", "ПЕРВЫЙ");
    ASSERT_OK(persons().append());
    ASSERT_OK(persons().setValue("CFZL", dataset::Value::text(codec::fromQString("БЕЗНОМЕРНЫЙ"))));
    ASSERT_OK(persons().post());

    answers = {Answer::No};
    action("MClearZL")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Вы действительно хотите очистить справочник ЗЛ?");
    EXPECT_EQ(shown[0].caption, "Вопрос");
    EXPECT_EQ(allPersons(), 2);

    answers = {Answer::Yes};
    action("MClearZL")->trigger();
    EXPECT_EQ(allPersons(), 0);
}

TEST_F(RegisterWindowTest, RebuildingFillsTheRegisterFromTheArchive) {
    start();
    addPack("ПУ-1");
    {
        const auto internal = window->data().internalOperationScope();
        dataset::Table& questionnaires = table(TableId::APU1);
        ASSERT_OK(questionnaires.append());
        ASSERT_OK(questionnaires.setValue("CTIPF", dataset::Value::text(codec::fromQString("Р"))));
        ASSERT_OK(questionnaires.setValue("CFZL", dataset::Value::text(codec::fromQString("АРХИВНЫЙ"))));
        ASSERT_OK(questionnaires.setValue("CPASLNOM", dataset::Value::text("3010170A001PB7")));
        ASSERT_OK(questionnaires.post());
    }
    action("N14")->trigger();
    EXPECT_THAT(texts(), IsEmpty());
    ASSERT_EQ(allPersons(), 1);
    EXPECT_EQ(persons().text("CNZL"), "3010170A001PB7");
}

}  // namespace
}  // namespace window_test
