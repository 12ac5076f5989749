#include <gtest/gtest.h>

#include "print_command.h"
#include "report_document.h"
#include "report_fixture_packs.h"
#include "report_preview.h"
#include "report_test_support.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace veskor::report;
using namespace report_fixtures;
using namespace report_support;

namespace {

constexpr char kControl[] = "1234ABCD";

ReportDocument documentOf(const QStringList& lines) {
    const auto content = buildReportContent(lines, QStringLiteral("1.3"), QString::fromLatin1(kControl));
    EXPECT_TRUE(content.has_value());
    return ReportDocument(content.value_or(ReportContent{}), {}, 100);
}

// Acts on the next modal window of type W once it is up: a dialog that
// exec() opens is reached this way while exec() waits for it.
// A window that never comes up, or never closes, fails the test after ten
// seconds instead of hanging it.
template <class W>
void whenModal(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ticks] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* window = qobject_cast<W*>(modal)) {
            timer->stop();
            timer->deleteLater();
            act(window);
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

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        preparePrinter(printer_);
    }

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
    const ReportDocument doc = documentOf(pu1Pack(1));
    ReportPreview window(doc, printer_);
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
    const ReportDocument doc = documentOf(pu2Pack({80}));
    ReportPreview window(doc, printer_);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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
    const ReportDocument doc = documentOf(pu1Pack(1));
    ReportPreview window(doc, printer_);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPrintPreviewWidget* preview = window.previewWidget();
    EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::FitInView);
    QTest::mouseClick(button(window, "ButtonWidth"), Qt::LeftButton);
    EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
    QTest::mouseClick(button(window, "Button100"), Qt::LeftButton);
    EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::CustomZoom);
    EXPECT_DOUBLE_EQ(preview->zoomFactor(), 1.0);
    QTest::mouseClick(button(window, "ButtonFit"), Qt::LeftButton);
    EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::FitInView);
}

TEST_F(Preview, PrintsThePagesItShowsAndTheSameEachTime) {
    const ReportDocument doc = documentOf(pu3Pack({{QStringLiteral("И")}, {QStringLiteral("К")}}));
    ReportPreview window(doc, printer_);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QStringList printed[2];
    for (int i = 0; i < 2; ++i) {
        const QString pdf = dir_.filePath(QStringLiteral("print%1.pdf").arg(i));
        printer_.setOutputFileName(pdf);
        QTest::mouseClick(button(window, "ButtonPrint"), Qt::LeftButton);
        printed[i] = pdfPageTexts(pdf);
    }
    ASSERT_EQ(printed[0].size(), window.pageCount());
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_TRUE(printed[0][0].contains(QStringLiteral("1 234 567")));
    EXPECT_FALSE(printed[0][0].contains(QStringLiteral("1  234")));
}

TEST_F(Preview, SavesTheReportAsPdf) {
    const ReportDocument doc = documentOf(pu2Pack({40}));
    ReportPreview window(doc, printer_);
    window.show();
    const QString pdf = dir_.filePath(QStringLiteral("saved.pdf"));
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->setDirectory(dir_.path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("saved"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QTest::mouseClick(button(window, "ButtonSave"), Qt::LeftButton);
    EXPECT_EQ(pdfPageCount(pdf), doc.pageCount());
    EXPECT_TRUE(pdfPageText(pdf, 3).contains(rowSurname(1, 40)));
}

TEST_F(Preview, ASavedReportLoadsBackIntoThePreview) {
    const ReportDocument doc = documentOf(pu2Pack({40}));
    {
        ReportPreview window(doc, printer_);
        window.show();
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

    const ReportDocument other = documentOf(pu1Pack(1));
    ReportPreview window(other, printer_);
    window.show();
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
    EXPECT_EQ(window.pageCount(), doc.pageCount());
    EXPECT_EQ(window.currentPage(), 1);

    // Printing now prints the loaded report.
    const QString pdf = dir_.filePath(QStringLiteral("loaded.pdf"));
    printer_.setOutputFileName(pdf);
    QTest::mouseClick(button(window, "ButtonPrint"), Qt::LeftButton);
    const QStringList pages = pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), doc.pageCount());
    EXPECT_TRUE(pages[2].contains(rowSurname(1, 40)));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Стр. 2")));
    EXPECT_TRUE(pages[2].contains(QString::fromLatin1(kControl)));

    // A file that is no saved report is refused; the pages stay.
    const QString junk = dir_.filePath(QStringLiteral("junk.zrp"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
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
    EXPECT_EQ(window.pageCount(), doc.pageCount());
}

TEST_F(Preview, APrinterThatFailsIsReported) {
    const ReportDocument doc = documentOf(pu1Pack(1));
    ReportPreview window(doc, printer_);
    window.show();
    printer_.setOutputFileName(dir_.filePath(QStringLiteral("missing/folder/out.pdf")));
    QString shown;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    QTest::mouseClick(button(window, "ButtonPrint"), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("Ошибка|Ошибка принтера!"));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(Preview, AFailedPrintLeavesThePrinterReadyForTheNext) {
    const ReportDocument doc = documentOf(pu1Pack(2));
    // No printer is installed and no file chosen yet: nowhere to print.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    preparePrinter(printer);
    ReportPreview window(doc, printer);
    window.show();
    QString shown;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    QTest::mouseClick(button(window, "ButtonPrint"), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("Ошибка принтера!"));

    // "Настройка принтера": the user chooses to print to a file, then prints.
    const QString pdf = dir_.filePath(QStringLiteral("after a failure.pdf"));
    printer.setOutputFileName(pdf);
    ASSERT_EQ(printer.outputFileName(), pdf) << "the printer takes the file chosen";
    QTest::mouseClick(button(window, "ButtonPrint"), Qt::LeftButton);
    EXPECT_EQ(pdfPageCount(pdf), doc.pageCount());
}

TEST_F(Preview, CloseButtonEndsThePreview) {
    const ReportDocument doc = documentOf(pu1Pack(1));
    ReportPreview window(doc, printer_);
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
        pages = window->pageCount();
        scale = window->document().scale();
        text = window->document().bands()[0].label(QStringLiteral("sheetsPu2"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ButtonClose")), Qt::LeftButton);
    });
    EXPECT_TRUE(printPack(request, nullptr));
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
        control = window->document().controlNumber();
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
