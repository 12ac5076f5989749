// The main window driven as a user drives it: keys, clicks and the modal
// windows they open, read back from what the widgets show.
#include "check_reports.h"
#include "codec/cp1251.h"
#include "codec/cp1251_qt.h"
#include "document_text_view.h"
#include "file_bytes.h"
#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "file_size_limit.h"
#include "help_window.h"
#include "main_window.h"
#include "nortak.h"
#include "param_dialog.h"
#include "permissions_bind.h"
#include "planted_links.h"
#include "settings.h"
#include "single_instance/single_instance.h"
#include "watchdog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QDate>
#include <QPointer>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

QT_BEGIN_NAMESPACE
// Texts in failures as they read.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace veskor {
namespace {

QString fixture(const char* name) {
    return QStringLiteral(FIXTURES_DIR "/") + QLatin1String(name);
}

using test_support::plantOthersLink;
using test_support::readBytes;
using test_support::writeBytes;

// Why a file operation failed, as the program tells it.
QString reasonOf(int error) {
    return QString::fromStdString(fileio::reasonText(error));
}

// Types text into a widget key by key; Cyrillic letters included.
void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A message box as the user saw it.
struct Shown {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the modal windows that commands open, in the order they open. Each
// answer receives the window and must close it.
class ModalAnswers {
public:
    using Answer = std::function<void(QWidget*)>;

    ModalAnswers() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    void expect(Answer answer) { answers_.push_back(std::move(answer)); }

    // Notes a message box and presses the button with this text.
    void expectMessage(Shown* seen, const QString& button = QStringLiteral("OK")) {
        expect([seen, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr) << "expected a message box, got " << w->metaObject()->className();
            *seen = {box->windowTitle(), box->text(), box->icon()};
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) return b->click();
            ADD_FAILURE() << "no button " << button.toStdString();
            box->reject();
        });
    }

    // Picks a file in a file dialog, noting the folder and filters it offered.
    void expectFileDialog(const QString& path, QFileDialog** seen = nullptr) {
        expect([path, seen](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << "expected a file dialog, got " << w->metaObject()->className();
            if (seen) *seen = dialog;
            if (path.isEmpty()) return dialog->reject();
            typeFileName(dialog, path);
        });
    }

    // Types a name into a file dialog, as the user would, and confirms it.
    static void typeFileName(QFileDialog* dialog, const QString& name) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        const QFileInfo file(name);
        dialog->setDirectory(file.absolutePath());
        // Typing replaces what an earlier use of the dialog left selected.
        for (auto* view : dialog->findChildren<QAbstractItemView*>())
            if (view->selectionModel()) view->selectionModel()->clearSelection();
        edit->setText(file.fileName());
        EXPECT_EQ(dialog->selectedFiles().size(), 1);
        static_cast<QDialog*>(dialog)->accept();
        EXPECT_FALSE(dialog->isVisible()) << "the dialog took " << name.toStdString();
    }

    bool allAnswered() const { return answers_.empty() && unexpected_ == 0; }
    int unexpected() const { return unexpected_; }

private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("answered").toBool()) return;
        w->setProperty("answered", true);
        if (answers_.empty()) {
            ++unexpected_;
            if (auto* box = qobject_cast<QMessageBox*>(w))
                ADD_FAILURE() << "unexpected message: " << box->text().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
            return;
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        const QPointer<QWidget> answered(w);
        answer(w);
        if (!answered) return;
        if (answered->isVisible()) {
            // An answer that failed must not leave the test waiting forever.
            ADD_FAILURE() << "a " << answered->metaObject()->className() << " was left open";
            if (auto* dialog = qobject_cast<QDialog*>(answered.data())) dialog->reject();
        }
        // A dialog the window keeps may open again later.
        answered->setProperty("answered", false);
    }

    QTimer timer_;
    std::deque<Answer> answers_;
    int unexpected_ = 0;
};

// Stands in for the library's check: writes the report files it is given
// and returns the result it is given.
struct FakeCheck {
    double result = 0.0;
    QByteArray report;      // "errors.txt"
    QByteArray identities;  // "errorskv.txt"
    bool writesReport = true;
    int calls = 0;
    std::string file, folder;
    std::function<void()> during;  // what else happens while it checks
    std::function<void()> then;    // what happens once it has written its report

    CheckFunction function() {
        return [this](const char* fileName, const char* reportFolder) {
            ++calls;
            file = fileName;
            folder = reportFolder;
            if (during) during();
            if (writesReport) {
                for (const auto& [name, bytes] : {std::pair{"errors.txt", report}, {"errorskv.txt", identities}}) {
                    QFile out(codec::toQString(reportFolder) + QLatin1String(name));
                    if (out.open(QIODevice::WriteOnly)) out.write(bytes);
                }
            }
            if (then) then();
            return result;
        };
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(data.isValid()); }

    void create(QStringList arguments = {}, bool realLibrary = false) {
        createChecking(realLibrary ? CheckFunction() : check.function(), std::move(arguments));
    }
    // With a check of its own; the library's when empty.
    void createChecking(CheckFunction checkFile, QStringList arguments = {}) {
        window = std::make_unique<MainWindow>(
            MainWindowOptions{data.path(), iniPath(), std::move(arguments), std::move(checkFile)});
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A second copy of the program on the same data folder, with a check of
    // its own.
    void createOther(bool realLibrary = false) {
        other = std::make_unique<MainWindow>(
            MainWindowOptions{data.path(), iniPath(), {}, realLibrary ? CheckFunction() : otherCheck.function()});
        other->show();
    }
    QAction* otherAction(const char* name) const { return other->findChild<QAction*>(QLatin1String(name)); }
    QStringList otherRows() const {
        QStringList list;
        const QAbstractItemModel* model = other->findChild<QTableView*>(QStringLiteral("ErrorsGr"))->model();
        for (int r = 0; r < model->rowCount(); ++r) list << model->index(r, 0).data().toString();
        return list;
    }
    void openInOther(const QString& path) {
        answers.expectFileDialog(path);
        otherAction("MOpen")->trigger();
        auto* busy = other->findChild<QProgressBar*>(QStringLiteral("LoadProgress"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !busy->isVisible() && answers.allAnswered(); }, 20'000));
    }

    // Runs a command while a box of another is being answered, and answers
    // the box that the command opens: the answers wait for the one being
    // answered.
    static Shown answerMeanwhile(const std::function<void()>& command) {
        Shown seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool()) return;
            watch.stop();
            seen = {box->windowTitle(), box->text(), box->icon()};
            box->accept();
        });
        watch.start(5);
        command();
        return seen;
    }

    QString iniPath() const { return data.filePath(QStringLiteral("veskor.INI")); }
    // The working folders of the copies that run on the data folder.
    QStringList workFolders() const {
        QStringList folders;
        for (const QString& name : QDir(data.path()).entryList({QStringLiteral(".veskor-*")},
                                                              QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            folders << data.filePath(name);
        return folders;
    }
    // The copy of the opened file that the one window keeps in its working
    // folder; nothing when there is none.
    QString copyPath() const {
        const QStringList folders = workFolders();
        EXPECT_LE(folders.size(), 1);
        return folders.isEmpty() ? QString() : folders.front() + QStringLiteral("/file.tmp");
    }
    QString reportPath(const char* name = "errors.txt") const { return data.filePath(QLatin1String(name)); }

    template <class T>
    T* find(const char* name) const {
        T* child = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QAction* action(const char* name) const { return find<QAction>(name); }
    DocumentTextView* text() const { return find<DocumentTextView>("RichEdit1"); }
    QTableView* errors() const { return find<QTableView>("ErrorsGr"); }
    int errorRow() const { return errors()->currentIndex().row(); }
    void chooseError(int row) const { errors()->setCurrentIndex(errors()->model()->index(row, 0)); }
    QString statusField() const { return find<QLabel>("StatusPanel1")->text(); }
    QString fieldValue() const { return find<QLineEdit>("EditRecv")->text(); }
    QString fieldLabel() const { return find<QLabel>("Label1")->text(); }
    QString selection() const { return text()->selectedText(); }
    int selectionLine() const { return text()->caretLine() + 1; }

    // A key pressed in the main window, as the user would after coming back
    // to it from a dialog.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The offscreen platform leaves the focus with a dialog after it
        // closes, where a desktop gives it back to the main window.
        if (!window->isActiveWindow()) QApplication::setActiveWindow(window.get());
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, key, modifiers);
    }

    // The chosen file is read beside the window: waits, as the user does,
    // until the busy bar goes and whatever the load says has been answered.
    void waitForLoad() {
        auto* busy = find<QProgressBar>("LoadProgress");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !busy->isVisible() && answers.allAnswered(); }, 20'000));
    }

    void open(const QString& path) {
        answers.expectFileDialog(path);
        press(Qt::Key_F3);
        waitForLoad();
    }

    // The pack of the fixtures, checked with 3 errors and 12 warnings.
    Shown openCheckedWithErrors() {
        check.result = 3.00012;
        check.report = readBytes(fixture("errors_3e_12w.txt"));
        create();
        open(fixture("pack_1251.txt"));
        return runCheck();
    }

    // Opens a file that the window answers with a message box.
    Shown openToMessage(const QString& path) {
        Shown seen;
        answers.expectFileDialog(path);
        answers.expectMessage(&seen);
        press(Qt::Key_F3);
        waitForLoad();
        EXPECT_TRUE(answers.allAnswered());
        return seen;
    }

    Shown runCheck() {
        Shown seen;
        answers.expectMessage(&seen);
        press(Qt::Key_F9);

        return seen;
    }

    QStringList rows() const {
        QStringList list;
        for (int r = 0; r < errors()->model()->rowCount(); ++r) list << errors()->model()->index(r, 0).data().toString();
        return list;
    }

    void expectOutput(bool enabled) const {
        EXPECT_EQ(action("MSave")->isEnabled(), enabled);
        EXPECT_EQ(action("MPrint")->isEnabled(), enabled);
    }

    // "Печать" opens the preview, which is closed again.
    void expectPreviewOnPrint() {
        QString title;
        answers.expect([&](QWidget* w) {
            title = w->windowTitle();
            w->close();
        });
        press(Qt::Key_F6);
        ASSERT_TRUE(answers.allAnswered());
        EXPECT_EQ(title, QStringLiteral("Печать ЗУЛ"));
    }

    QTemporaryDir data;
    FakeCheck check, otherCheck;
    ModalAnswers answers;
    std::unique_ptr<MainWindow> window, other;
};

const QStringList kPackLines = {
    QStringLiteral("ЗГЛВ=1.2="),
    QStringLiteral("<ПАЧК=190000001=123456789=ООО \"РОМАШКА\"=17=01/01/2004=31/12/2004=1="),
    QStringLiteral("ТИПД=ПУ-2=1= = = =>"),
    QStringLiteral("<ПУ-2=И=123456789=01/01/2004=31/12/2004=2=2223344=15/01/2005="),
    QStringLiteral("ДВИЖ=ПЕТРОВ=ПЁТР=ПЕТРОВИЧ=1234567A001PB1=01/02/2004=01= = = ="),
    QStringLiteral("ДВИЖ=СИДОРОВА=АННА= =7654321B002PB2=01/03/2004=02=15/06/2004=02=1=>"),
};

TEST_F(MainWindowTest, StartsWithOnlyTheFirstCommands) {
    create();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Контроль пачки документов"));
    for (const char* name : {"MOpen", "NParam", "MMHelp", "MAbout", "MExit"}) EXPECT_TRUE(action(name)->isEnabled()) << name;
    for (const char* name : {"MSave", "MPrint", "MCheck"}) EXPECT_FALSE(action(name)->isEnabled()) << name;
    auto* pages = find<QTabWidget>("PageControl1");
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(find<QWidget>("TabSheet2"))));
    EXPECT_EQ(errors()->model()->rowCount(), 1);
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"MOpen", Qt::Key_F3}, {"MSave", Qt::Key_F2},  {"MPrint", Qt::Key_F6}, {"MExit", Qt::Key_F10},
        {"MCheck", Qt::Key_F9}, {"NParam", Qt::Key_F7}, {"MMHelp", Qt::Key_F1},
    };
    for (const auto& [name, keys] : shortcuts) EXPECT_EQ(action(name)->shortcut(), keys) << name;
    EXPECT_FALSE(QFile::exists(iniPath())) << "starting writes no settings";
}

TEST_F(MainWindowTest, OpensAWindows1251File) {
    create();
    open(fixture("pack_1251.txt"));
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(text()->toPlainText().split(u'\n'), kPackLines);
    EXPECT_EQ(find<QLabel>("PanelFName")->text(), fixture("pack_1251.txt"));
    EXPECT_TRUE(action("MCheck")->isEnabled());
    EXPECT_TRUE(action("ToolButtonCheck")->isEnabled());
    expectOutput(false);
    auto* pages = find<QTabWidget>("PageControl1");
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(find<QWidget>("TabSheet2"))));
    EXPECT_EQ(readBytes(copyPath()), readBytes(fixture("pack_1251.txt")));
    EXPECT_EQ(window->formatVersion(), QStringLiteral("1.2"));
    EXPECT_EQ(window->sourceFileName(), fixture("pack_1251.txt"));
    EXPECT_EQ(window->field(4, 3, FieldMode::AsWritten), QStringLiteral("ПЁТР"));
    EXPECT_EQ(window->field(5, 11, FieldMode::AsWritten), QString());
    EXPECT_EQ(window->field(99, 1, FieldMode::AsWritten), QString());
    // The folder of the file is remembered for the next start.
    EXPECT_TRUE(readBytes(iniPath()).contains(QByteArray("FilePath=" FIXTURES_DIR "/\r\n")));
}

TEST_F(MainWindowTest, OpensACp866FileAsWindows1251) {
    create();
    open(fixture("pack_866.txt"));
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(text()->toPlainText().split(u'\n'), kPackLines);
    EXPECT_EQ(readBytes(copyPath()), readBytes(fixture("pack_1251.txt")));
}

TEST_F(MainWindowTest, ShowsTheCaretLineAndTheLineCount) {
    create();
    open(fixture("pack_1251.txt"));
    QTest::mouseClick(text()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    QTest::keyClick(text(), Qt::Key_Down);
    QTest::keyClick(text(), Qt::Key_Down);
    EXPECT_EQ(find<QLabel>("StatusPanel0")->text(), QStringLiteral("3/6"));
}

TEST_F(MainWindowTest, AFailedLoadForgetsThePreviousFile) {
    create();
    open(fixture("pack_1251.txt"));
    const QString bad = data.filePath(QStringLiteral("00017.ver"));
    writeBytes(bad, " \xC7\xC3\xCB\xC2=1.3=\r\n");
    const Shown seen = openToMessage(bad);
    EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(seen.text, QStringLiteral("Неизвестный формат файла"));
    EXPECT_TRUE(text()->toPlainText().isEmpty());
    EXPECT_TRUE(find<QLabel>("StatusPanel0")->text().isEmpty()) << "no caret position in an empty view";
    EXPECT_TRUE(find<QLabel>("PanelFName")->text().isEmpty());
    EXPECT_TRUE(window->sourceFileName().isEmpty());
    for (const char* name : {"MSave", "MPrint", "MCheck"}) EXPECT_FALSE(action(name)->isEnabled()) << name;
    EXPECT_FALSE(QFile::exists(copyPath()));
    EXPECT_EQ(window->formatVersion(), QStringLiteral("1.2"));
    // The chosen file's folder is still remembered.
    EXPECT_TRUE(readBytes(iniPath()).contains(("FilePath=" + data.path() + "/\r\n").toUtf8()));
}

TEST_F(MainWindowTest, AFileThatCannotBeReadIsSaidSo) {
    create();
    open(fixture("pack_1251.txt"));
    // The file is gone between choosing and reading it.
    const QString gone = data.filePath(QStringLiteral("gone.txt"));
    answers.expect([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->setFileMode(QFileDialog::AnyFile);
        ModalAnswers::typeFileName(dialog, gone);
    });
    Shown seen;
    answers.expectMessage(&seen);
    press(Qt::Key_F3);
    waitForLoad();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(seen.text, QStringLiteral("Невозможно открыть файл\n") + gone);
    EXPECT_FALSE(action("MCheck")->isEnabled());
    EXPECT_TRUE(window->sourceFileName().isEmpty());
    // Nothing after the failed read runs: the folder remembered is the old one.
    EXPECT_TRUE(readBytes(iniPath()).contains(QByteArray("FilePath=" FIXTURES_DIR "/\r\n")));
}

// A pipe typed into the open dialog would keep the load waiting for a
// writer, a device would never end: both are said to be files that cannot
// be opened, at once.
TEST_F(MainWindowTest, APipeOrADeviceIsAFileThatCannotBeOpened) {
    const QString pipe = data.filePath(QStringLiteral("pack.txt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = data.filePath(QStringLiteral("00017.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    create();
    for (const QString& name : {pipe, device}) {
        const test_support::Watchdog limit(std::chrono::seconds(30), "opening " + name.toStdString());
        const Shown seen = openToMessage(name);
        EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(seen.text, QStringLiteral("Невозможно открыть файл\n") + name);
        EXPECT_FALSE(action("MCheck")->isEnabled());
    }
}

// A large pack to read: long enough that the window answers keys while it
// is read.
QString writeLargePack(const QTemporaryDir& data) {
    QByteArray bytes = QByteArray::fromStdString(codec::fromUtf8(
        "ЗГЛВ=1.3=\r\n<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1=\r\nТИПД=ПУ-2=1= = = =>\r\n"
        "<ПУ-2=И=123456789= = =1=2001122=01/06/2025=2=2025=\r\n"));
    const QByteArray row =
        QByteArray::fromStdString(codec::fromUtf8("ДВИЖ=ПЕТРОВ=П=П=3150475A001PB8=01/05/2025=01= = = =\r\n"));
    for (int i = 0; i < 400'000; ++i) bytes += row;
    const QString path = data.filePath(QStringLiteral("00001.txt"));
    writeBytes(path, bytes);
    return path;
}

TEST_F(MainWindowTest, TheWindowAnswersKeysWhileAFileIsRead) {
    create();
    const QString path = writeLargePack(data);
    answers.expectFileDialog(path);
    press(Qt::Key_F3);
    auto* busy = find<QProgressBar>("LoadProgress");
    ASSERT_TRUE(busy->isVisible()) << "the read shows as busy";
    EXPECT_FALSE(action("MCheck")->isEnabled());
    auto* help = window->findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    // The key waits in the event queue, as a key the user presses does.
    QTimer::singleShot(0, window.get(), [this] { press(Qt::Key_F1); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }, 10'000));
    EXPECT_TRUE(busy->isVisible()) << "the key was answered only after the read";
    waitForLoad();
    EXPECT_EQ(text()->lineCount(), 400'004);
    EXPECT_TRUE(action("MCheck")->isEnabled());
}

// A read under way gives way to the next file chosen, and to closing the
// window, which leaves no copy behind.
TEST_F(MainWindowTest, AReadUnderWayGivesWay) {
    create();
    const QString large = writeLargePack(data);
    answers.expectFileDialog(large);
    press(Qt::Key_F3);
    ASSERT_TRUE(find<QProgressBar>("LoadProgress")->isVisible());
    open(fixture("pack_1251.txt"));
    EXPECT_EQ(text()->toPlainText().split(u'\n'), kPackLines);
    EXPECT_EQ(window->sourceFileName(), fixture("pack_1251.txt"));
    EXPECT_EQ(readBytes(copyPath()), readBytes(fixture("pack_1251.txt")));

    answers.expectFileDialog(large);
    press(Qt::Key_F3);
    window->close();
    QTest::qWait(50);
    EXPECT_EQ(workFolders(), QStringList());
    EXPECT_TRUE(answers.allAnswered());
}

TEST_F(MainWindowTest, ANewVersionTakesPlaceOnlyWhenKnown) {
    create();
    const QString v13 = data.filePath(QStringLiteral("a.txt"));
    const QString unknown = data.filePath(QStringLiteral("b.txt"));
    writeBytes(v13, "\xC7\xC3\xCB\xC2=1.0=\r\n");
    writeBytes(unknown, "\xC7\xC3\xCB\xC2=2.0=\r\n");
    open(v13);
    EXPECT_EQ(window->formatVersion(), QStringLiteral("1.0"));
    open(unknown);
    EXPECT_EQ(window->formatVersion(), QStringLiteral("1.0"));
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("ЗГЛВ=2.0="));
}

TEST_F(MainWindowTest, TheOpenDialogStartsInTheFolderOfTheCommandLine) {
    writeBytes(iniPath(), "[MAIN]\r\nFilePath=/tmp/\r\n");
    ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("EZUL")));
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("EZUL\\")}, data.filePath(QStringLiteral("EZUL"))},
        {{QStringLiteral("EZUL/")}, data.filePath(QStringLiteral("EZUL"))},
        {{}, QStringLiteral("/tmp")},
        {{QStringLiteral("EZUL\\"), QStringLiteral("x")}, QStringLiteral("/tmp")},  // two count as none
    };
    for (const auto& [arguments, folder] : cases) {
        create(arguments);
        QFileDialog* dialog = nullptr;
        QString shown;
        answers.expect([&](QWidget* w) {
            dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        press(Qt::Key_F3);
        EXPECT_EQ(shown, folder) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(action("MCheck")->isEnabled()) << "a cancelled dialog changes nothing";
    }
}

TEST_F(MainWindowTest, ACheckWithErrorsListsEveryFinding) {
    const Shown seen = openCheckedWithErrors();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(seen.caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(seen.text, QStringLiteral("Обнаружены ошибки! ( 3 )"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    expectOutput(false);

    // The library got the file the user opened and the window's own folder;
    // the report files then went into the data folder.
    EXPECT_EQ(check.file, codec::fromQString(fixture("pack_1251.txt")));
    EXPECT_EQ(check.folder, codec::fromQString(workFolders().value(0) + u'/'));
    EXPECT_EQ(readBytes(reportPath()), check.report);

    const QStringList list = rows();
    ASSERT_EQ(list.size(), 15);
    EXPECT_EQ(list.back(), QStringLiteral("Д [6:2] Предупреждение: Последнее предупреждение"));
    EXPECT_EQ(errorRow(), 0);
    EXPECT_EQ(window->focusWidget(), errors());
    // Row 0 is a structure error: no field to name.
    EXPECT_TRUE(statusField().isEmpty());
    EXPECT_TRUE(fieldValue().isEmpty());
    EXPECT_EQ(selectionLine(), 1);
}

TEST_F(MainWindowTest, MovingThroughErrorsShowsEachLineAndField) {
    openCheckedWithErrors();

    press(Qt::Key_Up);  // stays on the first row
    EXPECT_EQ(errorRow(), 0);

    press(Qt::Key_Down);  // П [2:5]
    EXPECT_EQ(selectionLine(), 2);
    EXPECT_EQ(selection(), QStringLiteral("<ПАЧК"));
    EXPECT_EQ(statusField(), QStringLiteral("Номер пачки"));
    EXPECT_EQ(fieldLabel(), QStringLiteral(" Номер пачки"));
    EXPECT_EQ(fieldValue(), QStringLiteral("17"));
    EXPECT_EQ(find<QLineEdit>("EditRecv")->toolTip(), QStringLiteral("Номер пачки"));

    press(Qt::Key_Down);  // Д [5:3]
    EXPECT_EQ(selectionLine(), 5);
    EXPECT_EQ(selection(), QStringLiteral("ДВИЖ="));
    EXPECT_EQ(statusField(), QStringLiteral("ПУ-2 Инициалы: Имя"));
    EXPECT_EQ(fieldLabel(), QStringLiteral(" ПУ-2 Инициалы: Имя"));
    EXPECT_EQ(fieldValue(), QStringLiteral("ПЁТР"));

    press(Qt::Key_Down);  // С [4:7]
    EXPECT_EQ(statusField(), QStringLiteral("ПУ-2 Телефон"));
    EXPECT_EQ(fieldValue(), QStringLiteral("2223344"));

    press(Qt::Key_Down);  // Т [3:3]
    EXPECT_EQ(statusField(), QStringLiteral("Число док. данного типа в пачке"));
    EXPECT_EQ(fieldValue(), QStringLiteral("1"));

    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Down);  // stays on the last row
    EXPECT_EQ(errorRow(), 14);
    EXPECT_EQ(selectionLine(), 6);
    EXPECT_EQ(fieldValue(), QStringLiteral("СИДОРОВА"));

    // A row beyond the lines of the file, then one whose letter is blank.
    chooseError(12);  //  [7:1]
    EXPECT_TRUE(statusField().isEmpty());
    EXPECT_TRUE(fieldLabel().isEmpty());
    EXPECT_TRUE(fieldValue().isEmpty());
}

TEST_F(MainWindowTest, ClickingAnErrorShowsIt) {
    openCheckedWithErrors();
    const QRect cell = errors()->visualRect(errors()->model()->index(3, 0));
    QTest::mouseClick(errors()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(errorRow(), 3);
    EXPECT_EQ(statusField(), QStringLiteral("ПУ-2 Телефон"));
    EXPECT_EQ(selectionLine(), 4);
}

TEST_F(MainWindowTest, TheFormPageFollowsTheChosenError) {
    openCheckedWithErrors();
    auto* pages = find<QTabWidget>("PageControl1");
    auto* forms = find<QStackedWidget>("RecordForms");

    // Showing the page builds the form of the caret's line: the header.
    pages->setCurrentWidget(find<QWidget>("TabSheet2"));
    EXPECT_EQ(forms->currentWidget()->objectName(), QStringLiteral("FrameStr1"));

    chooseError(1);  // П [2:5]
    EXPECT_EQ(forms->currentWidget()->objectName(), QStringLiteral("FPach1"));
    chooseError(2);  // Д [5:3]
    EXPECT_EQ(forms->currentWidget()->objectName(), QStringLiteral("FramePU21"));
    EXPECT_EQ(statusField(), QStringLiteral("ПУ-2 Инициалы: Имя"));

    // A new file goes back to its text.
    open(fixture("pack_866.txt"));
    EXPECT_EQ(pages->currentWidget(), find<QWidget>("TabSheet1"));
}

// The error chosen while the text shows is one of the line's errors once
// the form is built; choosing it again marks it as the current one.
TEST_F(MainWindowTest, TheFormPageShowsTheChosenErrorAmongTheOthersUntilChosenAgain) {
    openCheckedWithErrors();
    const auto clickRow = [this](int row) {
        const QRect cell = errors()->visualRect(errors()->model()->index(row, 0));
        QTest::mouseClick(errors()->viewport(), Qt::LeftButton, {}, cell.center());
    };
    clickRow(1);  // П [2:5], chosen while the text shows
    auto* pages = find<QTabWidget>("PageControl1");
    QTabBar* tabs = pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(pages->indexOf(find<QWidget>("TabSheet2"))).center());
    auto* forms = find<QStackedWidget>("RecordForms");
    ASSERT_EQ(forms->currentWidget()->objectName(), QStringLiteral("FPach1"));
    auto* number = forms->currentWidget()->findChild<QLineEdit*>(QStringLiteral("nPach"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->palette().color(QPalette::Base), QColor(0xFF, 0xB0, 0xD9));
    clickRow(1);
    EXPECT_EQ(number->palette().color(QPalette::Base), QColor(0x80, 0x00, 0x00));

    // Back to the text and to the form again: the form is built afresh.
    const auto showPage = [&](const char* page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(pages->indexOf(find<QWidget>(page))).center());
    };
    showPage("TabSheet1");
    showPage("TabSheet2");
    EXPECT_EQ(number->palette().color(QPalette::Base), QColor(0xFF, 0xB0, 0xD9));
    // The window going away and coming back chooses nothing.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason), back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(errors(), &away);
    QApplication::sendEvent(errors(), &back);
    EXPECT_EQ(number->palette().color(QPalette::Base), QColor(0xFF, 0xB0, 0xD9));

    showPage("TabSheet1");
    clickRow(2);  // Д [5:3]
    showPage("TabSheet2");
    ASSERT_EQ(forms->currentWidget()->objectName(), QStringLiteral("FramePU21"));
    auto* phone = forms->currentWidget()->findChild<QLineEdit*>(QStringLiteral("CTELNAN"));
    EXPECT_EQ(phone->palette().color(QPalette::Base), QColor(0xFF, 0xB0, 0xD9));
}

// ---- Findings on the record form ------------------------------------------

// The colour that fills most of a field's picture inside its frame.
QColor fieldColour(const QImage& picture) {
    QMap<QRgb, int> count;
    for (int y = 3; y < picture.height() - 3; ++y)
        for (int x = 3; x < picture.width() - 3; ++x) ++count[picture.pixel(x, y)];
    QRgb most = 0;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > count.value(most)) most = it.key();
    return QColor::fromRgb(most);
}

// A pack of every kind of record, checked with findings in the header and
// the rows of its documents: line 4 a ПУ-3 with twelve months (lines 5 to
// 16) and a service period, line 18 a ПУ-2 with nine rows (19 to 27), line
// 28 a ПУ-1.
class FormFindingsTest : public MainWindowTest {
protected:
    static QByteArray mixedPack() {
        QString text = QStringLiteral(
            "ЗГЛВ=1.3=\r\n<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =3=\r\nТИПД=ПУ-3=1=3000= =300=>\r\n"
            "<ПУ-3=И=123456789=3150475A001PB8=ИВАНОВ=И=И=01= = = = =3000= =300=12=1=01/06/2025=1234=2025=\r\n");
        for (int month = 1; month <= 12; ++month) text += QStringLiteral("НЧСЛ=%1=250=0=25=\r\n").arg(month);
        text += QStringLiteral("СТАЖ=01/01/2025=31/12/2025= =ТРУДУВ= = =>\r\n"
                               "<ПУ-2=И=123456789=01/01/2025=31/12/2025=9=2223344=15/01/2026=1234=2025=\r\n");
        for (int row = 1; row <= 9; ++row)
            text += QStringLiteral("ДВИЖ=ПЕТРОВ%1=П=П=3150475A001PB8=01/02/2025=01= = = =%2\r\n")
                        .arg(row)
                        .arg(row == 9 ? QStringLiteral(">") : QString());
        text += QStringLiteral("<ПУ-1=Р=123456789=ИВАНОВ=ИВАН=ИВАНОВИЧ=М=1=01/01/1980=МИНСК= = =БЕЛАРУСЬ=МР=1234567="
                               "01/01/2020=РУВД=3150475A001PB8=220000=УЛ.ЛЕНИНА,1=2001122=2001122=01/06/2025= = = = = =>\r\n");
        return QByteArray::fromStdString(codec::fromQString(text));
    }

    enum Row {
        kStructure, kInsuranceNumber, kFillDate, kMonth5Payments, kMonth12Contributions, kActivity,
        kPu2Phone, kPu2FillDate, kMovementName, kMovementWithoutField, kPersonalNumber,
    };

    void openChecked() {
        const QString path = data.filePath(QStringLiteral("00001.txt"));
        writeBytes(path, mixedPack());
        check.result = 9.00002;
        check.report = QByteArray::fromStdString(codec::fromUtf8(
            " [1:3] Ошибка: Нарушена структура записи\r\n"
            "И [4:4] Ошибка: Неверный страховой номер\r\n"
            "И [4:18] Ошибка: Неверная дата заполнения\r\n"
            "Н [9:3] Ошибка: Недопустимый символ в поле \"Выплат\"\r\n"
            "Н [16:5] Ошибка: Неверная сумма страховых взносов\r\n"
            "Р [17:5] Предупреждение: Проверьте вид деятельности\r\n"
            "С [18:7] Предупреждение: Не заполнено поле \"Телефон\"\r\n"
            "С [18:8] Ошибка: Неверная дата заполнения\r\n"
            "Д [21:3] Ошибка: Недопустимый символ в поле \"Инициалы: Имя\"\r\n"
            "Д [21:0] Ошибка: Нарушена структура записи\r\n"
            "А [28:18] Ошибка: Дубль личного номера\r\n"));
        create();
        open(path);
        runCheck();
        ASSERT_TRUE(answers.allAnswered());
        ASSERT_EQ(rows().size(), 11);
    }

    QTabWidget* pages() const { return find<QTabWidget>("PageControl1"); }
    QStackedWidget* forms() const { return find<QStackedWidget>("RecordForms"); }
    QString frameShown() const { return forms()->currentWidget()->objectName(); }
    QString caretPanel() const { return find<QLabel>("StatusPanel0")->text(); }

    void clickPage(const char* page) {
        QTabBar* tabs = pages()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(pages()->indexOf(find<QWidget>(page))).center());
    }
    void clickRow(int row) {
        errors()->scrollTo(errors()->model()->index(row, 0));
        const QRect cell = errors()->visualRect(errors()->model()->index(row, 0));
        QTest::mouseClick(errors()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Puts the caret on a line of the text (from 1) by a click and keys.
    void caretToLine(int line) {
        QTest::mouseClick(text()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QTest::keyClick(text(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 1; i < line; ++i) QTest::keyClick(text(), Qt::Key_Down);
    }

    // What the form in front is painted with: every field and every grid
    // cell in sight that is maroon or pink, read from their pictures; a
    // field by its control's name, a cell as "grid[row,column]".
    QMap<QString, QString> marks() const {
        QApplication::processEvents();  // the form laid out as the user sees it
        QMap<QString, QString> found;
        const auto note = [&found](const QString& place, const QColor& colour) {
            if (colour == QColor(0x80, 0x00, 0x00)) found[place] = QStringLiteral("maroon");
            if (colour == QColor(0xFF, 0xB0, 0xD9)) found[place] = QStringLiteral("pink");
        };
        QWidget* frame = forms()->currentWidget();
        for (QLineEdit* edit : frame->findChildren<QLineEdit*>()) {
            if (!edit->isVisible()) continue;
            note(edit->objectName(), fieldColour(edit->grab().toImage()));
        }
        for (QTableView* grid : frame->findChildren<QTableView*>()) {
            if (!grid->isVisible()) continue;
            const QImage picture = grid->viewport()->grab().toImage();
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                for (int column = 0; column < grid->model()->columnCount(); ++column) {
                    const QRect cell = grid->visualRect(grid->model()->index(row, column));
                    if (!picture.rect().contains(cell.bottomRight() - QPoint(2, 2))) continue;
                    note(QStringLiteral("%1[%2,%3]").arg(grid->objectName()).arg(row).arg(column),
                         picture.pixelColor(cell.right() - 2, cell.bottom() - 2));
                }
        }
        return found;
    }
};

// Going to the form, by keys or by its tab, shows the record at the caret
// whether or not the pack has been checked; the caret stays where it was.
TEST_F(FormFindingsTest, ChangingPagesKeepsTheCaret) {
    openChecked();
    const std::function<void()> ways[] = {
        [this] { press(Qt::Key_Tab, Qt::ControlModifier); },
        [this] { clickPage("TabSheet2"); },
    };
    for (const auto& toForm : ways) {
        clickPage("TabSheet1");
        caretToLine(21);
        ASSERT_EQ(caretPanel(), QStringLiteral("21/28"));
        toForm();
        ASSERT_EQ(pages()->currentWidget(), find<QWidget>("TabSheet2"));
        EXPECT_EQ(caretPanel(), QStringLiteral("21/28"));
        EXPECT_EQ(frameShown(), QStringLiteral("FramePU21"));
        EXPECT_EQ(find<QTableView>("StringGrid1")->currentIndex().row(), 2);
        EXPECT_EQ(errorRow(), kStructure) << "no error was chosen";
    }
    // Entering the list by the Tab key, or by a click, still goes to its
    // finding.
    clickPage("TabSheet1");
    caretToLine(21);
    for (int i = 0; i < 10 && QApplication::focusWidget() != errors(); ++i) press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), errors());
    EXPECT_EQ(caretPanel(), QStringLiteral("1/28"));
    clickRow(kPu2Phone);
    EXPECT_EQ(caretPanel(), QStringLiteral("18/28"));
}

// Maroon marks the place of the finding chosen in the list, and nothing
// else: not a field chosen before, nor a grid's current cell left behind.
TEST_F(FormFindingsTest, OnlyTheChosenFindingIsMaroon) {
    openChecked();
    // The places painted maroon, and some that must be pink.
    const auto expectMarks = [this](const QStringList& maroon, const QStringList& pink) {
        const QMap<QString, QString> found = marks();
        EXPECT_EQ(found.keys(QStringLiteral("maroon")).join(u' ').toStdString(), maroon.join(u' ').toStdString());
        for (const QString& place : pink)
            EXPECT_EQ(found.value(place).toStdString(), "pink") << place.toStdString();
    };
    const QString month5 = QStringLiteral("GridNCHSL[4,1]");

    // The ПУ-3: its header, then a month, then the header again.
    clickRow(kInsuranceNumber);
    clickPage("TabSheet2");
    clickRow(kInsuranceNumber);
    ASSERT_EQ(frameShown(), QStringLiteral("FramePU31"));
    expectMarks({"CNZL"}, {"DDOC"});
    press(Qt::Key_Down);  // И [4:18]
    expectMarks({"DDOC"}, {"CNZL"});
    press(Qt::Key_Down);  // Н [9:3]
    expectMarks({month5}, {"CNZL", "DDOC"});
    press(Qt::Key_Up);  // И [4:18]
    expectMarks({"DDOC"}, {"CNZL", month5});
    // A page switch builds the form afresh, with no finding chosen on it.
    clickPage("TabSheet1");
    clickPage("TabSheet2");
    expectMarks({}, {"CNZL", "DDOC", month5});

    // The grid's own current cell is not the finding.
    press(Qt::Key_Down);  // Н [9:3]
    expectMarks({month5}, {});
    QTableView* months = find<QTableView>("GridNCHSL");
    QTest::mouseClick(months->viewport(), Qt::LeftButton, {}, months->visualRect(months->model()->index(0, 0)).center());
    ASSERT_EQ(months->currentIndex().row(), 0);
    expectMarks({month5}, {"CNZL", "DDOC"});

    // The ПУ-2: its header, a row, the header again, then a finding of a
    // row that names no field.
    const QString row3 = QStringLiteral("StringGrid1[2,2]");
    clickRow(kPu2Phone);
    ASSERT_EQ(frameShown(), QStringLiteral("FramePU21"));
    expectMarks({"CTELNAN"}, {"DDOC"});
    press(Qt::Key_Down);  // С [18:8]
    expectMarks({"DDOC"}, {"CTELNAN"});
    press(Qt::Key_Down);  // Д [21:3]
    expectMarks({row3}, {"CTELNAN", "DDOC"});
    press(Qt::Key_Up);  // С [18:8]
    expectMarks({"DDOC"}, {"CTELNAN", row3});
    press(Qt::Key_Down);  // Д [21:3]
    press(Qt::Key_Down);  // Д [21:0]
    expectMarks({}, {"CTELNAN", "DDOC", row3});
}

// Each check takes away the marks of the checks before it: the form in
// sight shows only what the last check found.
TEST_F(FormFindingsTest, ACheckLeavesOnlyItsOwnMarksOnTheForm) {
    openChecked();
    clickPage("TabSheet2");
    clickRow(kFillDate);
    ASSERT_EQ(frameShown(), QStringLiteral("FramePU31"));
    ASSERT_EQ(marks().value(QStringLiteral("CNZL")), QStringLiteral("pink"));

    check.result = 0.0;
    check.report.clear();
    EXPECT_EQ(runCheck().text, QStringLiteral("Ошибок не обнаружено."));
    ASSERT_EQ(pages()->currentWidget(), find<QWidget>("TabSheet2"));
    EXPECT_EQ(frameShown(), QStringLiteral("FramePU31"));
    EXPECT_EQ(marks(), (QMap<QString, QString>{}));

    // A check that finds what the one before did not marks it at once.
    check.result = 0.00001;
    check.report = QByteArray::fromStdString(codec::fromUtf8("Н [9:3] Предупреждение: Проверьте поле \"Выплат\"\r\n"));
    runCheck();
    EXPECT_EQ(marks(), (QMap<QString, QString>{{QStringLiteral("GridNCHSL[4,1]"), QStringLiteral("maroon")}}));

    // The pack put right on disk is read again before its check; its form
    // shows no mark.
    writeBytes(data.filePath(QStringLiteral("00001.txt")),
               mixedPack().replace(QByteArray::fromStdString(codec::fromUtf8("=ИВАНОВ=И=И=")),
                                   QByteArray::fromStdString(codec::fromUtf8("=ИВАНОВА=И=И="))));
    check.result = 0.0;
    check.report.clear();
    Shown told, seen;
    answers.expectMessage(&told);
    answers.expectMessage(&seen);
    press(Qt::Key_F9);
    waitForLoad();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(seen.text, QStringLiteral("Ошибок не обнаружено."));
    caretToLine(9);
    clickPage("TabSheet2");
    ASSERT_EQ(frameShown(), QStringLiteral("FramePU31"));
    auto* surname = forms()->currentWidget()->findChild<QLineEdit*>(QStringLiteral("CFZL"));
    ASSERT_NE(surname, nullptr);
    EXPECT_EQ(surname->text(), QStringLiteral("ИВАНОВА"));
    EXPECT_EQ(marks(), (QMap<QString, QString>{}));
}

// In a window too small for the whole form, the chosen finding's field or
// cell is scrolled into sight.
TEST_F(FormFindingsTest, TheChosenFindingIsScrolledIntoSight) {
    openChecked();
    window->resize(1000, 700);
    auto* scroller = find<QScrollArea>("RecordFormsScroller");
    const auto inSight = [scroller](QWidget* widget, QRect rect) {
        QApplication::processEvents();  // the form as the user sees it
        const QRect shown(widget->mapTo(scroller->viewport(), rect.topLeft()), rect.size());
        return scroller->viewport()->rect().contains(shown);
    };
    clickPage("TabSheet2");

    clickRow(kPersonalNumber);
    ASSERT_EQ(frameShown(), QStringLiteral("FramePU11"));
    QApplication::processEvents();
    ASSERT_TRUE(scroller->verticalScrollBar()->isVisible()) << "the form fits: nothing to scroll";
    auto* number = forms()->currentWidget()->findChild<QLineEdit*>(QStringLiteral("abcLNOM"));
    EXPECT_TRUE(inSight(number, number->rect()));

    clickRow(kMonth12Contributions);
    ASSERT_EQ(frameShown(), QStringLiteral("FramePU31"));
    QTableView* months = find<QTableView>("GridNCHSL");
    const QRect cell = months->visualRect(months->model()->index(11, 3));
    EXPECT_TRUE(months->viewport()->rect().contains(cell)) << "the grid scrolls to the row";
    EXPECT_TRUE(inSight(months->viewport(), cell));

    clickRow(kInsuranceNumber);
    auto* insurance = forms()->currentWidget()->findChild<QLineEdit*>(QStringLiteral("CNZL"));
    EXPECT_TRUE(inSight(insurance, insurance->rect()));
}

// A file that fails to open leaves nothing of the pack before it on the
// form, as in the text and the list.
TEST_F(FormFindingsTest, AFailedOpenClearsTheForm) {
    openChecked();
    clickPage("TabSheet2");
    clickRow(kPersonalNumber);
    ASSERT_EQ(frameShown(), QStringLiteral("FramePU11"));
    ASSERT_FALSE(marks().isEmpty());

    const QString bad = data.filePath(QStringLiteral("00017.ver"));
    writeBytes(bad, " \xC7\xC3\xCB\xC2=1.3=\r\n");
    EXPECT_EQ(openToMessage(bad).text, QStringLiteral("Неизвестный формат файла"));
    EXPECT_TRUE(text()->toPlainText().isEmpty());
    EXPECT_EQ(rows(), QStringList{QString()});
    ASSERT_EQ(pages()->currentWidget(), find<QWidget>("TabSheet2"));
    EXPECT_EQ(frameShown(), QStringLiteral("FrameStr1"));
    EXPECT_TRUE(find<QLineEdit>("EditStr")->text().isEmpty());
    EXPECT_TRUE(marks().isEmpty());
}

TEST_F(MainWindowTest, ANulCharacterInTheFileIsSaidSo) {
    create();
    const QString path = data.filePath(QStringLiteral("00017.txt"));
    const struct {
        QByteArray bytes;
        int line;
        QString shown;
    } cases[] = {
        {QByteArray("\xC7\xC3\xCB\xC2=1.2=\r\n\xCF\xC0\xD7\xCA=\0=\r\nAB=\r\n", 23), 2,
         QStringLiteral("ЗГЛВ=1.2=\nПАЧК=")},
        {QByteArray("\xC7\xC3\xCB\xC2=1.2=\0\r\nAB=\r\n", 16), 1, QStringLiteral("ЗГЛВ=1.2=")},
    };
    for (const auto& c : cases) {
        writeBytes(path, c.bytes);
        const Shown seen = openToMessage(path);
        EXPECT_EQ(seen.caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.text, QStringLiteral("В строке %1 файла стоит символ с кодом 0.\n"
                                            "Текст файла после этого символа не показывается и не проверяется.")
                                 .arg(c.line));
        // What is shown is what the check reads.
        EXPECT_EQ(text()->toPlainText(), c.shown);
        EXPECT_TRUE(action("MCheck")->isEnabled());
    }
}

TEST_F(MainWindowTest, AFailedCheckClearsTheFieldOfTheErrorBefore) {
    openCheckedWithErrors();
    press(Qt::Key_Down);  // П [2:5]
    ASSERT_EQ(fieldValue(), QStringLiteral("17"));

    check.result = -1.0;
    const Shown seen = runCheck();
    EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(rows(), QStringList{QString()});
    EXPECT_TRUE(statusField().isEmpty());
    EXPECT_TRUE(fieldLabel().isEmpty());
    EXPECT_TRUE(fieldValue().isEmpty());
    EXPECT_TRUE(find<QLineEdit>("EditRecv")->toolTip().isEmpty());
}

TEST_F(MainWindowTest, AVersion10PackHeaderFieldIsNamedByWhatItHolds) {
    const QString path = data.filePath(QStringLiteral("00017.txt"));
    writeBytes(path, QByteArray::fromStdString(codec::fromUtf8(
                         "ЗГЛВ=1.0=\r\n<ПАЧК=12345678=ООО РОМАШКА=17=01/01/2004=31/12/2004=1=\r\nТИПД=ПУ-1=0=>\r\n")));
    check.result = 1.0;
    check.report = QByteArray::fromStdString(codec::fromUtf8("П [2:2] Ошибка: Неверная длина поля \"УНН предприятия\"\r\n"));
    create();
    open(path);
    runCheck();
    EXPECT_EQ(statusField(), QStringLiteral("Регистрационный номер предприятия"));
    EXPECT_EQ(fieldValue(), QStringLiteral("12345678"));
    // The record form marks the same field.
    find<QTabWidget>("PageControl1")->setCurrentWidget(find<QWidget>("TabSheet2"));
    chooseError(0);
    auto* forms = find<QStackedWidget>("RecordForms");
    ASSERT_EQ(forms->currentWidget()->objectName(), QStringLiteral("FPach1"));
    EXPECT_EQ(forms->currentWidget()->findChild<QLineEdit*>(QStringLiteral("RegNom"))->text(),
              QStringLiteral("12345678"));
}

// In the smallest window every record form keeps its controls whole: what
// does not fit scrolls instead of being squeezed.
TEST_F(MainWindowTest, RecordFormsAreWholeInTheSmallestWindow) {
    const QString path = data.filePath(QStringLiteral("00001.txt"));
    writeBytes(path, QByteArray::fromStdString(codec::fromUtf8(
                         "ЗГЛВ=1.3=\r\n<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1=\r\nТИПД=ПУ-3=1=3000= =300=>\r\n"
                         "<ПУ-3=И=123456789=3150475A001PB8=ИВАНОВ=И=И=01= = = = =3000= =300=2=1=01/06/2025=2=2025=\r\n"
                         "НЧСЛ=4=1500=0=150=\r\nНЧСЛ=5=1500=0=150=\r\nСТАЖ=01/04/2025=31/05/2025= =ТРУДУВ= = =>\r\n"
                         "<ПУ-1=Р=123456789=ИВАНОВ=ИВАН=ИВАНОВИЧ=М=1=01/01/1980=МИНСК= = =БЕЛАРУСЬ=МР=1234567=01/01/2020="
                         "РУВД=3150475A001PB8=220000=УЛ.ЛЕНИНА,1=2001122=2001122=01/06/2025= = = = = =>\r\n")));
    create();
    window->resize(window->minimumSize());
    open(path);
    auto* pages = find<QTabWidget>("PageControl1");
    auto* forms = find<QStackedWidget>("RecordForms");
    auto* scroller = find<QScrollArea>("RecordFormsScroller");
    const struct {
        int line;
        const char* frame;
        bool scrolls;
    } cases[] = {{3, "FramePU31", true}, {7, "FramePU11", true}, {1, "FPach1", false}, {2, "FrameTYPD1", false}};
    for (const auto& [line, frame, scrolls] : cases) {
        pages->setCurrentWidget(find<QWidget>("TabSheet1"));
        text()->select(line, 0, 0);
        pages->setCurrentWidget(find<QWidget>("TabSheet2"));
        QApplication::processEvents();
        ASSERT_EQ(forms->currentWidget()->objectName(), QLatin1String(frame));
        EXPECT_EQ(scroller->verticalScrollBar()->isVisible(), scrolls) << frame;
        for (QWidget* control : forms->currentWidget()->findChildren<QWidget*>()) {
            if (!control->isVisible() || !(qobject_cast<QLabel*>(control) || qobject_cast<QLineEdit*>(control)))
                continue;
            const QSize least = control->minimumSizeHint();
            EXPECT_TRUE(control->width() >= least.width() && control->height() >= least.height())
                << frame << " " << control->objectName().toStdString() << " "
                << (qobject_cast<QLabel*>(control) ? qobject_cast<QLabel*>(control)->text().toStdString() : "")
                << " is " << control->width() << "x" << control->height() << ", needs " << least.width() << "x"
                << least.height();
        }
    }
}

// How dark the darkest point of a tool button's picture is: 0 black, 255 white.
int darkest(QWidget* button) {
    const QImage image = button->grab().toImage();
    int least = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) least = std::min(least, qGray(image.pixel(x, y)));
    return least;
}

TEST_F(MainWindowTest, AnUnavailableToolLooksUnavailable) {
    check.result = 0.0;
    create();
    auto* tools = find<QToolBar>("ToolBar1");
    QWidget* print = tools->widgetForAction(action("MPrint"));
    ASSERT_NE(print, nullptr);
    const int disabled = darkest(print);
    open(fixture("pack_1251.txt"));
    runCheck();
    ASSERT_TRUE(action("MPrint")->isEnabled());
    const int enabled = darkest(print);
    // Faded at least halfway from its enabled picture to the tool bar's own colour.
    const int background = qGray(tools->palette().color(QPalette::Window).rgb());
    EXPECT_GE(disabled, (enabled + background) / 2) << "disabled " << disabled << ", enabled " << enabled;
}

TEST_F(MainWindowTest, PrintingShowsThePreview) {
    check.result = 0.0;
    create();
    open(fixture("pack_1251.txt"));
    runCheck();
    expectPreviewOnPrint();
}

// The whole way of a checked pack to paper: "Печать", the preview, and the
// pages saved as PDF with the library's control number on each.
TEST_F(MainWindowTest, ThePrintoutCarriesThePackAndItsControlNumber) {
    check.result = 0.0;
    create();
    open(fixture("pack_1251.txt"));
    runCheck();
    const QString pdf = data.filePath(QStringLiteral("pack.pdf"));
    answers.expect([&](QWidget* w) {
        auto* save = w->findChild<QToolButton*>(QStringLiteral("ButtonSave"));
        ASSERT_NE(save, nullptr);
        // The answers wait for this one to return: the preview's own file
        // dialog is answered here.
        QTimer fileAnswer;
        QObject::connect(&fileAnswer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                fileAnswer.stop();
                ModalAnswers::typeFileName(dialog, pdf);
            }
        });
        fileAnswer.start(5);
        save->click();
        w->close();
    });
    press(Qt::Key_F6);
    ASSERT_TRUE(answers.allAnswered());

    const std::string file = codec::fromQString(fixture("pack_1251.txt"));
    const QString control = QString::fromLatin1(CONTROLNUMBER(file.c_str()));
    ASSERT_EQ(control.size(), 8);
    QStringList pages;
    for (int page = 1; page <= 2; ++page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                 QString::number(page), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished());
        pages << QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(pages.last().contains(control)) << "page " << page;
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("РОМАШКА")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("01/01/2004")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Стр. 1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("СИДОРОВА")));
}

TEST_F(MainWindowTest, TheErrorsOfALineAreKnownToTheForms) {
    openCheckedWithErrors();
    EXPECT_EQ(window->lineErrorFields(4), (QSet<int>{2, 3, 6}));
    EXPECT_TRUE(window->hasError(10, 6));
    EXPECT_FALSE(window->hasError(10, 5));
}

TEST_F(MainWindowTest, ACheckWithoutErrorsAllowsSavingAndPrinting) {
    check.result = 0.00007;
    check.report = readBytes(fixture("errors_3e_12w.txt"));
    create();
    open(fixture("pack_1251.txt"));
    const Shown seen = runCheck();
    EXPECT_EQ(seen.caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(seen.text, QStringLiteral("Ошибок не обнаружено."));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    expectOutput(true);
    EXPECT_EQ(rows().size(), 7);  // lines beyond the count are not shown

    // Opening the next file takes them back.
    open(fixture("pack_866.txt"));
    expectOutput(false);
    EXPECT_EQ(rows(), QStringList{QString()});
}

TEST_F(MainWindowTest, ACheckThatFindsNothingLeavesOneEmptyRow) {
    check.result = 0.0;
    create();
    open(fixture("pack_1251.txt"));
    // The tool bar's button runs the same command.
    Shown seen;
    answers.expectMessage(&seen);
    QTest::mouseClick(find<QToolBar>("ToolBar1")->widgetForAction(action("ToolButtonCheck")), Qt::LeftButton);
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(seen.text, QStringLiteral("Ошибок не обнаружено."));
    EXPECT_EQ(rows(), QStringList{QString()});
    EXPECT_TRUE(statusField().isEmpty());
    expectOutput(true);
}

TEST_F(MainWindowTest, AFailedCheckIsNeverCountedAsErrors) {
    const std::pair<double, const char*> cases[] = {
        {-1.0, "Невозможно открыть файл\n" FIXTURES_DIR "/pack_1251.txt"},
        {-2.0, "Неизвестный формат файла"},
        {-3.0, "Невозможно удалить временный файл!"},
        {-4.0, "Проверку файла не удалось завершить"},
    };
    create();
    open(fixture("pack_1251.txt"));
    for (const auto& [result, message] : cases) {
        // First a clean check, so that saving is on and a report is there.
        check.result = 0.00001;
        check.writesReport = true;
        check.report = " [1:1] Предупреждение: x\r\n";
        runCheck();
        expectOutput(true);

        check.result = result;
        check.writesReport = false;
        const Shown seen = runCheck();
        EXPECT_EQ(seen.caption, QStringLiteral("Ошибка")) << result;
        EXPECT_EQ(seen.text, QString::fromUtf8(message)) << result;
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        expectOutput(false);
        EXPECT_EQ(rows(), QStringList{QString()}) << result;
        EXPECT_EQ(readBytes(reportPath()), check.report) << "the report of the last completed check stays";
    }
}

const QString kReportUnread = QStringLiteral("Невозможно прочитать отчёт проверки\n%1\n%2\n"
                                             "Файлы отчёта в папке данных не заменены.");

// A check that wrote no report is not read as the one before it.
TEST_F(MainWindowTest, AMissingReportIsSaidSo) {
    check.result = 1.0;
    check.report = "\xC4 [5:2] x\r\n";
    create();
    open(fixture("pack_1251.txt"));
    runCheck();
    ASSERT_EQ(rows().size(), 1);
    check.result = 2.0;
    check.writesReport = false;
    Shown count, missing;
    answers.expectMessage(&count);
    answers.expectMessage(&missing);
    press(Qt::Key_F9);
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(count.text, QStringLiteral("Обнаружены ошибки! ( 2 )"));
    EXPECT_EQ(missing.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(missing.text, kReportUnread.arg(reportPath(), reasonOf(ENOENT)));
    EXPECT_EQ(rows(), QStringList{QString()});
}

// Through the library itself: a file that is gone by the time of the
// check, or that may no longer be read, is one it cannot open.
TEST_F(MainWindowTest, TheLibrarySaysWhenTheFileIsGone) {
    const QString file = data.filePath(QStringLiteral("00001.txt"));
    const std::function<void()> ways[] = {
        [&] { ASSERT_TRUE(QFile::remove(file)); },
        [&] { ASSERT_TRUE(QFile::setPermissions(file, QFile::WriteOwner)); },
    };
    for (const auto& takeAway : ways) {
        QFile::remove(file);
        QFile::copy(fixture("pack_1251.txt"), file);
        create({}, true);
        open(file);
        takeAway();
        const test_support::PermissionsBind bound;
        const Shown seen = runCheck();
        EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(seen.text, QStringLiteral("Невозможно открыть файл\n") + file);
        expectOutput(false);
        EXPECT_EQ(rows(), QStringList{QString()});
        EXPECT_EQ(text()->lineCount(), kPackLines.size()) << "the text opened stays";
    }
}

const QString kReportFolderRefused = QStringLiteral("Проверку файла не удалось завершить\n"
                                                   "Невозможно записать файлы отчёта в папку\n%1\n%2");

// A check that could not be completed because its report could not be
// written says why, naming the folder the user knows, the data folder, not
// the window's own hidden one that the library writes in; when the folder
// takes files, the general message stays.
TEST_F(MainWindowTest, ACheckThatCannotWriteItsReportSaysWhereAndWhy) {
    check.result = -4.0;
    check.writesReport = false;
    create();
    open(fixture("pack_1251.txt"));
    const QString work = workFolders().value(0);
    {
        const test_support::FileSizeLimit full(1024);
        EXPECT_EQ(runCheck().text, kReportFolderRefused.arg(data.path(), reasonOf(EFBIG)));
    }
    check.then = [] { errno = ENOSPC; };  // as the library leaves it on a full disk
    EXPECT_EQ(runCheck().text, kReportFolderRefused.arg(data.path(), reasonOf(ENOSPC)));
    check.then = {};
    EXPECT_EQ(runCheck().text, QStringLiteral("Проверку файла не удалось завершить"));
    EXPECT_TRUE(answers.allAnswered());
    const auto files = [](const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(files(work), QStringList{QStringLiteral("file.tmp")}) << "nothing is left of what tried the folder";
    EXPECT_EQ(files(data.path()), QStringList{QStringLiteral("veskor.INI")});
}

// The window's own folder removed while the library checks (by hand, or
// by a copy on another machine): what could not be written or read there
// is named where the user looks for it, in the data folder, with why, and
// the report files there, the earlier check's, are said to stay so.
TEST_F(MainWindowTest, AWorkingFolderRemovedDuringACheckIsNotNamed) {
    create();
    open(fixture("pack_1251.txt"));
    writeBytes(reportPath(), "old");
    writeBytes(reportPath("errorskv.txt"), "old kv");
    const auto removeWorkFolder = [&] { ASSERT_TRUE(QDir(workFolders().value(0)).removeRecursively()); };
    check.during = removeWorkFolder;

    check.result = -4.0;
    check.then = [] { errno = ENOENT; };  // as the library leaves it for its report file
    EXPECT_EQ(runCheck().text, kReportFolderRefused.arg(data.path(), reasonOf(ENOENT)));

    check.result = 1.0;
    check.then = {};
    Shown count, missing;
    answers.expectMessage(&count);
    answers.expectMessage(&missing);
    press(Qt::Key_F9);
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(count.text, QStringLiteral("Обнаружены ошибки! ( 1 )"));
    EXPECT_EQ(missing.text, kReportUnread.arg(reportPath(), reasonOf(ENOENT)));

    // Later, once the findings are listed and the first report file is on
    // its way into the data folder.
    check.during = {};
    check.report = "\xC4 [5:2] x\r\n";
    setReportsStepHook([&](ReportsStep step) {
        if (step == ReportsStep::TemporaryWritten) removeWorkFolder();
    });
    Shown notPut;
    answers.expectMessage(&count);
    answers.expectMessage(&notPut);
    press(Qt::Key_F9);
    setReportsStepHook({});
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(notPut.text, QStringLiteral("Невозможно записать файлы отчёта\n%1\n%2\n"
                                          "Не удаётся прочитать отчёт проверки: %3\nНи один из них не заменён.")
                               .arg(reportPath(), reportPath("errorskv.txt"), reasonOf(ENOENT)));
    EXPECT_EQ(readBytes(reportPath()), QByteArray("old"));
    EXPECT_EQ(readBytes(reportPath("errorskv.txt")), QByteArray("old kv"));
}

// Another user's link at a report file's name, there before the check or
// planted while the library checks, is never written through: the report
// takes its place. In that user's shared folder, where it may not, the
// user is told, and neither report file goes in.
TEST_F(MainWindowTest, AnotherUsersLinkAtAReportFileIsNeverWrittenThrough) {
    const QTemporaryDir elsewhere;
    const QString mine = elsewhere.filePath(QStringLiteral("mine.txt"));
    if (!plantOthersLink(mine, elsewhere.filePath(QStringLiteral("probe"))))
        GTEST_SKIP() << "this user cannot give a link to another";
    check.result = 1.0;
    check.report = "\xC4 [5:2] x\r\n";
    check.identities = "kv";
    create();
    open(fixture("pack_1251.txt"));
    const struct {
        const char* when;
        bool during;  // planted while the library checks
        bool shared;  // in that user's shared folder
    } cases[] = {
        {"before the check", false, false},
        {"while the library checks", true, false},
        {"before the check, in that user's shared folder", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        writeBytes(mine, "mine");
        QFile::remove(reportPath());
        writeBytes(reportPath("errorskv.txt"), "old kv");
        const auto plant = [&] {
            ASSERT_TRUE(plantOthersLink(mine, reportPath()));
            if (c.shared) {
                ASSERT_TRUE(test_support::shareAsOthers(data.path()));
            }
        };
        if (!c.during) plant();
        check.during = c.during ? std::function<void()>(plant) : std::function<void()>();
        Shown count, told;
        answers.expectMessage(&count);
        if (c.shared) answers.expectMessage(&told);
        press(Qt::Key_F9);
        ASSERT_TRUE(answers.allAnswered());
        EXPECT_EQ(count.text, QStringLiteral("Обнаружены ошибки! ( 1 )"));
        EXPECT_EQ(rows().size(), 1);
        EXPECT_EQ(readBytes(mine), QByteArray("mine"));
        EXPECT_EQ(QFileInfo(reportPath()).isSymLink(), c.shared);
        EXPECT_EQ(readBytes(reportPath("errorskv.txt")), c.shared ? QByteArray("old kv") : check.identities);
        if (c.shared) {
            EXPECT_EQ(told.text, QStringLiteral("Невозможно записать файлы отчёта\n%1\n%2\n"
                                                "Файл «%1» принадлежит другому пользователю: заменить его в этой "
                                                "папке нельзя.\nНи один из них не заменён.")
                                     .arg(reportPath(), reportPath("errorskv.txt")));
        } else {
            EXPECT_EQ(readBytes(reportPath()), check.report);
        }
    }
}

// A check whose report files cannot both be put into the data folder shows
// its findings all the same, and names the two report files with why. The
// two there stay as they were, both, unless the pair was already on its
// way: then the next start puts it in, both.
TEST_F(MainWindowTest, AReportPairThatCannotBePutIntoTheDataFolderIsNamedWithWhy) {
    check.result = 3.00012;
    check.report = readBytes(fixture("errors_3e_12w.txt"));
    check.identities = QByteArray(4096, 'k');
    create();
    open(fixture("pack_1251.txt"));
    writeBytes(reportPath(), "old");
    writeBytes(reportPath("errorskv.txt"), "old kv");
    const auto checked = [&] {
        Shown count, seen;
        answers.expectMessage(&count);
        answers.expectMessage(&seen);
        press(Qt::Key_F9);
        EXPECT_TRUE(answers.allAnswered());
        EXPECT_EQ(count.text, QStringLiteral("Обнаружены ошибки! ( 3 )"));
        EXPECT_EQ(rows().size(), 15) << "the findings are shown";
        EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        return seen.text;
    };
    const auto told = [&](const QString& why, const QString& then = QStringLiteral("Ни один из них не заменён.")) {
        return QStringLiteral("Невозможно записать файлы отчёта\n%1\n%2\n%3\n%4")
            .arg(reportPath(), reportPath("errorskv.txt"), why, then);
    };
    const auto expectBothAsTheyWere = [&] {
        EXPECT_EQ(readBytes(reportPath()), QByteArray("old"));
        EXPECT_EQ(readBytes(reportPath("errorskv.txt")), QByteArray("old kv"));
    };
    const QFile::Permissions writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

    // A data folder that takes no files.
    ASSERT_TRUE(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner));
    {
        const test_support::PermissionsBind bound;
        EXPECT_EQ(checked(), told(QString::fromStdString(
                                 fileio::reasonMakingIn(QFile::encodeName(data.path()).toStdString(), EACCES))));
    }
    ASSERT_TRUE(QFile::setPermissions(data.path(), writable));
    expectBothAsTheyWere();

    // Another user's report file, which this one may not write: neither goes in.
    ASSERT_TRUE(QFile::setPermissions(reportPath("errorskv.txt"), QFile::ReadOwner | QFile::ReadOther));
    {
        const test_support::PermissionsBind bound;
        EXPECT_EQ(checked(),
                  told(QStringLiteral("Файл «%1» доступен только для чтения.").arg(reportPath("errorskv.txt"))));
    }
    ASSERT_TRUE(QFile::setPermissions(reportPath("errorskv.txt"), QFile::ReadOwner | QFile::WriteOwner));
    expectBothAsTheyWere();

    // A folder where the put makes a hidden file of its own: named.
    const QString pair = reportPath(".errors.txt.pair");
    ASSERT_TRUE(QDir().mkdir(pair));
    EXPECT_EQ(checked(), told(QStringLiteral("Не удаётся удалить файл «%1»: Это папка, а не файл.").arg(pair)));
    ASSERT_TRUE(QDir().rmdir(pair));
    expectBothAsTheyWere();

    // A disk that fills once the library has written the report: with no
    // room for the first report file, or room for it and not the second.
    for (const rlim_t room : {16, 2048}) {
        std::optional<test_support::FileSizeLimit> full;
        check.then = [&] { full.emplace(room); };
        EXPECT_EQ(checked(), told(reasonOf(EFBIG))) << room;
        full.reset();
        expectBothAsTheyWere();
    }
    check.then = {};

    // A pair whose places cannot be taken once it is on its way.
    setReportsStepHook([&](ReportsStep step) {
        if (step == ReportsStep::Journaled) QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner);
    });
    {
        const test_support::PermissionsBind bound;
        EXPECT_EQ(checked(), told(reasonOf(EACCES), QStringLiteral("Замена будет завершена при следующей проверке "
                                                                   "или следующем запуске программы.")));
    }
    setReportsStepHook({});
    ASSERT_TRUE(QFile::setPermissions(data.path(), writable));
    expectBothAsTheyWere();
    finishStoppedPut(data.path());
    EXPECT_EQ(readBytes(reportPath()), check.report);
    EXPECT_EQ(readBytes(reportPath("errorskv.txt")), check.identities);

    check.report = "next\r\n";
    check.result = 1.0;
    runCheck();
    EXPECT_EQ(readBytes(reportPath()), check.report);
    EXPECT_EQ(readBytes(reportPath("errorskv.txt")), check.identities);
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("errors.txt"), QStringLiteral("errorskv.txt"), QStringLiteral("veskor.INI")}))
        << "nothing is left of the puts that failed";
}

// Two copies of the program on one data folder, each checking its own file:
// a check by one while the other's result box is open leaves each its own
// findings, read before the box, whatever goes meanwhile.
TEST_F(MainWindowTest, EachCopyListsTheFindingsOfItsOwnCheck) {
    check.result = 3.00012;
    check.report = readBytes(fixture("errors_3e_12w.txt"));
    otherCheck.result = 1.0;
    otherCheck.report = QByteArray::fromStdString(codec::fromUtf8("Д [6:2] Ошибка: другая\r\n"));
    create();
    open(fixture("pack_1251.txt"));
    const QString mineFolder = workFolders().value(0);
    createOther();
    openInOther(fixture("pack_866.txt"));

    Shown mine, theirs;
    answers.expect([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        mine = {box->windowTitle(), box->text(), box->icon()};
        // Meanwhile this copy's folder goes, as a copy on another machine,
        // whose locks are its own, sweeps it; the other checks its file.
        EXPECT_TRUE(QDir(mineFolder).removeRecursively());
        theirs = answerMeanwhile([&] { otherAction("MCheck")->trigger(); });
        box->accept();
    });
    press(Qt::Key_F9);
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(mine.text, QStringLiteral("Обнаружены ошибки! ( 3 )"));
    EXPECT_EQ(theirs.text, QStringLiteral("Обнаружены ошибки! ( 1 )"));
    const QStringList listed = codec::toQString(check.report.toStdString()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(rows(), listed.mid(0, 15));
    EXPECT_EQ(readBytes(reportPath()), otherCheck.report) << "the data folder's report is the other copy's, not the one listed";
    EXPECT_EQ(otherRows(), QStringList{QStringLiteral("Д [6:2] Ошибка: другая")});
    EXPECT_EQ(window->lineErrorFields(4), (QSet<int>{2, 3, 6})) << "the marks are its own";
}

// The text shown, the check and the save concern one content: a file
// changed on disk since it was opened is read again before it is checked,
// and the user is told.
TEST_F(MainWindowTest, AFileChangedDuringItsCheckMustBeCheckedAgain) {
    const QString path = data.filePath(QStringLiteral("00001.txt"));
    QFile::copy(fixture("pack_1251.txt"), path);
    QStringList changed = kPackLines;
    changed[4].replace(QStringLiteral("ПЕТРОВ="), QStringLiteral("ПЕТРОВСКИЙ="));
    const QByteArray changedBytes = QByteArray::fromStdString(codec::fromQString(changed.join(QStringLiteral("\r\n"))));
    check.result = 0.0;
    check.during = [&] { writeBytes(path, changedBytes); };
    create();
    open(path);
    Shown seen = runCheck();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(seen.caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(seen.text, QStringLiteral("Файл изменён во время проверки.\nПроверьте его ещё раз.\n") + path);
    expectOutput(false);
    EXPECT_TRUE(action("MCheck")->isEnabled());

    // Checked again, it is read first.
    check.during = {};
    Shown told;
    answers.expectMessage(&told);
    answers.expectMessage(&seen);
    press(Qt::Key_F9);
    waitForLoad();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(told.caption, QStringLiteral("Информация"));
    EXPECT_EQ(told.icon, QMessageBox::Information);
    EXPECT_EQ(told.text, QStringLiteral("Файл изменён после того, как был открыт, и прочитан заново.\n") + path);
    EXPECT_EQ(seen.text, QStringLiteral("Ошибок не обнаружено."));
    EXPECT_EQ(text()->toPlainText().split(u'\n'), changed);
    EXPECT_EQ(readBytes(copyPath()), changedBytes);
    expectOutput(true);
    EXPECT_EQ(check.calls, 2);
}

// The printout's control number is read from the file on disk: a file
// changed since its check is not printed with the text checked, but read
// again, to be checked again.
TEST_F(MainWindowTest, AFileChangedSinceItsCheckIsNotPrinted) {
    const QString path = data.filePath(QStringLiteral("00001.txt"));
    QFile::copy(fixture("pack_1251.txt"), path);
    check.result = 0.0;
    create();
    open(path);
    runCheck();
    ASSERT_TRUE(action("MPrint")->isEnabled());
    const QStringList changed = kPackLines.mid(0, 3);
    writeBytes(path, QByteArray::fromStdString(codec::fromQString(changed.join(QStringLiteral("\r\n")))));
    Shown told;
    answers.expectMessage(&told);
    press(Qt::Key_F6);
    waitForLoad();
    ASSERT_TRUE(answers.allAnswered()) << "no preview";
    EXPECT_EQ(told.caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(told.text, QStringLiteral("Файл изменён после проверки и прочитан заново.\nПроверьте его ещё раз.\n") + path);
    EXPECT_EQ(text()->toPlainText().split(u'\n'), changed);
    expectOutput(false);
    EXPECT_TRUE(action("MCheck")->isEnabled());
}

// The program's own copy, opened, is a file like any other: opening it does
// not change it, so its check does not find it changed and read it again.
TEST_F(MainWindowTest, TheProgramsOwnCopyIsCheckedSavedAndPrinted) {
    const QByteArray pack = readBytes(fixture("pack_1251.txt"));
    check.result = 3.00012;
    check.report = readBytes(fixture("errors_3e_12w.txt"));
    create();
    open(fixture("pack_1251.txt"));
    open(copyPath());
    ASSERT_TRUE(answers.allAnswered());
    Shown seen = runCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.allAnswered() && check.calls > 0; }, 5'000))
        << "not checked; told: " << seen.text.toStdString();
    EXPECT_EQ(seen.text, QStringLiteral("Обнаружены ошибки! ( 3 )"));
    EXPECT_EQ(check.file, codec::fromQString(copyPath()));
    EXPECT_EQ(rows().size(), 15);
    EXPECT_EQ(readBytes(copyPath()), pack);

    check.result = 0.0;
    seen = runCheck();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(seen.text, QStringLiteral("Ошибок не обнаружено."));
    expectOutput(true);
    const QString saved = data.filePath(QStringLiteral("saved.txt"));
    answers.expectFileDialog(saved);
    press(Qt::Key_F2);
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(readBytes(saved), pack);
    expectPreviewOnPrint();
    EXPECT_EQ(check.calls, 2);
}

// A file that changes again while it is read again is not read again and
// again: the user is told, and checks it once it has settled.
TEST_F(MainWindowTest, AFileThatKeepsChangingIsReadAgainOnlyOnce) {
    const QString path = data.filePath(QStringLiteral("00001.txt"));
    QFile::copy(fixture("pack_1251.txt"), path);
    const auto bytesOf = [](const QStringList& lines) {
        return QByteArray::fromStdString(codec::fromQString(lines.join(QStringLiteral("\r\n"))));
    };
    QStringList first = kPackLines;
    first[4].replace(QStringLiteral("ПЕТРОВ="), QStringLiteral("ПЕТРОВСКИЙ="));
    const QStringList second = kPackLines.mid(0, 3);
    check.result = 0.0;
    create();
    open(path);
    writeBytes(path, bytesOf(first));

    Shown told, warned;
    answers.expect([&](QWidget* w) {
        writeBytes(path, bytesOf(second));  // while the user reads that it was read again
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        told = {box->windowTitle(), box->text(), box->icon()};
        box->accept();
    });
    answers.expectMessage(&warned);
    press(Qt::Key_F9);
    waitForLoad();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(told.text, QStringLiteral("Файл изменён после того, как был открыт, и прочитан заново.\n") + path);
    EXPECT_EQ(warned.caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(warned.icon, QMessageBox::Warning);
    EXPECT_EQ(warned.text,
              QStringLiteral("Файл снова изменён после того, как был прочитан заново.\nПроверьте его ещё раз.\n") + path);
    EXPECT_EQ(check.calls, 0);
    EXPECT_EQ(text()->toPlainText().split(u'\n'), first);
    expectOutput(false);
    EXPECT_TRUE(action("MCheck")->isEnabled());

    // Settled, it is read again and checked.
    Shown seen;
    answers.expectMessage(&told);
    answers.expectMessage(&seen);
    press(Qt::Key_F9);
    waitForLoad();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(seen.text, QStringLiteral("Ошибок не обнаружено."));
    EXPECT_EQ(text()->toPlainText().split(u'\n'), second);
    EXPECT_EQ(check.calls, 1);
}

// ---- Through the library's own check --------------------------------------

// Packs the library judges as the test runs: their fill dates are today's,
// so that they stay valid whatever the year.
class LibraryCheckTest : public MainWindowTest {
protected:
    static QString pack(bool withErrors) {
        const QDate today = QDate::currentDate();
        const QString date = today.toString(QStringLiteral("dd/MM/yyyy"));
        const QString year = QString::number(today.year() - 1);
        const QString surname = withErrors ? QStringLiteral("ПЕТРОВ2") : QStringLiteral("ПЕТРОВ");
        const QString phone = withErrors ? QStringLiteral("12") : QStringLiteral("2001122");
        return QStringList{
            QStringLiteral("ЗГЛВ=1.3="),
            QStringLiteral("<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1="),
            QStringLiteral("ТИПД=ПУ-2=2= = = =>"),
            QStringLiteral("<ПУ-2=И=123456789= = =2=%1=%2=1234=%3=").arg(phone, date, year),
            QStringLiteral("ДВИЖ=%1=П=П=3150475A001PB8=01/05/%2=01= = = =").arg(surname, year),
            QStringLiteral("ДВИЖ=СИДОРОВА=А=В=4010180B003PB4= =01=01/06/%1= = =>").arg(year),
            QStringLiteral("<ПУ-2=О=123456789= = = = =%1=1234=%2=>").arg(date, year),
        }.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }

    // Writes a pack as "00001.txt", the name its pack number asks for, in a
    // folder of its own.
    QString writePack(const char* folder, bool withErrors, bool cp866 = false) {
        QDir(data.path()).mkpath(QString::fromUtf8(folder));
        const QString path = data.filePath(QString::fromUtf8(folder) + QStringLiteral("/00001.txt"));
        std::string bytes = codec::fromQString(pack(withErrors));
        if (cp866) bytes = toCp866(bytes);
        writeBytes(path, QByteArray::fromStdString(bytes));
        return path;
    }

    static std::string toCp866(const std::string& cp1251) {
        std::array<char, 256> table{};
        for (int b = 255; b >= 0; --b) {
            const std::string one(1, char(b));
            table[static_cast<unsigned char>(codec::cp866ToCp1251(one)[0])] = char(b);
        }
        std::string out;
        for (char c : cp1251) out += table[static_cast<unsigned char>(c)];
        return out;
    }

    QStringList report() const {
        const QByteArray bytes = readBytes(data.filePath(QStringLiteral("errors.txt")));
        QStringList lines = codec::toQString(bytes.toStdString()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        return lines;
    }
};

TEST_F(LibraryCheckTest, ACleanPackAllowsSavingAndPrinting) {
    create({}, true);
    open(writePack("Пачки ЭЗУЛ", false));  // the path crosses to the library in Windows-1251
    const Shown seen = runCheck();
    EXPECT_EQ(seen.caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(seen.text, QStringLiteral("Ошибок не обнаружено."));
    expectOutput(true);
    EXPECT_EQ(rows(), QStringList{QString()});
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("errors.txt"))));
}

TEST_F(LibraryCheckTest, APackWithErrorsIsCountedAndListedInEitherCodePage) {
    for (const bool cp866 : {false, true}) {
        create({}, true);
        open(writePack(cp866 ? "cp866" : "cp1251", true, cp866));
        const Shown seen = runCheck();
        const QStringList listed = report();
        const auto errorCount = std::count_if(listed.begin(), listed.end(),
                                              [](const QString& row) { return row.contains(QStringLiteral("] Ошибка:")); });
        ASSERT_GT(errorCount, 0);
        EXPECT_EQ(seen.caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(seen.text, QStringLiteral("Обнаружены ошибки! ( %1 )").arg(errorCount));
        expectOutput(false);
        EXPECT_EQ(rows(), listed);

        const auto surname = std::find_if(listed.begin(), listed.end(),
                                          [](const QString& row) { return row.startsWith(QStringLiteral("Д [5:2]")); });
        const int surnameRow = surname == listed.end() ? -1 : int(surname - listed.begin());
        ASSERT_GE(surnameRow, 0) << "the surname with a digit is reported";
        for (int r = 0; r < surnameRow; ++r) press(Qt::Key_Down);
        EXPECT_EQ(statusField(), QStringLiteral("ПУ-2 Фамилия"));
        EXPECT_EQ(fieldValue(), QStringLiteral("ПЕТРОВ2"));
        EXPECT_EQ(selectionLine(), 5);
    }
}

TEST_F(LibraryCheckTest, AFileThatChangedToAnUnknownFormatIsSaidSo) {
    create({}, true);
    const QString path = writePack("changed", false);
    open(path);
    writeBytes(path, "not a pack\r\n");
    // Read again before its check, it is refused as it would be when opened.
    Shown seen;
    answers.expectMessage(&seen);
    press(Qt::Key_F9);
    waitForLoad();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(seen.text, QStringLiteral("Неизвестный формат файла"));
    expectOutput(false);
    EXPECT_TRUE(text()->toPlainText().isEmpty()) << "nothing of the pack before it is left to check";
    EXPECT_FALSE(action("MCheck")->isEnabled());
}

// The library's own check of a file in a data folder that no longer takes
// files: the check, in the window's own folder, is done and its findings
// are shown; its report cannot go where the user looks for it, and the
// user is told where and why.
TEST_F(LibraryCheckTest, ACheckInADataFolderThatTakesNoFilesSaysWhereItsReportCouldNotGo) {
    create({}, true);
    open(writePack("pack", true));
    ASSERT_TRUE(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner));
    Shown count, seen;
    {
        const test_support::PermissionsBind bound;
        answers.expectMessage(&count);
        answers.expectMessage(&seen);
        press(Qt::Key_F9);
    }
    ASSERT_TRUE(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_TRUE(count.text.startsWith(QStringLiteral("Обнаружены ошибки! ( "))) << count.text.toStdString();
    EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(seen.text, QStringLiteral("Невозможно записать файлы отчёта\n%1\n%2\n%3\nНи один из них не заменён.")
                             .arg(reportPath(), reportPath("errorskv.txt"),
                                  QString::fromStdString(fileio::reasonMakingIn(
                                      QFile::encodeName(data.path()).toStdString(), EACCES))));
    const QStringList listed = rows();
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                            [](const QString& row) { return row.startsWith(QStringLiteral("Д [5:2]")); }))
        << "the findings are shown";
    EXPECT_FALSE(QFile::exists(reportPath()));
    expectOutput(false);
}

// Two copies on one data folder checking through the library: one starts
// its check while the other's is yet to be read. Each lists its own
// findings, and the two report files in the data folder are both those of
// the check that ended last.
TEST_F(LibraryCheckTest, TwoCopiesCheckingAtOnceKeepTheirFindingsAndOnePairOfReports) {
    createChecking([this](const char* fileName, const char* folder) {
        const double result = CHECKFILE(fileName, folder);
        otherAction("MCheck")->trigger();  // the other copy's check, before this one's is read
        return result;
    });
    createOther(true);
    open(writePack("mine", true));
    openInOther(writePack("theirs", false));
    Shown theirs, mine;
    answers.expectMessage(&theirs);
    answers.expectMessage(&mine);
    press(Qt::Key_F9);
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(theirs.text, QStringLiteral("Ошибок не обнаружено."));
    EXPECT_EQ(otherRows(), QStringList{QString()});
    EXPECT_TRUE(mine.text.startsWith(QStringLiteral("Обнаружены ошибки! ( "))) << mine.text.toStdString();
    const QStringList listed = report();
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                            [](const QString& row) { return row.startsWith(QStringLiteral("Д [5:2]")); }));
    EXPECT_EQ(rows(), listed);
    EXPECT_TRUE(readBytes(reportPath("errorskv.txt")).contains(QByteArray::fromStdString(codec::fromUtf8("ПЕТРОВ2"))))
        << "the errors of the same check, after the person's identity";
}

// Writes new bytes of the same length over a file and sets its times back
// to what they were, so that only the time of the change tells. A change
// within the tick of the file system's clock would not show even there, so
// the write is done again until it does.
void replaceKeepingTimes(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    struct stat before {}, after {};
    ASSERT_EQ(stat(name.constData(), &before), 0);
    ASSERT_EQ(qint64(before.st_size), bytes.size());
    const auto sameTime = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    do {
        writeBytes(path, bytes);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        ASSERT_EQ(stat(name.constData(), &after), 0);
    } while (sameTime(after.st_ctim, before.st_ctim));
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_TRUE(sameTime(after.st_mtim, before.st_mtim));
}

// A clean pack copied over one with errors after it was opened: the check
// reads the file again first, so that the text shown, the check's result
// and the copy saved are all the clean pack's. Neither the same length nor
// the time of the last write set back hides the change.
TEST_F(LibraryCheckTest, AFileReplacedAfterItWasOpenedIsReadAgainBeforeItsCheck) {
    const QByteArray clean = QByteArray::fromStdString(codec::fromQString(pack(false)));
    for (const bool sameLength : {false, true}) {
        SCOPED_TRACE(sameLength ? "same length, time set back" : "another length");
        create({}, true);
        const QString path = writePack(sameLength ? "same" : "other", true);
        if (sameLength) {
            // A digit for a letter: an error of the same length.
            const QString faulty = pack(false).replace(QStringLiteral("=ПЕТРОВ="), QStringLiteral("=ПЕТР0В="));
            writeBytes(path, QByteArray::fromStdString(codec::fromQString(faulty)));
        }
        open(path);
        ASSERT_TRUE(text()->toPlainText().contains(sameLength ? QStringLiteral("ПЕТР0В") : QStringLiteral("ПЕТРОВ2")));
        if (sameLength)
            replaceKeepingTimes(path, clean);
        else
            writeBytes(path, clean);

        Shown told, seen;
        answers.expectMessage(&told);
        answers.expectMessage(&seen);
        press(Qt::Key_F9);
        waitForLoad();
        ASSERT_TRUE(answers.allAnswered());
        EXPECT_EQ(told.text, QStringLiteral("Файл изменён после того, как был открыт, и прочитан заново.\n") + path);
        EXPECT_EQ(seen.text, QStringLiteral("Ошибок не обнаружено."));
        EXPECT_EQ(text()->toPlainText(), pack(false).trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        expectOutput(true);

        const QString target = data.filePath(QStringLiteral("saved %1.txt").arg(sameLength));
        answers.expectFileDialog(target);
        press(Qt::Key_F2);
        ASSERT_TRUE(answers.allAnswered());
        EXPECT_EQ(readBytes(target), clean);
    }
}

class SaveTest : public MainWindowTest {
protected:
    // Opens a file, checks it clean and chooses "Сохранить" with `target`.
    void openCheckedClean(const char* name) {
        check.result = 0.0;
        create();
        open(fixture(name));
        runCheck();
    }
    // Chooses "Сохранить" and `target` in its dialog; `then` queues what
    // follows the dialog.
    void save(const QString& target, const std::function<void()>& then = {}) {
        answers.expect([target](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            proposed = dialog->selectedFiles().value(0);
            filters = dialog->nameFilters();
            ModalAnswers::typeFileName(dialog, target);
        });
        if (then) then();
        press(Qt::Key_F2);
    }
    static inline QString proposed;
    static inline QStringList filters;
};

TEST_F(SaveTest, SavesTheWindows1251Copy) {
    openCheckedClean("pack_866.txt");
    const QString target = data.filePath(QStringLiteral("saved.txt"));
    save(target);
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("pack_866.txt"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("*.txt (*.txt)")});
    EXPECT_EQ(readBytes(target), readBytes(fixture("pack_1251.txt")));
}

TEST_F(SaveTest, OffersTheExtensionOfTheOpenedFile) {
    const QString ver = data.filePath(QStringLiteral("00042.ver"));
    QFile::copy(fixture("pack_1251.txt"), ver);
    check.result = 0.0;
    create();
    open(ver);
    runCheck();
    save(data.filePath(QStringLiteral("copy")));
    EXPECT_EQ(filters, QStringList{QStringLiteral("*.ver (*.ver)")});
    EXPECT_EQ(readBytes(data.filePath(QStringLiteral("copy.ver"))), readBytes(fixture("pack_1251.txt")));
}

TEST_F(SaveTest, AsksBeforeReplacingAFile) {
    openCheckedClean("pack_1251.txt");
    const QString target = data.filePath(QStringLiteral("existing.txt"));
    writeBytes(target, "keep me");

    Shown question;
    save(target, [&] { answers.expectMessage(&question, QStringLiteral("Нет")); });
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(question.caption, QStringLiteral("Вопрос"));
    EXPECT_EQ(readBytes(target), QByteArray("keep me"));

    save(target, [&] { answers.expectMessage(&question, QStringLiteral("Да")); });
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(readBytes(target), readBytes(fixture("pack_1251.txt")));
}

TEST_F(SaveTest, AFailedSaveIsSaidSo) {
    openCheckedClean("pack_1251.txt");
    ASSERT_TRUE(QFile::remove(copyPath()));
    Shown seen;
    save(data.filePath(QStringLiteral("saved.txt")), [&] { answers.expectMessage(&seen); });
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
    // The copy that went is named by the file it was taken of.
    EXPECT_EQ(seen.text, QStringLiteral("Невозможно сохранить файл\n%1\nНе удаётся прочитать временный файл «%2».")
                             .arg(data.filePath(QStringLiteral("saved.txt")), fixture("pack_1251.txt")));
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("saved.txt"))));
}

// Two copies on one data folder, each with a file of its own: "Сохранить"
// writes the file the window shows, whatever the other copy opened, and
// still does once the other copy is closed.
TEST_F(SaveTest, EachCopySavesTheFileItShows) {
    openCheckedClean("pack_1251.txt");
    const QString theirs = data.filePath(QStringLiteral("00017.txt"));
    writeBytes(theirs, QByteArray::fromStdString(codec::fromQString(kPackLines.mid(0, 3).join(QStringLiteral("\r\n")))));
    createOther();
    openInOther(theirs);
    save(data.filePath(QStringLiteral("saved.txt")));
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(readBytes(data.filePath(QStringLiteral("saved.txt"))), readBytes(fixture("pack_1251.txt")));
    EXPECT_EQ(text()->toPlainText().split(u'\n'), kPackLines);
}

TEST_F(SaveTest, ClosingAnotherCopyLeavesThisOnesCopy) {
    openCheckedClean("pack_1251.txt");
    createOther();
    openInOther(fixture("pack_866.txt"));
    other->close();
    save(data.filePath(QStringLiteral("saved.txt")));
    ASSERT_TRUE(answers.allAnswered()) << "saved without a word";
    EXPECT_EQ(readBytes(data.filePath(QStringLiteral("saved.txt"))), readBytes(fixture("pack_1251.txt")));
}

// The window's own folder removed while it runs (by hand, or by a copy on
// another machine, whose locks are its own, that took it for abandoned):
// the window makes another and goes on, and no message names a folder the
// user cannot see. The copy that "Сохранить" writes went with the folder:
// the file opened is read into the new one again.
TEST_F(SaveTest, AWorkingFolderRemovedWhileTheWindowRunsIsMadeAgain) {
    const QString path = data.filePath(QStringLiteral("00001.txt"));
    ASSERT_TRUE(QFile::copy(fixture("pack_866.txt"), path));
    check.result = 0.0;
    create();
    open(path);
    const auto removeFolder = [&] {
        const QStringList folders = workFolders();
        ASSERT_EQ(folders.size(), 1);
        ASSERT_TRUE(QDir(folders.front()).removeRecursively());
    };
    const QByteArray converted = readBytes(fixture("pack_1251.txt"));

    removeFolder();
    EXPECT_EQ(runCheck().text, QStringLiteral("Ошибок не обнаружено."));
    EXPECT_EQ(check.folder, codec::fromQString(workFolders().value(0) + u'/'));
    EXPECT_EQ(readBytes(reportPath()), check.report);
    expectOutput(true);
    save(data.filePath(QStringLiteral("saved.txt")));
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(readBytes(data.filePath(QStringLiteral("saved.txt"))), converted);

    removeFolder();
    save(data.filePath(QStringLiteral("saved again.txt")));
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(readBytes(data.filePath(QStringLiteral("saved again.txt"))), converted);

    removeFolder();
    open(fixture("pack_1251.txt"));
    EXPECT_EQ(text()->toPlainText().split(u'\n'), kPackLines);
    EXPECT_EQ(readBytes(copyPath()), converted);
}

// A window whose folder went, in a data folder that now takes no folder,
// says so naming the data folder, for its save and for its check.
TEST_F(SaveTest, AWorkingFolderThatCannotBeMadeAgainIsToldByTheDataFolder) {
    openCheckedClean("pack_1251.txt");
    const QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("saved.txt"));
    ASSERT_TRUE(QDir(workFolders().value(0)).removeRecursively());
    const QString why =
        QString::fromStdString(fileio::reasonMakingIn(QFile::encodeName(data.path()).toStdString(), EACCES));
    ASSERT_TRUE(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner));
    Shown checked, saved;
    {
        const test_support::PermissionsBind bound;
        save(target, [&] { answers.expectMessage(&saved); });
        checked = runCheck();
    }
    ASSERT_TRUE(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(checked.text, QStringLiteral("Проверку файла не удалось завершить\n") + why);
    EXPECT_EQ(saved.text, QStringLiteral("Невозможно сохранить файл\n%1\n%2").arg(target, why));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(check.calls, 1);
}

// A file changed since its check, whose copy went with the window's
// folder, is not saved: what was checked is gone. It is read again, to be
// checked again, and the user is told.
TEST_F(SaveTest, AFileChangedSinceItsCheckIsReadAgainWhenItsCopyWentWithTheFolder) {
    const QString path = data.filePath(QStringLiteral("00001.txt"));
    ASSERT_TRUE(QFile::copy(fixture("pack_1251.txt"), path));
    check.result = 0.0;
    create();
    open(path);
    runCheck();
    QStringList changed = kPackLines;
    changed[4].replace(QStringLiteral("ПЕТРОВ="), QStringLiteral("ПЕТРОВСКИЙ="));
    writeBytes(path, QByteArray::fromStdString(codec::fromQString(changed.join(QStringLiteral("\r\n")))));
    ASSERT_TRUE(QDir(workFolders().value(0)).removeRecursively());

    const QString target = data.filePath(QStringLiteral("saved.txt"));
    Shown seen;
    save(target, [&] { answers.expectMessage(&seen); });
    waitForLoad();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(seen.caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(seen.text, QStringLiteral("Файл изменён после проверки и прочитан заново.\nПроверьте его ещё раз.\n") + path);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(text()->toPlainText().split(u'\n'), changed);
    expectOutput(false);
}

// A disk that fills while the file is written leaves the file replaced as
// it was, and the user is told that it was not saved and why.
TEST_F(SaveTest, AFullDiskKeepsTheFileItWasToReplace) {
    openCheckedClean("pack_1251.txt");
    const QString target = data.filePath(QStringLiteral("existing.txt"));
    writeBytes(target, "keep me");
    Shown question, seen;
    {
        const test_support::FileSizeLimit full(16);
        save(target, [&] {
            answers.expectMessage(&question, QStringLiteral("Да"));
            answers.expectMessage(&seen);
        });
    }
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(readBytes(target), QByteArray("keep me"));
    EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.text, QStringLiteral("Невозможно сохранить файл\n%1\n%2").arg(target, reasonOf(EFBIG)));
}

// The copy that the text view shows is written whole or not at all: on a
// full disk the load says why and shows nothing; so it does in a data
// folder that takes no files, where the window's own folder cannot be made.
// The copy is named by the file opened: its folder is hidden.
TEST_F(MainWindowTest, ACopyThatCannotBeWrittenIsSaidSoWithItsReason) {
    create();
    Shown seen;
    {
        // Room for the settings file, not for the copy of the pack.
        const test_support::FileSizeLimit full(200);
        seen = openToMessage(fixture("pack_1251.txt"));
    }
    EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(seen.text,
              QStringLiteral("Невозможно записать временную копию файла\n%1\n%2").arg(fixture("pack_1251.txt"), reasonOf(EFBIG)));
    EXPECT_TRUE(text()->toPlainText().isEmpty());
    EXPECT_FALSE(action("MCheck")->isEnabled());
    EXPECT_FALSE(QFile::exists(copyPath()));

    create();
    ASSERT_TRUE(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner));
    {
        const test_support::PermissionsBind bound;
        Shown remembered;  // the folder of the file cannot be remembered either
        answers.expectFileDialog(fixture("pack_1251.txt"));
        answers.expectMessage(&seen);
        answers.expectMessage(&remembered);
        press(Qt::Key_F3);
        waitForLoad();
    }
    ASSERT_TRUE(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(seen.text, QStringLiteral("Невозможно записать временную копию файла\n%1\n%2")
                             .arg(fixture("pack_1251.txt"),
                                  QString::fromStdString(fileio::reasonMakingIn(
                                      QFile::encodeName(data.path()).toStdString(), EACCES))));
    EXPECT_TRUE(text()->toPlainText().isEmpty());
    EXPECT_FALSE(action("MCheck")->isEnabled());
    EXPECT_EQ(workFolders(), QStringList());
}

// The window's own folder removed while the copy is written into it: the
// load says why, naming the file opened, not the folder that went.
TEST_F(MainWindowTest, AWorkingFolderRemovedDuringAnOpenIsNotNamed) {
    create();
    fileio::setWriterStepHook([](fileio::WriterStep step, const std::filesystem::path& temporary) {
        if (step == fileio::WriterStep::Created && temporary.filename().native().starts_with(".file.tmp."))
            std::filesystem::remove_all(temporary.parent_path());
    });
    const Shown seen = openToMessage(fixture("pack_1251.txt"));
    fileio::setWriterStepHook({});
    EXPECT_EQ(seen.text,
              QStringLiteral("Невозможно записать временную копию файла\n%1\n%2").arg(fixture("pack_1251.txt"), reasonOf(ENOENT)));
    EXPECT_TRUE(text()->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, ClosingDeletesTheCopyAndItsFolder) {
    create();
    open(fixture("pack_1251.txt"));
    runCheck();
    ASSERT_TRUE(QFile::exists(copyPath()));
    window->close();
    EXPECT_EQ(workFolders(), QStringList());
}

// ---- Settings, help and the about box ------------------------------------

class ParamTest : public MainWindowTest {
protected:
    // Opens "Параметры" with F7 and lets `edit` work on it.
    void withParams(const std::function<void(QDialog*)>& edit) {
        answers.expect([edit](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Параметры"));
            edit(dialog);
        });
        press(Qt::Key_F7);
        ASSERT_TRUE(answers.allAnswered());
    }
    static QPushButton* button(QDialog* d, const char* text) {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text)) return b;
        return nullptr;
    }
    // Clicks a button of the dialog and answers the message that the click
    // opens: the answers wait for the dialog's own one to return.
    static Shown clickToMessage(QAbstractButton* button) {
        Shown seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                watch.stop();
                seen = {box->windowTitle(), box->text(), box->icon()};
                box->accept();
            }
        });
        watch.start(5);
        QTest::mouseClick(button, Qt::LeftButton);
        return seen;
    }
    bool toolBarFlat() const {
        const auto buttons = find<QToolBar>("ToolBar1")->findChildren<QToolButton*>();
        EXPECT_FALSE(buttons.isEmpty());
        return std::all_of(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->autoRaise(); });
    }
};

TEST_F(ParamTest, ShowsTheDefaultsWithoutASettingsFile) {
    create();
    EXPECT_TRUE(toolBarFlat());
    withParams([](QDialog* d) {
        EXPECT_EQ(d->findChild<QSpinBox*>(QStringLiteral("EditScale"))->value(), 100);
        EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("CheckBoxBut"))->isChecked());
        EXPECT_TRUE(d->findChild<QLineEdit*>(QStringLiteral("EditBossN"))->text().isEmpty());
        d->reject();
    });
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(ParamTest, OkWritesTheSettingsAndTheyStay) {
    create();
    withParams([](QDialog* d) {
        auto* boss = d->findChild<QLineEdit*>(QStringLiteral("EditBossN"));
        boss->setFocus();
        typeText(boss, QStringLiteral("Иванов И.И."));
        auto* scale = d->findChild<QSpinBox*>(QStringLiteral("EditScale"));
        scale->setFocus();
        for (int i = 0; i < 30; ++i) QTest::keyClick(scale, Qt::Key_Down);  // stops at 75
        EXPECT_EQ(scale->value(), 75);
        QTest::mouseClick(d->findChild<QCheckBox*>(QStringLiteral("CheckBoxBut")), Qt::LeftButton);
        QTest::mouseClick(button(d, "OK"), Qt::LeftButton);
    });
    EXPECT_FALSE(toolBarFlat()) << "the tool bar is raised at once";
    const QByteArray ini = readBytes(iniPath());
    EXPECT_TRUE(ini.contains("PrinterScale=75\r\n"));
    EXPECT_TRUE(ini.contains("ButFlat=0\r\n"));
    EXPECT_TRUE(ini.contains("BossName=" + QByteArray::fromStdString(codec::fromUtf8("Иванов И.И.")) + "\r\n"));

    // A new window reads them back.
    create();
    EXPECT_FALSE(toolBarFlat());
    withParams([](QDialog* d) {
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("EditBossN"))->text(), QStringLiteral("Иванов И.И."));
        EXPECT_EQ(d->findChild<QSpinBox*>(QStringLiteral("EditScale"))->value(), 75);
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("CheckBoxBut"))->isChecked());
        d->reject();
    });
}

TEST_F(ParamTest, CancelAndEscapeWriteNothing) {
    writeBytes(iniPath(), "[MAIN]\r\nBossName=A\r\n");
    create();
    withParams([](QDialog* d) {
        auto* boss = d->findChild<QLineEdit*>(QStringLiteral("EditBossN"));
        boss->setFocus();
        typeText(boss, QStringLiteral("BC"));
        QTest::mouseClick(d->findChild<QCheckBox*>(QStringLiteral("CheckBoxBut")), Qt::LeftButton);
        QTest::mouseClick(button(d, "Отмена"), Qt::LeftButton);
    });
    EXPECT_TRUE(toolBarFlat()) << "an unsaved change does not stay";
    withParams([](QDialog* d) {
        auto* boss = d->findChild<QLineEdit*>(QStringLiteral("EditBossN"));
        EXPECT_EQ(boss->text(), QStringLiteral("A")) << "the dialog shows the file again";
        boss->setFocus();
        typeText(boss, QStringLiteral("D"));
        QTest::keyClick(boss, Qt::Key_Escape);
    });
    EXPECT_EQ(readBytes(iniPath()), QByteArray("[MAIN]\r\nBossName=A\r\n"));
}

// A settings file that is there but cannot be read keeps its keys: neither
// the folder remembered after each open nor "OK" writes over it. The user
// is told once, when it is first found so; an "OK" that cannot save is
// told each time, and the dialog keeps what was typed.
TEST_F(ParamTest, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
    const QByteArray keys = "[MAIN]\r\nBossName=A\r\nPrinterScale=80\r\n";
    writeBytes(iniPath(), keys);
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFile::WriteOwner));
    {
        const test_support::PermissionsBind bound;
        Shown unreadable;
        answers.expectMessage(&unreadable);
        create();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.allAnswered(); }, 10'000));
        EXPECT_EQ(unreadable.caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(unreadable.text, QStringLiteral("Невозможно прочитать параметры из файла\n%1\n"
                                                  "Файл не удаётся прочитать. Нет прав доступа.")
                                       .arg(iniPath()));
        for (int i = 0; i < 2; ++i) open(fixture("pack_1251.txt"));
        EXPECT_TRUE(answers.allAnswered()) << "told once";
        for (int i = 0; i < 2; ++i) {
            Shown refused;
            withParams([&](QDialog* d) {
                auto* boss = d->findChild<QLineEdit*>(QStringLiteral("EditBossN"));
                boss->setFocus();
                typeText(boss, QStringLiteral("B"));
                refused = clickToMessage(button(d, "OK"));
                EXPECT_TRUE(d->isVisible());
                QTest::mouseClick(button(d, "Отмена"), Qt::LeftButton);
            });
            EXPECT_EQ(refused.text, QStringLiteral("Невозможно записать параметры в файл\n%1\n"
                                                   "Файл не удаётся прочитать. Нет прав доступа. "
                                                   "Чтобы его содержимое не пропало, он не перезаписан.")
                                        .arg(iniPath()));
        }
    }
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(readBytes(iniPath()), keys);
}

// Settings that cannot be written whole are told with the reason: at the
// first open of a run, whose folder is remembered unasked, and after every
// "OK"; the file keeps what it held.
TEST_F(ParamTest, SettingsThatCannotBeSavedAreToldWhy) {
    // Longer than the room left, where the copy of a pack fits.
    const QByteArray keys = "[MAIN]\r\nBossName=" + QByteArray(500, 'A') + "\r\n";
    writeBytes(iniPath(), keys);
    create();
    const QString told = QStringLiteral("Невозможно записать параметры в файл\n%1\n%2").arg(iniPath(), reasonOf(EFBIG));
    Shown seen;
    answers.expectFileDialog(fixture("pack_1251.txt"));
    answers.expectMessage(&seen);
    {
        const test_support::FileSizeLimit full(400);
        press(Qt::Key_F3);
        waitForLoad();
        EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(seen.text, told);
        open(fixture("pack_866.txt"));
        EXPECT_EQ(answers.unexpected(), 0) << "told once";
    }
    withParams([&](QDialog* d) {
        auto* bux = d->findChild<QLineEdit*>(QStringLiteral("EditBuxN"));
        bux->setFocus();
        typeText(bux, QStringLiteral("B"));
        {
            const test_support::FileSizeLimit full(16);
            seen = clickToMessage(button(d, "OK"));
        }
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(button(d, "Отмена"), Qt::LeftButton);
    });
    EXPECT_EQ(seen.text, told);
    EXPECT_EQ(readBytes(iniPath()), keys);
}

// A settings file the user may not write is told at the first open of a
// run, as one that cannot be read is, not at every open.
TEST_F(ParamTest, AReadOnlySettingsFileIsToldOnceARun) {
    const QByteArray keys = "[MAIN]\r\nBossName=A\r\n";
    writeBytes(iniPath(), keys);
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFile::ReadOwner));
    {
        const test_support::PermissionsBind bound;
        create();
        Shown seen;
        answers.expectFileDialog(fixture("pack_1251.txt"));
        answers.expectMessage(&seen);
        press(Qt::Key_F3);
        waitForLoad();
        EXPECT_EQ(seen.caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(seen.text, QStringLiteral("Невозможно записать параметры в файл\n%1\n"
                                            "Файл доступен только для чтения.")
                                 .arg(iniPath()));
        open(fixture("pack_866.txt"));
        EXPECT_EQ(answers.unexpected(), 0) << "told once";
    }
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(readBytes(iniPath()), keys);
}

// Two copies on one data folder, each with "Параметры" open: "OK" in one
// writes what was changed in it, and keeps what the other saved meanwhile.
TEST_F(ParamTest, OkKeepsWhatAnotherCopySavedMeanwhile) {
    writeBytes(iniPath(), "[MAIN]\r\nBossName=A\r\nPrinterScale=90\r\n");
    create();
    createOther();
    withParams([&](QDialog* mine) {
        auto* theirs = other->findChild<ParamDialog*>();
        ASSERT_NE(theirs, nullptr);
        theirs->show();
        auto* boss = theirs->findChild<QLineEdit*>(QStringLiteral("EditBossN"));
        boss->setFocus();
        typeText(boss, QStringLiteral("Б"));
        QTest::mouseClick(button(theirs, "OK"), Qt::LeftButton);
        ASSERT_FALSE(theirs->isVisible());

        auto* scale = mine->findChild<QSpinBox*>(QStringLiteral("EditScale"));
        scale->setFocus();
        for (int i = 0; i < 5; ++i) QTest::keyClick(scale, Qt::Key_Down);
        QTest::mouseClick(button(mine, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(readSetting(iniPath(), int(SettingId::BossName)), QStringLiteral("AБ"));
    EXPECT_EQ(readSetting(iniPath(), int(SettingId::PrinterScale)), QStringLiteral("85"));
}

TEST_F(ParamTest, TheWindowFollowsTheFileWhenActivated) {
    create();
    writeBytes(iniPath(), "[MAIN]\r\nButFlat=0\r\n");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_FALSE(toolBarFlat());
}

TEST_F(ParamTest, AHandEditedScaleReadsAsItsDefault) {
    writeBytes(iniPath(), "[MAIN]\r\nPrinterScale=big\r\n");
    create();
    withParams([](QDialog* d) {
        EXPECT_EQ(d->findChild<QSpinBox*>(QStringLiteral("EditScale"))->value(), 100);
        d->reject();
    });
}

TEST_F(MainWindowTest, HelpOpensAtItsTopic) {
    create();
    press(Qt::Key_F1);
    auto* help = window->findChild<QTextBrowser*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->source().fragment(), QStringLiteral("1000"));
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Перечень ошибок")));
    help->window()->close();

    answers.expect([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_F1);
        qobject_cast<QDialog*>(w)->reject();
    });
    action("NParam")->trigger();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->source().fragment(), QStringLiteral("1100"));
}

// Clicks and keys reach the help through the window system, as the user's
// do, where a window that a modal dialog blocks gets none.
TEST_F(MainWindowTest, HelpFromTheSettingsDialogAnswersWhileTheDialogIsOpen) {
    create();
    bool dialogOpen = false;
    int topicTop = 0, afterHome = -1;
    bool helpClosed = false;
    answers.expect([&](QWidget* w) {
        QTest::keyClick(w, Qt::Key_F1);
        auto* browser = window->findChild<QTextBrowser*>();
        ASSERT_NE(browser, nullptr);
        QWidget* help = browser->window();
        ASSERT_TRUE(help->isVisible());
        // Small enough that the topic is scrolled to.
        help->resize(300, 150);
        browser->setSource(browser->source());
        topicTop = browser->verticalScrollBar()->value();
        QWindow* handle = help->windowHandle();
        ASSERT_NE(handle, nullptr);
        QTest::mouseClick(handle, Qt::LeftButton, {}, browser->viewport()->mapTo(help, QPoint(20, 20)));
        QTest::keyClick(handle, Qt::Key_Home);
        afterHome = browser->verticalScrollBar()->value();
        QTest::keyClick(handle, Qt::Key_Escape);
        helpClosed = !help->isVisible();
        dialogOpen = w->isVisible();
        qobject_cast<QDialog*>(w)->reject();
    });
    press(Qt::Key_F7);
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_TRUE(dialogOpen);
    EXPECT_GT(topicTop, 0) << "the help opens at its topic";
    EXPECT_EQ(afterHome, 0) << "the help scrolls";
    EXPECT_TRUE(helpClosed) << "the help closes";
}

TEST_F(MainWindowTest, TheAboutBoxClosesWithOk) {
    create();
    QString title, shown;
    answers.expect([&](QWidget* w) {
        title = w->windowTitle();
        for (QLabel* label : w->findChildren<QLabel*>()) shown += label->text();
        QPushButton* ok = w->findChild<QPushButton*>();
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    action("MAbout")->trigger();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(title, QStringLiteral("О программе"));
    EXPECT_TRUE(shown.contains(QStringLiteral(" Программа контроля данных персонифицированного учёта.")));
}

// ---- A second start of the program ---------------------------------------

TEST_F(MainWindowTest, ASecondStartBringsTheFirstWindowForward) {
    QTemporaryDir runtime, secondData;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    {
        instance::SingleInstance single(QStringLiteral("ORVEN.I_am_the_CtrlZUL!"));
        ASSERT_TRUE(single.isFirst());
        create();
        QObject::connect(&single, &instance::SingleInstance::activationRequested, window.get(),
                         &MainWindow::bringToFront);
        window->showMinimized();
        ASSERT_TRUE(window->isMinimized());

        QProcess second;
        second.setWorkingDirectory(secondData.path());
        second.start(QStringLiteral(VESKOR_PROGRAM), {QStringLiteral("EZUL\\")});
        QElapsedTimer clock;
        clock.start();
        while (second.state() != QProcess::NotRunning && clock.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            second.waitForFinished(20);
        }
        EXPECT_EQ(second.state(), QProcess::NotRunning);
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(QDir(secondData.path()).isEmpty()) << "the second start touches no file";
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
}  // namespace veskor
