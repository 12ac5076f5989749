// The settings file "Ambrel.ini": what loading does to the main window, the
// defaults of missing and bad values, saving beside the keys of others, the
// column widths of the grids, and the dialog "Параметры" by keys and clicks.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "cards_fixture.h"
#include "dataset_widgets/table_model.h"
#include "file_bytes.h"
#include "ini/ini_file.h"
#include "permissions_bind.h"
#include "settings/settings.h"

using namespace ambrel::settings;
using ambrel::dataset::TableModel;
using ambrel::tables::TableId;
using ambrel::tables::View;
using namespace cards_test;

namespace {

// The main window as the settings see it: what they ask of it, in order.
class RecordingHost : public SettingsHost {
public:
    std::vector<std::string> calls;
    int page = 0;
    bool archive = false;

    void setRecalculationVisible(bool visible) override { calls.push_back(visible ? "recalc shown" : "recalc hidden"); }
    void setRegisterClearingVisible(bool visible) override {
        calls.push_back(visible ? "clearing shown" : "clearing hidden");
    }
    void showDataMode(bool toArchive) override {
        archive = toArchive;
        calls.push_back(toArchive ? "archive" : "working");
    }
    void setActivePage(int p) override {
        page = p;
        calls.push_back("page " + std::to_string(p));
    }
    void selectNextPage() override { calls.push_back("next page"); }
    void setToolsFlat(bool flat) override { calls.push_back(flat ? "flat" : "raised"); }
    int activePage() const override { return page; }
    bool archiveShown() const override { return archive; }
};

class SettingsTest : public TablesFixture {
protected:
    RecordingHost host;
    QWidget window;
    std::unique_ptr<Settings> settings;

    void SetUp() override {
        TablesFixture::SetUp();
        settings = std::make_unique<Settings>(path(), host, &window);
    }
    void TearDown() override {
        settings.reset();
        TablesFixture::TearDown();
    }

    QString path() const { return settingsFilePath(dir); }

    // The file as it is on disk: Windows-1251, lines in CR LF.
    void writeFile(std::string_view utf8) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string bytes = codec::fromUtf8(utf8);
        f.write(bytes.data(), qint64(bytes.size()));
    }
    std::string fileText() const {
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = f.readAll();
        return codec::toUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }
    std::optional<QString> stored(const char* section, const char* key) const {
        return ini::IniFile(path()).value(QString::fromUtf8(section), QString::fromUtf8(key));
    }
};

using Calls = std::vector<std::string>;

TEST_F(SettingsTest, WithoutAFileTheWorkingDataShowOnTheFirstPageWithEveryOptionOff) {
    settings->dialog().setOptions({true, true, true, true});
    EXPECT_EQ(settings->load(Load::All), QString());
    EXPECT_EQ(host.calls, (Calls{"recalc shown", "clearing hidden", "working", "page 0", "raised"}));
    EXPECT_EQ(settings->options(), Options{});
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SettingsTest, TheStartPageFollowsTheDataShown) {
    struct Case {
        const char* dataBase;
        const char* page;
        Calls calls;
    };
    const Case cases[] = {
        {"2", "4", {"archive", "page 1", "next page"}},  // a later page is reached from the packs' page
        {"2", "2", {"archive", "page 1", "next page"}},
        {"2", "1", {"archive", "page 1"}},
        {"2", "0", {"archive", "page 0"}},
        {"1", "3", {"working", "page 3"}},
        {"1", "1", {"working", "page 0"}},  // the packs' page is hidden with the working data
        {"1", "5", {"working", "page 0"}},
        {"1", "-1", {"working", "page 0"}},
        {"3", "4", {"working", "page 4"}},
    };
    for (const Case& c : cases) {
        writeFile(std::string("[MAIN]\r\nnDataBase=") + c.dataBase + "\r\nnPage=" + c.page + "\r\n");
        host.calls.clear();
        EXPECT_EQ(settings->load(Load::All), QString());
        const Calls mode(host.calls.begin() + 2, host.calls.end() - 1);
        EXPECT_EQ(mode, c.calls) << c.dataBase << " " << c.page;
    }
}

TEST_F(SettingsTest, ValuesThatAreNoNumberReadAsTheirDefaults) {
    struct Case {
        const char* text;
        MainSection expected;
    };
    const auto main = [](auto change) {
        MainSection m;
        change(m);
        return m;
    };
    const Case cases[] = {
        {"nPage=abc\r\nnDataBase=два\r\nEditMode=да\r\nnButtonCalc=\r\nnClearZL=x", MainSection{}},
        {"nPage=3.5\r\nTabEnter=1,0\r\nButFlat= ", MainSection{}},
        {"nPage= 3 \r\nnDataBase=2\r\nEditMode=1\r\nTabEnter=2\r\nButFlat=-1\r\nNotShowErrGrid=0",
         main([](MainSection& m) {
             m.page = 3;
             m.archive = true;
             m.options = {true, true, true, false};
         })},
        {"nButtonCalc=0\r\nnClearZL=1", main([](MainSection& m) {
             m.recalculationShown = false;
             m.registerClearingShown = true;
         })},
        {"nButtonCalc=2\r\nnClearZL=2", MainSection{}},
        {"editmode=1\r\nNPAGE=2", main([](MainSection& m) {
             m.options.editMode = true;
             m.page = 2;
         })},
    };
    for (const Case& c : cases) {
        writeFile(std::string("[MAIN]\r\n") + c.text + "\r\n");
        const MainSection read = readMain(ini::IniFile(path()));
        EXPECT_EQ(read.page, c.expected.page) << c.text;
        EXPECT_EQ(read.archive, c.expected.archive) << c.text;
        EXPECT_EQ(read.options, c.expected.options) << c.text;
        EXPECT_EQ(read.recalculationShown, c.expected.recalculationShown) << c.text;
        EXPECT_EQ(read.registerClearingShown, c.expected.registerClearingShown) << c.text;
    }
}

TEST_F(SettingsTest, LoadingEverythingAppliesTheHandSetKeysAndTheOptions) {
    writeFile("[MAIN]\r\nnButtonCalc=0\r\nnClearZL=1\r\nEditMode=1\r\nButFlat=1\r\nNotShowErrGrid=1\r\n");
    QTableView grid;
    settings->setGrid(View::PU3, &grid, [](int) { return 100; });
    EXPECT_EQ(settings->load(Load::All), QString());
    EXPECT_EQ(host.calls, (Calls{"recalc hidden", "clearing shown", "working", "page 0", "flat"}));
    EXPECT_EQ(settings->options(), (Options{true, false, true, true}));
    EXPECT_TRUE(settings->dialog().editModeBox()->isChecked());
    EXPECT_TRUE(grid.editTriggers().testFlag(QAbstractItemView::CurrentChanged));
}

TEST_F(SettingsTest, LoadingTheWidthsAloneLeavesTheWindowAlone) {
    writeFile("[MAIN]\r\nnDataBase=2\r\nEditMode=1\r\n");
    EXPECT_EQ(settings->load(Load::ColumnWidths), QString());
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(settings->options(), Options{});
}

TEST_F(SettingsTest, SavingWritesTheProgramsKeysAndKeepsEveryOtherLine) {
    writeFile("; заметка\r\n[MAIN]\r\nnButtonCalc=0\r\nСвой=Значение\r\nnPage=0\r\n[Другое]\r\nКлюч=1\r\n");
    host.page = 3;
    host.archive = true;
    settings->dialog().setOptions({true, false, true, false});
    ASSERT_EQ(settings->save(), QString());
    EXPECT_EQ(fileText(),
              "; заметка\r\n[MAIN]\r\nnButtonCalc=0\r\nСвой=Значение\r\nnPage=3\r\nnDataBase=2\r\nEditMode=1\r\n"
              "TabEnter=0\r\nButFlat=1\r\nNotShowErrGrid=0\r\n[Другое]\r\nКлюч=1\r\n");

    // And back: the same state after a restart.
    RecordingHost restarted;
    Settings again(path(), restarted, &window);
    EXPECT_EQ(again.load(Load::All), QString());
    EXPECT_EQ(restarted.calls, (Calls{"recalc hidden", "clearing hidden", "archive", "page 1", "next page", "flat"}));
    EXPECT_EQ(again.options(), (Options{true, false, true, false}));
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenSaysWhyNamingTheFile) {
    const QString file = QString::fromStdString((dir / "missing" / kFileName).string());
    settings = std::make_unique<Settings>(file, host, &window);
    EXPECT_EQ(settings->save(), QStringLiteral("Невозможно записать параметры в файл\r%1\rПапка «%2» не найдена.")
                                    .arg(file, QString::fromStdString((dir / "missing").string())));
}

// Writing from the defaults would lose the keys the user set by hand: the
// file is left alone, and the user hears of it once, whatever the reads and
// writes that follow.
TEST_F(SettingsTest, AFileThatCannotBeReadIsToldOnceAndLeftAsItIs) {
    writeFile("[MAIN]\r\nnButtonCalc=0\r\nnClearZL=1\r\n");
    const QByteArray before = test_support::readBytes(path());
    QFile::setPermissions(path(), QFile::WriteOwner);
    {
        const test_support::PermissionsBind bound;
        EXPECT_EQ(settings->load(Load::All), QStringLiteral("Параметры программы взяты по умолчанию.\r%1\r"
                                                            "Файл не удаётся прочитать. Нет прав доступа.\r"
                                                            "Файл не будет перезаписан, чтобы его содержимое не пропало.")
                                                 .arg(path()));
        EXPECT_EQ(host.calls, (Calls{"recalc shown", "clearing hidden", "working", "page 0", "raised"}));
        EXPECT_EQ(settings->load(Load::ColumnWidths), QString());
        EXPECT_EQ(settings->save(), QString());
        EXPECT_EQ(settings->load(Load::All), QString());
    }
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(test_support::readBytes(path()), before);
}

// A file that could be read at the start and no longer can at closing.
TEST_F(SettingsTest, AFileFirstFoundUnreadableBySavingIsToldThereOnce) {
    writeFile("[MAIN]\r\nnButtonCalc=0\r\n");
    const QByteArray before = test_support::readBytes(path());
    EXPECT_EQ(settings->load(Load::All), QString());
    QFile::setPermissions(path(), QFile::WriteOwner);
    {
        const test_support::PermissionsBind bound;
        EXPECT_EQ(settings->save(), QStringLiteral("Невозможно записать параметры в файл\r%1\r"
                                                   "Файл не удаётся прочитать. Нет прав доступа. "
                                                   "Чтобы его содержимое не пропало, он не перезаписан.")
                                        .arg(path()));
        EXPECT_EQ(settings->save(), QString());
        EXPECT_EQ(settings->load(Load::ColumnWidths), QString());
    }
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(test_support::readBytes(path()), before);
}

// The column widths of grids over the program's tables, whose columns are
// 60 pixels wide and 5 more for each column further right by default.
class ColumnWidthTest : public SettingsTest {
protected:
    QTableView pu1, pu2;
    std::unique_ptr<TableModel> pu1Model, pu2Model;

    static int defaultWidth(int modelColumn) { return 60 + 5 * modelColumn; }
    static void showDefaultWidths(QTableView& grid) {
        for (int c = 0; c < grid.model()->columnCount(); ++c) grid.setColumnWidth(c, defaultWidth(c));
    }

    void SetUp() override {
        SettingsTest::SetUp();
        pu1Model = std::make_unique<TableModel>(module->view(View::PU1));
        pu2Model = std::make_unique<TableModel>(module->view(View::PU2));
        pu1.setModel(pu1Model.get());
        pu2.setModel(pu2Model.get());
        showDefaultWidths(pu1);
        showDefaultWidths(pu2);
        settings->setGrid(View::PU1, &pu1, defaultWidth);
        settings->setGrid(View::PU2, &pu2, defaultWidth);
    }
    void TearDown() override {
        pu1.setModel(nullptr);
        pu2.setModel(nullptr);
        pu1Model.reset();
        pu2Model.reset();
        SettingsTest::TearDown();
    }
    int column(const TableModel& model, const char* name) {
        return model.modelColumn(model.table().columnIndex(name));
    }
    int width(QTableView& grid, const TableModel& model, const char* name) {
        return grid.columnWidth(column(model, name));
    }
    int defaultWidthOf(const TableModel& model, const char* name) { return defaultWidth(column(model, name)); }
};

TEST_F(ColumnWidthTest, AStoredWidthNarrowsAColumnButNeverWidensIt) {
    const int surname = defaultWidthOf(*pu1Model, "CFZL");
    const int name = defaultWidthOf(*pu1Model, "CIZL");
    const int patronymic = defaultWidthOf(*pu1Model, "COZL");
    pu1.setColumnWidth(column(*pu1Model, "COZL"), 31);
    pu2.setColumnWidth(column(*pu2Model, "CTIPF"), 77);
    writeFile("[GRID_PU1]\r\nCFZL=" + std::to_string(surname + 100) + "\r\nCIZL=" + std::to_string(name - 20) +
              "\r\nCOZL=широко\r\nCPZL=-5\r\n");
    EXPECT_EQ(settings->load(Load::ColumnWidths), QString());
    EXPECT_EQ(width(pu1, *pu1Model, "CFZL"), surname);
    EXPECT_EQ(width(pu1, *pu1Model, "CIZL"), name - 20);
    EXPECT_EQ(width(pu1, *pu1Model, "COZL"), patronymic);  // no number: the default
    EXPECT_EQ(width(pu1, *pu1Model, "CPZL"), pu1.horizontalHeader()->minimumSectionSize());
    EXPECT_EQ(width(pu1, *pu1Model, "CTIPF"), defaultWidthOf(*pu1Model, "CTIPF"));  // key missing
    EXPECT_EQ(width(pu2, *pu2Model, "CTIPF"), 77);  // no section: the grid stays as it is
}

TEST_F(ColumnWidthTest, WidthsAreSavedByFieldNameAndSurviveARestart) {
    const int narrower = defaultWidthOf(*pu1Model, "CFZL") - 20;
    pu1.setColumnWidth(column(*pu1Model, "CFZL"), narrower);
    ASSERT_EQ(settings->save(), QString());
    EXPECT_EQ(stored("GRID_PU1", "CFZL"), QString::number(narrower));
    EXPECT_EQ(stored("GRID_PU1", "DSSSRZL"), QString::number(width(pu1, *pu1Model, "DSSSRZL")));
    EXPECT_FALSE(stored("GRID_PU1", "IPU"));  // hidden in the grid
    EXPECT_EQ(stored("GRID_PU2", "GOD"), QString::number(width(pu2, *pu2Model, "GOD")));

    QTableView restarted;
    TableModel model(module->view(View::PU1));
    restarted.setModel(&model);
    showDefaultWidths(restarted);
    RecordingHost otherHost;
    Settings again(path(), otherHost, &window);
    again.setGrid(View::PU1, &restarted, defaultWidth);
    EXPECT_EQ(again.load(Load::ColumnWidths), QString());
    EXPECT_EQ(width(restarted, model, "CFZL"), narrower);
    EXPECT_EQ(width(restarted, model, "CIZL"), defaultWidthOf(model, "CIZL"));
    restarted.setModel(nullptr);
}

TEST_F(ColumnWidthTest, AGridWhoseTableIsClosedKeepsItsStoredWidths) {
    writeFile("[GRID_PU2]\r\nCTIPF=33\r\n");
    table(TableId::OPU2).close();
    ASSERT_EQ(settings->save(), QString());
    EXPECT_EQ(stored("GRID_PU2", "CTIPF"), QStringLiteral("33"));
    EXPECT_FALSE(stored("GRID_PU2", "GOD"));
    EXPECT_TRUE(stored("GRID_PU1", "CFZL"));
}

// The dialog "Параметры" as the user works it.
class OptionsDialogTest : public SettingsTest {
protected:
    QTableView grid;

    void SetUp() override {
        SettingsTest::SetUp();
        settings->setGrid(View::PU1, &grid, [](int) { return 100; });
        showActive(window);
    }

    // Runs "Настройки..." and acts inside the dialog while it is up.
    void editOptions(std::function<void(OptionsDialog&)> act) {
        bool shown = false;
        whenModal([&](QWidget* modal) {
            shown = true;
            act(*static_cast<OptionsDialog*>(modal));
        });
        settings->editOptions();
        ASSERT_TRUE(shown);
    }
};

TEST_F(OptionsDialogTest, OkKeepsTheChangedBoxesAndAppliesThem) {
    editOptions([](OptionsDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Параметры"));
        QTest::mouseClick(d.editModeBox(), Qt::LeftButton);
        QTest::mouseClick(d.flatButtonsBox(), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton*>("ButtonOk"), Qt::LeftButton);
    });
    EXPECT_EQ(settings->options(), (Options{true, false, true, false}));
    EXPECT_EQ(host.calls, Calls{"flat"});
    EXPECT_TRUE(grid.editTriggers().testFlag(QAbstractItemView::CurrentChanged));
    EXPECT_FALSE(QFile::exists(path()));  // written at the next save only
}

TEST_F(OptionsDialogTest, EnterChoosesOkFromTheKeyboard) {
    editOptions([](OptionsDialog& d) {
        d.enterMovesBox()->setFocus();
        QTest::keyClick(d.enterMovesBox(), Qt::Key_Space);
        QTest::keyClick(d.enterMovesBox(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(settings->options(), (Options{false, true, true, false}));
}

TEST_F(OptionsDialogTest, CancellingPutsBackWhatTheBoxesHeld) {
    settings->dialog().setOptions({true, false, false, true});
    applyEditMode(grid, true);
    const auto cancelBy = [this](std::function<void(OptionsDialog&)> close) {
        host.calls.clear();
        editOptions([&](OptionsDialog& d) {
            for (QCheckBox* box : {d.editModeBox(), d.enterMovesBox(), d.flatButtonsBox(), d.hideGridErrorsBox()})
                QTest::mouseClick(box, Qt::LeftButton);
            EXPECT_EQ(d.options(), (Options{false, true, true, false}));
            close(d);
        });
        EXPECT_EQ(settings->options(), (Options{true, false, false, true}));
        EXPECT_EQ(host.calls, Calls{"raised"});
        EXPECT_TRUE(grid.editTriggers().testFlag(QAbstractItemView::CurrentChanged));
    };
    cancelBy([](OptionsDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("ButtonCancel"), Qt::LeftButton); });
    cancelBy([](OptionsDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    cancelBy([](OptionsDialog& d) { d.close(); });  // the close box
}

TEST(SettingsHelpers, FlatButtonsAndEditModeChangeNothingElse) {
    QToolBar bar;
    bar.addAction(QStringLiteral("Проверить"));
    drawFlat(bar, false);
    for (QToolButton* b : bar.findChildren<QToolButton*>()) EXPECT_FALSE(b->autoRaise());
    drawFlat(bar, true);
    for (QToolButton* b : bar.findChildren<QToolButton*>()) EXPECT_TRUE(b->autoRaise());

    QTableView grid;
    grid.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    applyEditMode(grid, true);
    EXPECT_EQ(grid.editTriggers(),
              QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed | QAbstractItemView::CurrentChanged);
    applyEditMode(grid, false);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
}

}  // namespace
