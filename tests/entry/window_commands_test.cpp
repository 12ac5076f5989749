// The main window's own commands: starting the checking program, help,
// the about box and exit.
#include <gmock/gmock.h>

#include <QDialog>
#include <QTextBrowser>
#include <QToolBar>

#include <fstream>

#include "app/help_window.h"
#include "app/program_start.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using ::testing::ElementsAre;

const std::string kNoChecker = "Не удается запустить VESKOR.EXE. Убедитесь в его наличии!";

class WindowCommandsTest : public WindowFixture {
protected:
    // A stand-in for the checking program: it writes down its arguments and
    // the folder it was started in beside itself.
    static void standInChecker(const fs::path& folder) {
        fs::create_directories(folder);
        const fs::path program = folder / "veskor";
        std::ofstream(program) << "#!/bin/sh\n"
                                  "pwd > \"$0.folder.tmp\" && mv \"$0.folder.tmp\" \"$0.folder\"\n"
                                  "printf '%s\\n' \"$#\" \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    static std::vector<std::string> lines(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

TEST_F(WindowCommandsTest, TheCheckingProgramStartsFromThisProgramsFolderWithThePackFolder) {
    const fs::path programs = dir / "bin";
    standInChecker(programs);
    start(programs);
    action("MCheckF")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(programs / "veskor.args"), 5000);
    EXPECT_THAT(lines(programs / "veskor.args"), ElementsAre("1", "EZUL\\"));
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(programs / "veskor.folder"), 5000);
    EXPECT_THAT(lines(programs / "veskor.folder"), ElementsAre(fs::canonical(dir).string()));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(window->isVisible());
}

// Only the checking program beside this one is started, never one found on
// the search path.
TEST_F(WindowCommandsTest, WithoutTheCheckingProgramBesideItTheUserIsToldAndNothingElseHappens) {
    const fs::path elsewhere = dir / "path";
    standInChecker(elsewhere);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(elsewhere.string()) + ":" + path);
    start(dir / "empty");
    clickPage(app::kPu1Page);
    QTest::mouseClick(window->findChild<QToolBar*>()->widgetForAction(action("MCheckF")), Qt::LeftButton);
    qputenv("PATH", path);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kNoChecker);
    EXPECT_EQ(shown[0].caption, "Ошибка");
    EXPECT_EQ(shown[0].icon, data_module::Icon::Error);
    QTest::qWait(200);
    EXPECT_FALSE(fs::exists(elsewhere / "veskor.args"));
    EXPECT_EQ(window->pages()->currentIndex(), app::kPu1Page);
}

TEST_F(WindowCommandsTest, F1AnywhereShowsTheHelpAtItsContents) {
    const fs::path programs = dir / "bin";
    fs::create_directories(programs / "Doc");
    std::ofstream(programs / app::kHelpFile) << "<html><body><h1><a name=\"contents\"></a>Справка</h1></body></html>";
    start(programs);
    clickPage(app::kPu1Page);
    QTest::keyClick(grid(GridId::PU1), Qt::Key_F1);
    ASSERT_TRUE(window->helpWindow()->isVisible());
    EXPECT_EQ(window->helpWindow()->browser()->source().toLocalFile().toStdString(),
              fs::absolute(programs / app::kHelpFile).string());
    EXPECT_THAT(window->helpWindow()->browser()->toPlainText().toStdString(), ::testing::HasSubstr("Справка"));
    window->helpWindow()->close();
    action("MHelp")->trigger();
    EXPECT_TRUE(window->helpWindow()->isVisible());
    EXPECT_TRUE(shown.empty());
}

TEST_F(WindowCommandsTest, AMissingHelpFileIsReported) {
    start(dir / "nowhere");
    action("MHelp")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Ошибка");
    EXPECT_FALSE(window->helpWindow()->isVisible());
}

TEST(WindowHelpFile, TheBuildPutsTheHelpBesideTheProgram) {
    const fs::path help = fs::path(AMBREL_PROGRAM_FOLDER) / app::kHelpFile;
    std::ifstream in(help);
    ASSERT_TRUE(in) << help;
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("name=\"contents\""), std::string::npos);
}

TEST_F(WindowCommandsTest, TheAboutBoxOpensModallyAndExitClosesTheWindow) {
    start();
    QString title;
    cards_test::whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        static_cast<QDialog*>(modal)->accept();
    });
    action("MAbout")->trigger();
    EXPECT_EQ(title, "О программе");

    action("MExit")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(table(TableId::OSV).isOpen());
}

}  // namespace
}  // namespace window_test
