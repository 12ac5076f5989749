// The main window's settings: what a start reads from "Ambrel.ini", what a
// close writes there, the options dialog, and what the options do.
#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "permissions_bind.h"
#include "settings/options_dialog.h"
#include "window_fixture.h"

namespace window_test {
namespace {

class WindowSettingsTest : public WindowFixture {
protected:
    int widthOf(GridId id, const char* column) const {
        app::DataGrid* g = grid(id);
        return g->columnWidth(g->tableModel()->modelColumn(g->table()->columnIndex(column)));
    }
    int defaultWidthOf(GridId id, const char* column) const {
        app::DataGrid* g = grid(id);
        return g->defaultColumnWidth(g->tableModel()->modelColumn(g->table()->columnIndex(column)));
    }
    void resizeColumn(GridId id, const char* column, int width) {
        app::DataGrid* g = grid(id);
        g->horizontalHeader()->resizeSection(g->tableModel()->modelColumn(g->table()->columnIndex(column)), width);
    }
    void writeSettings(const std::string& text) { std::ofstream(dir / "Ambrel.ini") << text; }
    QString settingsPath() const { return QString::fromStdString((dir / "Ambrel.ini").string()); }
    QByteArray settingsBytes() const { return test_support::readBytes(settingsPath()); }
    // The messages that speak of the settings file (a fresh folder also
    // brings the first run's question).
    std::vector<Message> ofSettings(const std::vector<Message>& messages) const {
        std::vector<Message> out;
        for (const Message& m : messages)
            if (m.text.find((dir / "Ambrel.ini").string()) != std::string::npos) out.push_back(m);
        return out;
    }
    std::vector<std::string> textsOfSettings() const {
        std::vector<std::string> out;
        for (const Message& m : ofSettings(shown)) out.push_back(m.text);
        return out;
    }
    std::string settingsText() const {
        std::ifstream in(dir / "Ambrel.ini");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // "Настройки...", the box ticked and the dialog closed with OK.
    void tickOption(QCheckBox* (settings::OptionsDialog::*box)() const) {
        cards_test::whenModal([box](QWidget* modal) {
            auto* dialog = static_cast<settings::OptionsDialog*>(modal);
            QTest::mouseClick((dialog->*box)(), Qt::LeftButton);
            dialog->accept();
        });
        action("N7")->trigger();
        cards_test::showActive(*window);  // the window is active again once the dialog is gone
    }
};

TEST_F(WindowSettingsTest, WithoutAFileTheWorkingDataShowOnTheFirstPageWithTheRecalculationButton) {
    start();
    EXPECT_EQ(window->dataMode(), app::MainWindow::DataMode::WorkingSet);
    EXPECT_EQ(window->pages()->currentIndex(), app::kPayerPage);
    EXPECT_EQ(window->settings().options(), settings::Options{});
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("ButtonCalc"))->isHidden());
    EXPECT_FALSE(action("MClearZL")->isVisible());
}

TEST_F(WindowSettingsTest, TheDataModePageOptionsAndNarrowerColumnsSurviveARestart) {
    start();
    addPack("ПУ-1");  // so that the archive shows the questionnaires' page
    action("MArxiv")->trigger();
    clickPage(app::kPu1Page);
    const int narrower = defaultWidthOf(GridId::PU1, "CFZL") - 40;
    resizeColumn(GridId::PU1, "CFZL", narrower);
    resizeColumn(GridId::PU1, "CIZL", defaultWidthOf(GridId::PU1, "CIZL") + 80);  // wider than its default
    tickOption(&settings::OptionsDialog::enterMovesBox);
    ASSERT_TRUE(window->settings().options().enterMoves);
    ASSERT_TRUE(window->close());
    EXPECT_THAT(settingsText(), ::testing::HasSubstr("nDataBase=2"));

    start();
    EXPECT_EQ(window->dataMode(), app::MainWindow::DataMode::Archive);
    EXPECT_EQ(window->windowTitle(), "ЗУЛ - Обработка архивных данных  2003г. № 00001 ПУ-1");
    EXPECT_EQ(window->pages()->currentIndex(), app::kPu1Page);  // the first page after the packs'
    EXPECT_EQ(widthOf(GridId::PU1, "CFZL"), narrower);
    EXPECT_EQ(widthOf(GridId::PU1, "CIZL"), defaultWidthOf(GridId::PU1, "CIZL"));
    EXPECT_TRUE(window->settings().options().enterMoves);

    // The widths are kept per grid, for the working data too.
    action("MOper")->trigger();
    EXPECT_EQ(widthOf(GridId::PU1, "CFZL"), narrower);
}

TEST_F(WindowSettingsTest, HandSetKeysHideTheRecalculationAndShowTheRegisterClearing) {
    writeSettings("[MAIN]\r\nnButtonCalc=0\r\nnClearZL=1\r\nnPage=x\r\n");
    start();
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("ButtonCalc"))->isHidden());
    EXPECT_TRUE(action("MClearZL")->isVisible());
    EXPECT_EQ(window->pages()->currentIndex(), app::kPayerPage);
    ASSERT_TRUE(window->close());
    EXPECT_THAT(settingsText(), ::testing::HasSubstr("nButtonCalc=0"));  // kept, never written
}

TEST_F(WindowSettingsTest, SwitchingTheNoPersonalNumberModeWritesTheSettingsFirst) {
    start();
    clickPage(app::kPu3Page);
    action("MNotLN")->trigger();
    EXPECT_THAT(settingsText(), ::testing::HasSubstr("nPage=4"));
    EXPECT_EQ(window->pages()->currentIndex(), app::kPu3Page);  // read back when the tables reopened
}

// The keys set by hand are kept whatever the program does: the user hears
// of the file once, the defaults serve, and nothing is written over it.
TEST_F(WindowSettingsTest, AFileThatCannotBeReadIsToldOnceAndNeverWrittenOver) {
    writeSettings("[MAIN]\r\nnButtonCalc=0\r\nnClearZL=1\r\nnPage=3\r\n");
    const QByteArray before = settingsBytes();
    fs::permissions(dir / "Ambrel.ini", fs::perms::owner_write);
    {
        const test_support::PermissionsBind bound;
        start();
        const std::vector<Message> told = ofSettings(shownAtStart);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].text, "Параметры программы взяты по умолчанию.\r" + (dir / "Ambrel.ini").string() +
                                    "\rФайл не удаётся прочитать. Нет прав доступа."
                                    "\rФайл не будет перезаписан, чтобы его содержимое не пропало.");
        EXPECT_EQ(told[0].caption, "Предупреждение");
        EXPECT_EQ(window->pages()->currentIndex(), app::kPayerPage);
        EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("ButtonCalc"))->isHidden());

        // The switches read and write it again, and say nothing more of it.
        addPack("ПУ-1");
        action("MArxiv")->trigger();
        action("MOper")->trigger();
        action("MNotLN")->trigger();
        action("MNotLN")->trigger();
        ASSERT_TRUE(window->close());
        EXPECT_THAT(textsOfSettings(), ::testing::IsEmpty());
    }
    fs::permissions(dir / "Ambrel.ini", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(settingsBytes(), before);
}

// A full disk at closing: the old file stays whole, the user learns why the
// settings were not kept, and the window closes all the same.
TEST_F(WindowSettingsTest, SettingsThatCannotBeWrittenAtCloseAreToldWithTheReason) {
    writeSettings("[MAIN]\r\nnPage=0\r\n");
    const QByteArray before = settingsBytes();
    start();
    clickPage(app::kPu3Page);
    {
        const test_support::FileSizeLimit full(rlim_t(before.size()));
        EXPECT_TRUE(window->close());
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settingsBytes(), before);
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(texts());  // nothing else failed
    EXPECT_EQ(shown[0].text, "Невозможно записать параметры в файл\r" + (dir / "Ambrel.ini").string() +
                                 "\rПревышен наибольший допустимый размер файла.");
    EXPECT_EQ(shown[0].caption, "Ошибка");
}

// Both saves, before the no-personal-number switch and at closing, say so.
TEST_F(WindowSettingsTest, ASettingsFileOnlyForReadingIsToldAtEverySave) {
    writeSettings("[MAIN]\r\nnPage=0\r\n");
    const QByteArray before = settingsBytes();
    fs::permissions(dir / "Ambrel.ini", fs::perms::owner_read);
    const std::string told = "Невозможно записать параметры в файл\r" + (dir / "Ambrel.ini").string() +
                             "\rФайл доступен только для чтения.";
    {
        const test_support::PermissionsBind bound;
        start();
        EXPECT_THAT(ofSettings(shownAtStart), ::testing::IsEmpty());
        action("MNotLN")->trigger();
        EXPECT_TRUE(window->noPersonalNumbers());
        EXPECT_THAT(textsOfSettings(), ::testing::ElementsAre(told));
        ASSERT_TRUE(window->close());
        EXPECT_THAT(textsOfSettings(), ::testing::ElementsAre(told, told));
    }
    fs::permissions(dir / "Ambrel.ini", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(settingsBytes(), before);
}

TEST_F(WindowSettingsTest, WithEnterMovingOnEnterGoesToTheNextColumnAndTheNextPayerField) {
    start();
    clickPage(app::kPu1Page);
    app::DataGrid* g = grid(GridId::PU1);
    ASSERT_OK(view(View::PU1).append());
    ASSERT_OK(view(View::PU1).post());
    clickCell(g, "CFZL");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->selectedColumn(), table(TableId::OPU1).columnIndex("CFZL"));  // the option is off

    tickOption(&settings::OptionsDialog::enterMovesBox);
    clickCell(g, "CFZL");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->selectedColumn(), table(TableId::OPU1).columnIndex("CIZL"));
    typeKeys(g, "иван");
    QTest::keyClick(keyTarget(g), Qt::Key_Return);  // hands the name over and moves on
    QApplication::processEvents();
    EXPECT_EQ(text(view(View::PU1), "CIZL"), "ИВАН");
    EXPECT_EQ(g->selectedColumn(), table(TableId::OPU1).columnIndex("COZL"));
    press(app::RecordNavigator::Post);

    clickPage(app::kPayerPage);
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("ONaim"));
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_TRUE(name->hasFocus());
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(name->hasFocus());
    EXPECT_TRUE(QApplication::focusWidget()->property("enterMoves").toBool());
}

}  // namespace
}  // namespace window_test
