// The checking program on one ПУ-2 document of growing length: taking the
// file in, opening it in the main window as the user does, listing the
// findings of its check, and showing the record form at a row far down the
// document. Showing should cost the rows in view, the same for a thousand
// rows as for a million.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "codec/cp1251.h"
#include "codec/cp1251_qt.h"
#include "document_file.h"
#include "document_frames.h"
#include "field_access.h"
#include "form_source.h"
#include "main_window.h"
#include "pack_generator.h"
#include "print_command.h"
#include "record_form_view.h"
#include "report_content.h"
#include "report_preview.h"
#include "offscreen_main.h"

namespace {

// A generated pack written once per length.
class PackFiles {
public:
    QString path(long rows) {
        auto found = paths_.find(rows);
        if (found != paths_.end()) return found->second;
        const QString path = folder_.filePath(QStringLiteral("%1.txt").arg(rows));
        QFile file(path);
        const std::string bytes = packgen::movementPack(rows, false);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            return {};
        return paths_.emplace(rows, path).first->second;
    }
    QString copyPath() const { return folder_.filePath(QStringLiteral("file.tmp")); }

private:
    QTemporaryDir folder_;
    std::map<long, QString> paths_;
};

PackFiles& packFiles() {
    static PackFiles files;
    return files;
}

// The loaded document as the record forms read it.
class LoadedSource : public veskor::frames::FormSource {
public:
    explicit LoadedSource(veskor::LoadedDocument document) : document_(std::move(document)) {}

    const veskor::frames::RecordRuns& records() const override { return document_.records; }
    QString lineText(int i) const override { return document_.lines.value(i); }
    QString field(int i, int n, veskor::FieldMode mode) const override {
        return veskor::fieldOf(lineText(i), n, mode);
    }
    QString formatVersion() const override { return QStringLiteral("1.3"); }
    QSet<int> lineErrorFields(int) const override { return {}; }
    bool hasError(int, int) const override { return false; }

private:
    veskor::LoadedDocument document_;
};

void BM_LoadPack(benchmark::State& state) {
    const QString path = packFiles().path(state.range(0));
    if (path.isEmpty()) state.SkipWithError("the pack cannot be written");
    for (auto _ : state) {
        const veskor::LoadedDocument document = veskor::loadDocument(path, packFiles().copyPath());
        if (document.status != veskor::LoadStatus::Loaded) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(document.lines.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadPack)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Picks the file in the open dialog as soon as it shows, as a user types
// its name.
void answerOpenDialog(const QString& path) {
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return answerOpenDialog(path);
        const QFileInfo file(path);
        dialog->setDirectory(file.absolutePath());
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file.fileName());
        static_cast<QDialog*>(dialog)->accept();
    });
}

// The longest time the event loop went without answering while it waited
// for `done`: what the user feels as a window that does not answer.
template <class Done>
double longestStallMs(Done done) {
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
    });
    tick.start();
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(std::max(longest, sinceTick.elapsed()));
}

// "Выбрать" in the main window, from choosing the file to its first lines
// painted: reading beside the window, the temporary copy and filling the
// text view. The window's longest stall meanwhile is told as well.
void BM_OpenInWindow(benchmark::State& state) {
    const QString path = packFiles().path(state.range(0));
    QTemporaryDir data;
    veskor::MainWindow window({data.path(), data.filePath(QStringLiteral("veskor.INI")), {}, {}});
    window.resize(1000, 700);
    window.show();
    auto* open = window.findChild<QAction*>(QStringLiteral("MOpen"));
    auto* busy = window.findChild<QProgressBar*>(QStringLiteral("LoadProgress"));
    double stall = 0;
    for (auto _ : state) {
        answerOpenDialog(path);
        open->trigger();
        stall = std::max(stall, longestStallMs([busy] { return !busy->isVisible(); }));
        window.grab();
    }
    state.counters["longest_stall_ms"] = stall;
    if (window.lineCount() != state.range(0) + 4) state.SkipWithError("not opened");
}
BENCHMARK(BM_OpenInWindow)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Проверить" on a document whose check found an error in every row, up to
// the list of findings painted: reading the report, indexing it and filling
// the list. The library's own check is left out.
void BM_ListFindings(benchmark::State& state) {
    const long rows = state.range(0);
    const QString path = packFiles().path(rows);
    QTemporaryDir data;
    std::string report;
    for (long row = 0; row < rows; ++row)
        report += "\xC4 [" + std::to_string(5 + row) + ":5] " + codec::fromUtf8("Ошибка:Неверный страховой номер") + "\r\n";
    const auto check = [&](const char*, const char* folder) {
        QFile out(codec::toQString(folder) + QStringLiteral("errors.txt"));
        if (out.open(QIODevice::WriteOnly)) out.write(report.data(), qint64(report.size()));
        return double(rows);
    };
    veskor::MainWindow window({data.path(), data.filePath(QStringLiteral("veskor.INI")), {}, check});
    window.resize(1000, 700);
    window.show();
    answerOpenDialog(path);
    window.findChild<QAction*>(QStringLiteral("MOpen"))->trigger();
    auto* busy = window.findChild<QProgressBar*>(QStringLiteral("LoadProgress"));
    while (busy->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    auto* run = window.findChild<QAction*>(QStringLiteral("MCheck"));
    for (auto _ : state) {
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        });
        run->trigger();
        window.grab();
    }
}
BENCHMARK(BM_ListFindings)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Each step shows the form at another row, as moving through the errors
// does, and paints it.
void BM_ShowRowFarDown(benchmark::State& state) {
    const long rows = state.range(0);
    const LoadedSource source(veskor::loadDocument(packFiles().path(rows), packFiles().copyPath()));
    veskor::frames::RecordFormView view;
    view.setSource(&source);
    view.resize(1000, 700);
    view.show();
    constexpr int kHeader = 3;
    long step = 0;
    for (auto _ : state) {
        const int line = kHeader + int(rows - (step++ % 50) * (rows / 50));
        view.showRecord(line);
        view.grab();
    }
    if (view.framePU2()->grid()->model()->rowCount() != rows) state.SkipWithError("rows not shown");
}
BENCHMARK(BM_ShowRowFarDown)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);


// The lines of a generated pack as the text view holds them.
QStringList packLines(const std::string& bytes) {
    return QString::fromStdString(codec::toUtf8(bytes)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// "Печать" up to the preview's first page painted: the report's content
// taken from the lines, the preview opened, its pages built beside it and
// the first of them drawn. The window's longest stall meanwhile is told as
// well.
void BM_PreviewFirstPage(benchmark::State& state) {
    const QStringList lines = packLines(packgen::movementPack(state.range(0), false));
    QElapsedTimer step;
    double stall = 0;
    int pages = 0;
    for (auto _ : state) {
        step.start();
        auto content = veskor::report::buildReportContent(lines, QStringLiteral("1.3"), QStringLiteral("1234ABCD"));
        QPrinter printer(QPrinter::HighResolution);
        veskor::report::preparePrinter(printer);
        veskor::report::ReportPreview preview(std::move(*content), {}, 100, printer);
        preview.resize(1000, 800);
        preview.show();
        stall = std::max(stall, longestStallMs([&preview] { return preview.pageCount() > 0; }));
        preview.grab();
        state.SetIterationTime(double(step.elapsed()) / 1000);
        pages = preview.pageCount();
    }
    state.counters["longest_stall_ms"] = stall;
    if (pages < 2) state.SkipWithError("no pages");
}
BENCHMARK(BM_PreviewFirstPage)->Arg(1'000)->Arg(99'999)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The process's resident memory in megabytes, as /proc/self/statm counts it.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// "Печать" of a pack of ПУ-3 documents opened and closed five times, as a
// user previews a large pack again and again: the resident memory before
// the first preview, with each preview's pages built, and after each one
// closed. What a closed preview held should go back, whatever the count.
void BM_PreviewMemoryOverCycles(benchmark::State& state) {
    constexpr int kCycles = 5;
    veskor::report::PrintRequest request;
    request.lines = packLines(packgen::individualPack(state.range(0)));
    request.formatVersion = QStringLiteral("1.3");
    request.controlNumber = [](const char*) { return "1234ABCD"; };
    // Closes the preview once its pages are there.
    QTimer closer;
    double built = 0;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<veskor::report::ReportPreview*>(QApplication::activeModalWidget());
        if (!preview || preview->pageCount() == 0) return;
        built = residentMegabytes();
        preview->reject();
    });
    for (auto _ : state) {
        state.counters["before_mb"] = residentMegabytes();
        closer.start(10);
        for (int cycle = 1; cycle <= kCycles; ++cycle) {
            if (!veskor::report::printPack(request, nullptr)) state.SkipWithError("no preview");
            QCoreApplication::processEvents();
            state.counters["open" + std::to_string(cycle) + "_mb"] = built;
            state.counters["closed" + std::to_string(cycle) + "_mb"] = residentMegabytes();
        }
        closer.stop();
    }
}
BENCHMARK(BM_PreviewMemoryOverCycles)->Arg(100)->Arg(70'000)->Unit(benchmark::kSecond)->Iterations(1);
}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
