/*
 * Drives ReportPreview, its page view and printPack through their real widgets. Each test builds
 * content from fixture packs and opens the preview with a high-resolution printer set up by
 * preparePrinter. It waits until the background build has produced a document, then clicks tool
 * buttons or sends keys and checks page numbers, zoom modes, and the PDFs or saved reports
 * written. A dialog opened by exec() blocks the click until it closes, so it is answered by timers
 * set up beforehand in whenModal or MessageAnswers. The large-report tests hold the shared build
 * thread, or outlast it, to check that the window answers meanwhile and that saving and printing
 * wait for every page.
 */
#include <gtest/gtest.h>

#include "print_command.h"
#include "report_document.h"
#include "report_fixture_packs.h"
#include "report_page_view.h"
#include "report_preview.h"
#include "report_test_support.h"
#include "file_bytes.h"
#include "file_output/system_errors.h"
#include "file_size_limit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <utility>

using namespace veskor::report;
using namespace report_fixtures;
using namespace report_support;

namespace {

// The control number given to every preview here; the printed pages are searched for it.
constexpr char kControl[] = "1234ABCD";

ReportContent contentOf(const QStringList& lines) {
    const auto content = buildReportContent(lines, QStringLiteral("1.3"), QString::fromLatin1(kControl));
    EXPECT_TRUE(content.has_value());
    return content.value_or(ReportContent{});
}

// Waits until the preview has built its document and shows its pages. The
// bound only keeps a test from hanging: a long report under the sanitizers
// on a loaded machine takes well over ten seconds.
bool pagesShown(const ReportPreview& window) {
    // The document stays null until the build is done, so a non-null document means the pages can
    // be counted and shown.
    return QTest::qWaitFor([&] { return window.document() != nullptr; }, 120'000);
}

// Acts on the next modal window of type W once it is up: a dialog that
// exec() opens is reached this way while exec() waits for it.
// A window that never comes up, or never closes, fails the test after ten
// seconds instead of hanging it.
template <class W>
void whenModal(std::function<void(W*)> act) {
    // The timer lives on the heap and deletes itself, because whenModal returns before the dialog
    // comes up and the click that opens it then blocks.
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ticks] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* window = qobject_cast<W*>(modal)) {
            timer->stop();
            timer->deleteLater();
            act(window);
            // When act left the window open, reject is queued so that exec() returns and the click
            // that opened the window ends.
            if (window->isVisible()) QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
        } else if (++*ticks == 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected window did not come up";
            if (modal) QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        }
    });
    timer->start(10);
}

// Answers every message box that comes up while it lives, noting each one
// as its caption, "|" and its text: the question about replacing a file by
// clicking the button of the answer given, any other message by accepting
// it.
class MessageAnswers {
public:
    explicit MessageAnswers(QString answer = {}) : answer_(std::move(answer)) {
        // The timer is a member, so polling stops when the object goes out of scope at the end of
        // the case.
        QObject::connect(&timer_, &QTimer::timeout, [this] { answerShown(); });
        timer_.start(10);
    }
    const QStringList& seen() const { return seen_; }

private:
    void answerShown() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen_.append(box->windowTitle() + QLatin1Char('|') + box->text());
        const auto buttons = box->findChildren<QPushButton*>();
        const auto chosen = std::find_if(buttons.begin(), buttons.end(),
                                         [&](QPushButton* b) { return b->text() == answer_; });
        // Only a question box with a button of the answer's text gets that click; any other box,
        // or a question whose buttons lack that text, is accepted.
        if (box->icon() == QMessageBox::Question && chosen != buttons.end())
            QTest::mouseClick(*chosen, Qt::LeftButton);
        // The click may already have closed the box; accepting it is skipped then.
        if (box->isVisible()) box->accept();
    }

    QString answer_;
    QStringList seen_;
    QTimer timer_;
};

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test writes its PDFs and saved reports into this directory.
        ASSERT_TRUE(dir_.isValid());
        preparePrinter(printer_);
    }

    // Records a failure that names the button when no tool button has that object name.
    QToolButton* button(QWidget& window, const char* name) {
        auto* found = window.findChild<QToolButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QTemporaryDir dir_;
    QPrinter printer_{QPrinter::HighResolution};
};

}  // namespace

TEST_F(Preview, ShowsTheHintsOfItsTools) {
    ReportPreview window(contentOf(pu1Pack(1)), {}, 100, printer_);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Печать ЗУЛ"));
    const std::pair<const char*, const char16_t*> hints[] = {
        {"ButtonFit", u"Вместить"},
        {"Button100", u"100%"},
        {"ButtonWidth", u"Растянуть"},
        {"ButtonFirst", u"Первая страница"},
        {"ButtonPrev", u"Предыдущая страница"},
        {"ButtonNext", u"Следующая страница"},
        {"ButtonLast", u"Последняя страница"},
        {"ButtonSetup", u"Настройка принтера"},
        {"ButtonPrint", u"Печать"},
        {"ButtonSave", u"Сохранить"},
        {"ButtonLoad", u"Загрузить"},
    };
    for (const auto& [name, hint] : hints) EXPECT_EQ(button(window, name)->toolTip(), QString::fromUtf16(hint)) << name;
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("ButtonClose"))->text(), QStringLiteral("&Закрыть"));
}

TEST_F(Preview, PagesTurnByKeysAndButtons) {
    ReportPreview window(contentOf(pu2Pack({80})), {}, 100, printer_);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(pagesShown(window));
    // 80 rows fill sheets of 35, 40 and 5 rows; with the description page that makes 4 pages.
    ASSERT_EQ(window.pageCount(), 4);
    EXPECT_EQ(window.currentPage(), 1);
    auto* label = window.findChild<QLabel*>(QStringLiteral("LabelPage"));
    EXPECT_EQ(label->text(), QStringLiteral("Страница 1 из 4"));
    EXPECT_FALSE(button(window, "ButtonPrev")->isEnabled());

    QTest::keyClick(&window, Qt::Key_PageDown);
    EXPECT_EQ(window.currentPage(), 2);
    EXPECT_EQ(label->text(), QStringLiteral("Страница 2 из 4"));
    QTest::keyClick(&window, Qt::Key_End);
    EXPECT_EQ(window.currentPage(), 4);
    EXPECT_FALSE(button(window, "ButtonNext")->isEnabled());
    // PageDown on the last page leaves it there.
    QTest::keyClick(&window, Qt::Key_PageDown);
    EXPECT_EQ(window.currentPage(), 4);
    QTest::keyClick(&window, Qt::Key_PageUp);
    EXPECT_EQ(window.currentPage(), 3);
    QTest::keyClick(&window, Qt::Key_Home);
    EXPECT_EQ(window.currentPage(), 1);

    QTest::mouseClick(button(window, "ButtonNext"), Qt::LeftButton);
    QTest::mouseClick(button(window, "ButtonNext"), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), 3);
    QTest::mouseClick(button(window, "ButtonPrev"), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), 2);
    QTest::mouseClick(button(window, "ButtonLast"), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), 4);
    QTest::mouseClick(button(window, "ButtonFirst"), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), 1);
}

TEST_F(Preview, ZoomTools) {
    ReportPreview window(contentOf(pu1Pack(1)), {}, 100, printer_);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(pagesShown(window));
    ReportPageView* preview = window.pageView();
    using Zoom = ReportPageView::Zoom;
    EXPECT_EQ(preview->zoomMode(), Zoom::FitInView);
    QTest::mouseClick(button(window, "ButtonWidth"), Qt::LeftButton);
    EXPECT_EQ(preview->zoomMode(), Zoom::FitToWidth);
    QTest::mouseClick(button(window, "Button100"), Qt::LeftButton);
    EXPECT_EQ(preview->zoomMode(), Zoom::Custom);
    // "100%" switches to the custom mode with a factor of exactly 1.0.
    EXPECT_DOUBLE_EQ(preview->zoomFactor(), 1.0);
    QTest::mouseClick(button(window, "ButtonFit"), Qt::LeftButton);
    EXPECT_EQ(preview->zoomMode(), Zoom::FitInView);
}

TEST_F(Preview, PrintsThePagesItShowsAndTheSameEachTime) {
    ReportPreview window(contentOf(pu3Pack({{QStringLiteral("И")}, {QStringLiteral("К")}})), {}, 100, printer_);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(pagesShown(window));

    // Each click prints to its own PDF, so the two runs can be compared page by page.
    QStringList printed[2];
    for (int i = 0; i < 2; ++i) {
        const QString pdf = dir_.filePath(QStringLiteral("print%1.pdf").arg(i));
        printer_.setOutputFileName(pdf);
        QTest::mouseClick(button(window, "ButtonPrint"), Qt::LeftButton);
        printed[i] = pdfPageTexts(pdf);
    }
    ASSERT_EQ(printed[0].size(), window.pageCount());
    EXPECT_EQ(printed[0], printed[1]);
    // The first page shows the pack's sum 1234567 with its digits grouped by single spaces, and
    // never with a doubled one.
    EXPECT_TRUE(printed[0][0].contains(QStringLiteral("1 234 567")));
    EXPECT_FALSE(printed[0][0].contains(QStringLiteral("1  234")));
}

TEST_F(Preview, SavesTheReportAsPdf) {
    ReportPreview window(contentOf(pu2Pack({40})), {}, 100, printer_);
    window.show();
    ASSERT_TRUE(pagesShown(window));
    const QString pdf = dir_.filePath(QStringLiteral("saved.pdf"));
    // Set up before the click, because the click does not return until the save dialog closes.
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->setDirectory(dir_.path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("saved"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QTest::mouseClick(button(window, "ButtonSave"), Qt::LeftButton);
    EXPECT_EQ(pdfPageCount(pdf), window.pageCount());
    // Row 40 is on page 3: the description page, the first sheet with rows 1 to 35, then the
    // second sheet with rows 36 to 40.
    EXPECT_TRUE(pdfPageText(pdf, 3).contains(rowSurname(1, 40)));
}

TEST_F(Preview, TheSavedFileIsOfTheKindItsExtensionNames) {
    ReportPreview window(contentOf(pu2Pack({40})), {}, 100, printer_);
    window.show();
    ASSERT_TRUE(pagesShown(window));
    // The type chosen in the dialog decides only for a name without a known
    // extension, and adds its extension to a name without one.
    const struct {
        const char* typed;
        const char* filter;
        const char* written;
        bool savedReport;
    } cases[] = {
        {"typed.zrp", kPdfFilter, "typed.zrp", true},
        {"typed.PDF", kSavedReportFilter, "typed.PDF", false},
        {"plain", kSavedReportFilter, "plain.zrp", true},
        {"plain", kPdfFilter, "plain.pdf", false},
        {"other.txt", kSavedReportFilter, "other.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " as " + c.filter);
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(dir_.path());
            dialog->selectNameFilter(QString::fromUtf8(c.filter));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromLatin1(c.typed));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(button(window, "ButtonSave"), Qt::LeftButton);
        const QString written = dir_.filePath(QString::fromLatin1(c.written));
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A PDF begins with "%PDF-"; a saved report must not.
        EXPECT_EQ(file.read(5) == "%PDF-", !c.savedReport);
        if (c.savedReport) {
            // What "Загрузить" reads.
            const std::unique_ptr<ReportPages> loaded = loadReport(written);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->pageCount(), window.pageCount());
        } else {
            EXPECT_EQ(pdfPageCount(written), window.pageCount());
        }
    }
}

TEST_F(Preview, ASavedReportLoadsBackIntoThePreview) {
    int savedPages = 0;
    {
        // The first window is gone before the second opens, so the saved file alone carries its
        // pages.
        ReportPreview window(contentOf(pu2Pack({40})), {}, 100, printer_);
        window.show();
        ASSERT_TRUE(pagesShown(window));
        savedPages = window.pageCount();
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(dir_.path());
            dialog->selectNameFilter(QString::fromUtf8(kSavedReportFilter));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("kept"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(button(window, "ButtonSave"), Qt::LeftButton);
    }
    const QString saved = dir_.filePath(QStringLiteral("kept.zrp"));
    ASSERT_TRUE(QFile::exists(saved));

    ReportPreview window(contentOf(pu1Pack(1)), {}, 100, printer_);
    window.show();
    ASSERT_TRUE(pagesShown(window));
    // One ПУ-1 document gives the description page and one sheet.
    ASSERT_EQ(window.pageCount(), 2);
    const auto load = [&](const QString& fileName) {
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(fileName);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(button(window, "ButtonLoad"), Qt::LeftButton);
    };
    load(saved);
    EXPECT_EQ(window.pageCount(), savedPages);
    // Loading a report goes back to its first page.
    EXPECT_EQ(window.currentPage(), 1);

    // Printing now prints the loaded report.
    const QString pdf = dir_.filePath(QStringLiteral("loaded.pdf"));
    printer_.setOutputFileName(pdf);
    QTest::mouseClick(button(window, "ButtonPrint"), Qt::LeftButton);
    const QStringList pages = pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), savedPages);
    // The row surname exists only in the loaded report, not in the ПУ-1 content this window was
    // opened with; the third page is its second sheet, with its page mark and the control number.
    EXPECT_TRUE(pages[2].contains(rowSurname(1, 40)));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Стр. 2")));
    EXPECT_TRUE(pages[2].contains(QString::fromLatin1(kControl)));

    // A file that is no saved report is refused; the pages stay.
    const QString junk = dir_.filePath(QStringLiteral("junk.zrp"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A pack's header line in a file named as a saved report, which the load refuses.
    file.write("ЗГЛВ=1.3=\r\n");
    file.close();
    QString shown;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    load(junk);
    // The message comes after the file dialog; wait for it to be handled.
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 5000);
    EXPECT_EQ(shown, QStringLiteral("Неизвестный формат файла"));
    EXPECT_EQ(window.pageCount(), savedPages);
}

// A file that is there is replaced only once the user agrees, asked once
// about the very name written, whether its extension was typed or added;
// "Нет" leaves it as it was.
TEST_F(Preview, ReplacingAFileIsAskedAboutTheNameWritten) {
    ReportPreview window(contentOf(pu1Pack(1)), {}, 100, printer_);
    window.show();
    ASSERT_TRUE(pagesShown(window));
    const QByteArray before("the file before");
    const struct {
        const char* filter;
        const char* typed;
        const char* answer;
    } cases[] = {
        {kPdfFilter, "keep", "Нет"},        {kPdfFilter, "keep.pdf", "Нет"},
        {kPdfFilter, "keep", "Да"},         {kPdfFilter, "keep.pdf", "Да"},
        {kSavedReportFilter, "keep", "Нет"}, {kSavedReportFilter, "keep.zrp", "Нет"},
        {kSavedReportFilter, "keep", "Да"},  {kSavedReportFilter, "keep.zrp", "Да"},
    };
    for (const auto& c : cases) {
        const bool report = c.filter == kSavedReportFilter;
        SCOPED_TRACE(std::string(c.typed) + " as " + c.filter + ", answered " + c.answer);
        const QString kept = dir_.filePath(report ? QStringLiteral("keep.zrp") : QStringLiteral("keep.pdf"));
        test_support::writeBytes(kept, before);
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(dir_.path());
            dialog->selectNameFilter(QString::fromUtf8(c.filter));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->clear();
            // The name is typed and confirmed with Return, as a user would, rather than set and
            // accepted directly.
            QTest::keyClicks(name, QString::fromLatin1(c.typed));
            QTest::keyClick(name, Qt::Key_Return);
        });
        const MessageAnswers answers(QString::fromUtf8(c.answer));
        QTest::mouseClick(button(window, "ButtonSave"), Qt::LeftButton);
        // Exactly one question is asked, naming the full path written, whether the extension was
        // typed or added.
        EXPECT_EQ(answers.seen(),
                  QStringList{QStringLiteral("Вопрос|Файл %1 уже существует.\nЗаменить его?").arg(kept)});
        if (QString::fromUtf8(c.answer) == QStringLiteral("Нет")) {
            EXPECT_EQ(test_support::readBytes(kept), before);
        } else if (report) {
            const std::unique_ptr<ReportPages> loaded = loadReport(kept);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->pageCount(), window.pageCount());
        } else {
            EXPECT_EQ(pdfPageCount(kept), window.pageCount());
        }
        const QStringList written = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
        // Afterwards the directory holds only that file, so nothing else is left behind by the
        // save.
        EXPECT_EQ(written, QStringList{QFileInfo(kept).fileName()}) << "nothing else is written";
        // Removed so the next case starts from an empty directory.
        QFile::remove(kept);
    }
}

// A saved report written over an earlier one on a disk that fills keeps
// the earlier one whole, and the user is told that it was not saved and why.
// Either kind of file the preview saves is written whole: on a full disk
// the file it was to replace keeps its bytes, and the user is told why.
TEST_F(Preview, AFullDiskKeepsTheSavedFileItWasToReplace) {
    ReportPreview window(contentOf(pu1Pack(1)), {}, 100, printer_);
    window.show();
    ASSERT_TRUE(pagesShown(window));
    for (const char* filter : {kSavedReportFilter, kPdfFilter}) {
        const bool report = filter == kSavedReportFilter;
        SCOPED_TRACE(report ? "saved report" : "PDF");
        const QString saved = dir_.filePath(report ? QStringLiteral("kept.zrp") : QStringLiteral("kept.pdf"));
        test_support::writeBytes(saved, "the file before");
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(dir_.path());
            dialog->selectNameFilter(QString::fromUtf8(filter));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("kept"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const MessageAnswers answers(QStringLiteral("Да"));
        {
            // While this object lives, the save fails with the EFBIG reason that the message is
            // compared against.
            const test_support::FileSizeLimit full(10);
            QTest::mouseClick(button(window, "ButtonSave"), Qt::LeftButton);
            // Two messages come: the question about replacing, answered "Да", then the error; the
            // limit must hold until both are seen.
            QTRY_VERIFY_WITH_TIMEOUT(answers.seen().size() == 2, 10000);
        }
        EXPECT_EQ(answers.seen().back(), QStringLiteral("Ошибка|Невозможно сохранить файл\n%1\n%2")
                                             .arg(saved, QString::fromStdString(fileio::reasonText(EFBIG))));
        // The bytes written before the save are all still there.
        EXPECT_EQ(test_support::readBytes(saved), QByteArray("the file before"));
    }
}

TEST_F(Preview, APrinterThatFailsIsReported) {
    ReportPreview window(contentOf(pu1Pack(1)), {}, 100, printer_);
    window.show();
    ASSERT_TRUE(pagesShown(window));
    // The folder does not exist, so the printer cannot open its output file.
    printer_.setOutputFileName(dir_.filePath(QStringLiteral("missing/folder/out.pdf")));
    QString shown;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    QTest::mouseClick(button(window, "ButtonPrint"), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("Ошибка|Ошибка принтера!"));
    // A failed print leaves the preview open.
    EXPECT_TRUE(window.isVisible());
}

TEST_F(Preview, AFailedPrintLeavesThePrinterReadyForTheNext) {
    // No printer is installed and no file chosen yet: nowhere to print.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    preparePrinter(printer);
    ReportPreview window(contentOf(pu1Pack(2)), {}, 100, printer);
    window.show();
    ASSERT_TRUE(pagesShown(window));
    QString shown;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    QTest::mouseClick(button(window, "ButtonPrint"), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("Ошибка принтера!"));

    // "Настройка принтера": the user chooses to print to a file, then prints.
    const QString pdf = dir_.filePath(QStringLiteral("after a failure.pdf"));
    // Choosing a file after the failure is enough for the next print to succeed.
    printer.setOutputFileName(pdf);
    ASSERT_EQ(printer.outputFileName(), pdf) << "the printer takes the file chosen";
    QTest::mouseClick(button(window, "ButtonPrint"), Qt::LeftButton);
    // The whole report is printed, as many pages as the preview shows.
    EXPECT_EQ(pdfPageCount(pdf), window.pageCount());
}

TEST_F(Preview, CloseButtonEndsThePreview) {
    ReportPreview window(contentOf(pu1Pack(1)), {}, 100, printer_);
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ButtonClose")), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Preview, PrintCommandOpensTheBuiltReportModally) {
    PrintRequest request{pu2Pack({36}), QStringLiteral("1.3"), dir_.filePath(QStringLiteral("00017.txt")), {}, 75,
                         [](const char*) { return kControl; }};
    int pages = 0;
    double scale = 0;
    QString text;
    whenModal<ReportPreview>([&](ReportPreview* window) {
        ASSERT_TRUE(pagesShown(*window));
        pages = window->pageCount();
        scale = window->document()->scale();
        text = window->document()->bands()[0].label(QStringLiteral("sheetsPu2"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ButtonClose")), Qt::LeftButton);
    });
    EXPECT_TRUE(printPack(request, nullptr));
    // 36 rows fill a sheet of 35 and one of 1: two sheets, and with the description page three
    // pages; 75 percent gives a scale of 0.75.
    EXPECT_EQ(pages, 3);
    EXPECT_DOUBLE_EQ(scale, 0.75);
    EXPECT_EQ(text, QStringLiteral(" 2"));
}

TEST_F(Preview, PrintCommandTakesTheLibrarysControlNumberOfTheOpenedFile) {
    // A name in Cyrillic crosses to the library in Windows-1251.
    const QString fileName = dir_.filePath(QStringLiteral("пачка 00017.txt"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    PrintRequest request{pu1Pack(1), QStringLiteral("1.3"), fileName, {}, 100, {}};
    QString control;
    whenModal<ReportPreview>([&](ReportPreview* window) {
        ASSERT_TRUE(pagesShown(*window));
        control = window->document()->controlNumber();
        // Rejecting the modal preview ends its exec(), so printPack returns.
        window->reject();
    });
    EXPECT_TRUE(printPack(request, nullptr));
    EXPECT_EQ(control, QStringLiteral("61626300"));

    // A file that is gone has no control number: nothing is printed.
    request.sourceFileName = dir_.filePath(QStringLiteral("нет такого.txt"));
    QString shown;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    // printPack returns false when nothing was printed, after the error is shown.
    EXPECT_FALSE(printPack(request, nullptr));
    EXPECT_EQ(shown, QStringLiteral("Ошибка принтера!"));
}

TEST_F(Preview, PrintCommandReportsWhatStopsIt) {
    QStringList badCount = pu1Pack(1);
    badCount[2] = QStringLiteral("ТИПД=ПУ-1= = = = =>");
    const struct {
        QStringList lines;
        const char* control;
    } cases[] = {
        {pu1Pack(1), ""},        // the control number cannot be had
        {badCount, kControl},    // a sheet count that is no number
    };
    for (const auto& c : cases) {
        const char* control = c.control;
        PrintRequest request{c.lines, QStringLiteral("1.3"), dir_.filePath(QStringLiteral("00017.txt")), {}, 100,
                             [control](const char*) { return control; }};
        QString shown;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            shown = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        });
        EXPECT_FALSE(printPack(request, nullptr));
        EXPECT_EQ(shown, QStringLiteral("Ошибка|Ошибка принтера!"));
    }
}

// ---- A large report ---------------------------------------------------------

namespace {

// A ПУ-2 document as long as a document may be: its report takes a while to
// build, and its 2,502 pages would take seconds to draw all.
constexpr int kLongDocumentRows = 99'999;

// Keeps the thread that builds the previews' documents busy until released:
// a preview opened meanwhile is building its pages for as long as a test
// needs. Released at the latest when it goes, so that it must go before the
// preview, which waits for its build.
class HeldBuild {
public:
    HeldBuild() {
        // The task blocks the build thread until the semaphore is released; it keeps the semaphore
        // alive by its shared pointer, so it may outlast this object.
        reportBuildThread().start([gate = gate_] { gate->acquire(); });
    }
    ~HeldBuild() { release(); }
    void release() {
        // std::exchange makes a second call do nothing, so the gate is released once, whether by
        // release() or by the destructor.
        if (std::exchange(released_, true)) return;
        gate_->release();
    }

private:
    std::shared_ptr<QSemaphore> gate_ = std::make_shared<QSemaphore>();
    bool released_ = false;
};

// Pages that only note which of them were drawn.
class NotedPages : public ReportPages {
public:
    explicit NotedPages(int count) : count_(count) {}
    int pageCount() const override { return count_; }
    // Notes the 0-based index of each page drawn instead of drawing it.
    void paintPage(QPainter&, int index) const override { drawn.insert(index); }

    // Mutable because paintPage is const.
    mutable QSet<int> drawn;

private:
    int count_;
};

}  // namespace

TEST_F(Preview, AnswersKeysWhileALargeReportIsBuilt) {
    auto window = std::make_unique<ReportPreview>(contentOf(pu2Pack({kLongDocumentRows})), Signatures{}, 100, printer_);
    window->show();
    auto* progress = window->findChild<QProgressBar*>(QStringLiteral("BuildProgress"));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    bool closedWhileBuilding = false;
    QObject::connect(window.get(), &QDialog::rejected, [&] {
        // Checked as the window closes: the document is still null and the progress bar still
        // shown, so the key was handled before the build finished.
        closedWhileBuilding = window->document() == nullptr && !progress->isHidden();
    });
    // The key is posted, so it is handled by the event loop that QTRY spins, while the build runs
    // on its thread.
    QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    EXPECT_TRUE(closedWhileBuilding) << "the key waited for the pages";
    // Closed while building: the build is given up and waited for.
    window.reset();
}

TEST_F(Preview, SavingOrPrintingWhileThePagesAreBuiltWaitsForThemAll) {
    {
        // The window is declared before held, so it is destroyed after held, once the build is
        // released; otherwise it would wait for a build that cannot go on.
        std::unique_ptr<ReportPreview> window;
        HeldBuild held;
        window = std::make_unique<ReportPreview>(contentOf(pu2Pack({80})), Signatures{}, 100, printer_);
        window->show();
        auto* progress = window->findChild<QProgressBar*>(QStringLiteral("BuildProgress"));
        ASSERT_TRUE(progress->isVisible());
        // The name is asked at once; the build goes on once it is given.
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(dir_.path());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("early.zrp"));
            QMetaObject::invokeMethod(dialog, "accept");
            // Queued for the next pass of the event loop, which comes only once the save is
            // waiting for the pages.
            QTimer::singleShot(0, [&] { held.release(); });
        });
        QTest::mouseClick(button(*window, "ButtonSave"), Qt::LeftButton);
        // The click returned only after the pages were built and saved.
        EXPECT_FALSE(progress->isVisible());
        const std::unique_ptr<ReportPages> saved = loadReport(dir_.filePath(QStringLiteral("early.zrp")));
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->pageCount(), 4);
        EXPECT_EQ(window->pageCount(), 4);
    }
    {
        std::unique_ptr<ReportPreview> window;
        HeldBuild held;
        window = std::make_unique<ReportPreview>(contentOf(pu2Pack({80})), Signatures{}, 100, printer_);
        window->show();
        const QString pdf = dir_.filePath(QStringLiteral("early.pdf"));
        printer_.setOutputFileName(pdf);
        // Released only once the click waits.
        QTimer::singleShot(0, [&] { held.release(); });
        QTest::mouseClick(button(*window, "ButtonPrint"), Qt::LeftButton);
        EXPECT_EQ(pdfPageCount(pdf), 4);
        // Page 4 holds rows 76 to 80, the third sheet.
        EXPECT_TRUE(pdfPageText(pdf, 4).contains(rowSurname(1, 80)));
    }
}

TEST_F(Preview, ShowsTheFirstPageOfALargeReportOnceBuiltAndZoomsMeanwhile) {
    ReportPreview window(contentOf(pu2Pack({kLongDocumentRows})), {}, 100, printer_);
    window.resize(900, 700);
    window.show();
    auto* progress = window.findChild<QProgressBar*>(QStringLiteral("BuildProgress"));
    auto* label = window.findChild<QLabel*>(QStringLiteral("LabelPage"));
    EXPECT_TRUE(progress->isVisible());
    // Printing is offered at once and waits for the pages.
    EXPECT_TRUE(button(window, "ButtonPrint")->isEnabled());
    EXPECT_FALSE(button(window, "ButtonNext")->isEnabled());
    QTest::mouseClick(button(window, "ButtonWidth"), Qt::LeftButton);
    EXPECT_EQ(window.pageView()->zoomMode(), ReportPageView::Zoom::FitToWidth);

    ASSERT_TRUE(pagesShown(window));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(window.pageCount(), 2502);
    EXPECT_EQ(label->text(), QStringLiteral("Страница 1 из 2502"));
    EXPECT_TRUE(button(window, "ButtonPrint")->isEnabled());
    // The zoom chosen during the build is kept once the pages come.
    EXPECT_EQ(window.pageView()->zoomMode(), ReportPageView::Zoom::FitToWidth);
    QTest::keyClick(&window, Qt::Key_End);
    EXPECT_EQ(label->text(), QStringLiteral("Страница 2502 из 2502"));
}

TEST_F(Preview, DrawsOnlyThePagesInSight) {
    NotedPages pages(10'000);
    ReportPageView view;
    view.resize(600, 800);
    view.setPages(&pages);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto drawnOnGrab = [&] {
        pages.drawn.clear();
        // grab() paints the view at once, so drawn holds exactly the pages painted for it.
        view.grab();
        return pages.drawn;
    };
    // A whole page in the window: that page alone.
    EXPECT_EQ(drawnOnGrab(), QSet<int>{0});
    view.setCurrentPage(5000);
    EXPECT_EQ(view.currentPage(), 5000);
    // setCurrentPage counts from 1 and paintPage from 0: page 5000 draws index 4999.
    EXPECT_EQ(drawnOnGrab(), QSet<int>{4999});
    view.setCurrentPage(10'000);
    EXPECT_EQ(drawnOnGrab(), QSet<int>{9999});

    // Page by width: the page in sight and at most the top of the next.
    view.fitToWidth();
    view.setCurrentPage(7000);
    const QSet<int> drawn = drawnOnGrab();
    EXPECT_TRUE(drawn.contains(6999));
    EXPECT_LE(drawn.size(), 2);

    // Scrolled by the bar, the current page is the one that takes most of
    // the window.
    const QRectF page = view.pageRect(6999);
    // Scrolling by 0.8 of a page height from the top of page 7000 leaves page 7001 taking most of
    // the window, with the end of page 7000 still in sight.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + int(page.height() * 0.8));
    EXPECT_EQ(view.currentPage(), 7001);
    EXPECT_EQ(drawnOnGrab(), (QSet<int>{6999, 7000}));
}
