// The bulk commands as the user runs them: through the main window on the
// offscreen platform, from the menu's action to the end of its last dialog
// with the window's own repaints, each against the same work through the
// engine in the same run on a copy of the same data. The dialogs are
// answered as a user would answer them; the message boxes say Yes to moving
// the packs into the archive, No to loading the earlier version's data, and
// OK to everything else. Each benchmark's time is the window's; the counter
// "window/engine" is what the window costs beyond the engine (the goal is
// at most 1.5). The sizes are those of the engine benchmarks: 10,000 ПУ-1
// and 2,000 ПУ-3 to import, 2,000 ПУ-3 and a ПУ-2 of 7,955 rows to form,
// check and archive.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <functional>

#include "app/main_window.h"
#include "archive/archive_search.h"
#include "archive/pack_mover.h"
#include "checks/document_checks.h"
#include "checks/record_checks.h"
#include "data_folder.h"
#include "import_sources.h"
#include "imports/dbf_import.h"
#include "imports/pack_import.h"
#include "insurance_numbers.h"
#include "pack_writer/pack_numbering.h"
#include "pack_writer/pack_writer.h"
#include "register/register_commands.h"
#include "register/register_rules.h"
#include "offscreen_main.h"

using namespace ambrel;
using namespace datafolder;
using data_module::Answer;
using data_module::DataModule;
using data_module::Message;

namespace {

const int kYear = dataset::civil(dataset::today()).year - 1;  // the reporting year: the last one
constexpr int kIndividuals = 2000;
constexpr int kMovements = 7955;

// ---- the data ------------------------------------------------------------------

const fs::path& benchFolder() {
    static const benchfolder::TempFolder folder("window-bench-");
    return folder.path();
}

// The working set to form: a payer without faults, clean ПУ-3 documents with
// their month and service rows, one ПУ-2 with its movement rows; nothing
// checked yet.
const fs::path& workingSet() {
    static const fs::path folder = [] {
        const fs::path f = benchFolder() / "working";
        makeDataFolder(f);
        const std::vector<std::string> numbers = insuranceNumbers(std::max(kIndividuals, kMovements));
        const Value filled = Value::date(dataset::today());
        const Value year = Value::text(std::to_string(kYear));
        writeTable(f, TableId::OSV,
                   {{{"NKODUNN", Value::text("100000007")}, {"NKPL", Value::text("123456789")},
                     {"CNPL", text("ООО РОМАШКА")}, {"TELOK", Value::text("2001122")}, {"NPACH", Value::integer(1)}}});
        writeIndividuals(f, kIndividuals, kYear, 1500, 150, [&](int i) -> Row {
            return {{"CTIPF", text("И")}, {"CNZL", Value::text(numbers[std::size_t(i)])}, {"CFZL", text("ИВАНОВ")},
                    {"CIZL", text("И")},   {"COZL", text("И")},   {"CKKZL", Value::text("01")},
                    {"DDOC", filled},      {"PERIOD", Value::text("1234")}, {"GOD", year}};
        });
        writeMovements(f,
                       {{"CTIPF", text("И")}, {"CTELNAN", Value::text("2001122")}, {"DDOC", filled},
                        {"PERIOD", Value::text("1234")}, {"GOD", year}},
                       kMovements, [&](int i) -> Row {
                           return {{"CFZL", text("ПЕТРОВ")}, {"CIZL", text("П")}, {"COZL", text("П")},
                                   {"CNZL", Value::text(numbers[std::size_t(i)])}, {"DPRI", day(kYear, 5, 1)},
                                   {"NKVDP", Value::text("01")}};
                       });
        return f;
    }();
    return folder;
}

// A copy of a data folder of the run, or a new empty one, to work on.
fs::path copyOf(const fs::path& source) {
    const fs::path target = benchFolder() / "run";
    fs::remove_all(target);
    if (source.empty()) makeDataFolder(target);
    else fs::copy(source, target, fs::copy_options::recursive);
    return target;
}

// ---- the engine's work -------------------------------------------------------

// "Формирование электронных документов" without the window: the payer's
// check, the control pass of the chosen forms, the writer and, from the
// working set, the move into the archive.
void formAndMove(DataModule& data, pack_writer::FormChoice forms, bool move) {
    checks::Findings findings(data);
    if (checks::RecordChecks(data, findings).payer()) throw std::runtime_error("the payer has errors");
    findings.resetCounters();
    const checks::CheckRun pass = checks::DocumentChecks(data, findings).checkDocuments({forms.pu1, forms.pu2, forms.pu3});
    if (pass.status.isFailed()) throw std::runtime_error(pass.status.message());
    dataset::Table& payer = data.table(TableId::OSV);
    if (!pack_writer::startPackCounter(payer).ok()) throw std::runtime_error("the pack counter");
    const pack_writer::Generation g =
        pack_writer::generateElectronicDocuments(data, forms, insured_register::writerHooks(data.table(TableId::ZMAN)));
    if (!g.failure.ok()) throw std::runtime_error(g.failure.message());
    if (move)
        if (const dataset::Status s = archive::movePacksToArchive(data, g.registry); !s.ok())
            throw std::runtime_error(s.message());
}

// The working set formed and moved into the archive.
const fs::path& archivedSet() {
    static const fs::path folder = [] {
        const fs::path f = benchFolder() / "archived";
        fs::copy(workingSet(), f, fs::copy_options::recursive);
        OpenedData opened(f);
        formAndMove(opened.data, {}, true);
        return f;
    }();
    return folder;
}

// The archived pack of the ПУ-2: the biggest one.
std::int64_t movementPack(const dataset::Table& packs) {
    const dataset::RowRef pack = packs.lookup(dataset::whereEqual("TYPD", text("ПУ-2")), dataset::Scope::AllRows);
    if (!pack) throw std::runtime_error("no archived ПУ-2 pack");
    return pack.value("IPACH").asInteger();
}

void showPack(DataModule& data, std::int64_t key) {
    if (const dataset::Status s = archive::showFoundPack(data.table(TableId::APach), key); !s.ok())
        throw std::runtime_error(s.message());
}

// ---- the window ---------------------------------------------------------------

Answer answer(QWidget*, const Message& m) {
    if (m.text.find("Сбросить данные в архив?") != std::string::npos) return Answer::Yes;
    return m.buttons == data_module::Buttons::YesNo || m.buttons == data_module::Buttons::YesNoCancel ? Answer::No
                                                                                                      : Answer::Ok;
}

// Runs the action on the next modal window of that name as soon as it is
// shown.
void whenModal(const char* name, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->objectName() != QLatin1String(name)) return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// The file dialog answered with a path, typed as a user would.
void choose(const char* dialogName, const fs::path& path) {
    whenModal(dialogName, [path](QWidget* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        dialog->setDirectory(QString::fromStdString(path.parent_path().string()));
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path.filename().string()));
        static_cast<QDialog*>(dialog)->accept();
    });
}

void click(QWidget* window, const char* button) {
    window->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
}

// The dialog of making electronic documents: "OK" for the control pass,
// consent to leave out the erroneous documents when there are some, "OK"
// to write; then the window of the packs written closed.
void answerMakeDocuments() {
    whenModal("FormDoc", [](QWidget* dialog) {
        click(dialog, "ButtonOK");
        if (auto* consent = dialog->findChild<QAbstractButton*>(QStringLiteral("CheckBoxWErr")); consent->isEnabled())
            consent->click();
        whenModal("FormInfPach", [](QWidget* packs) { click(packs, "Button1"); });
        click(dialog, "ButtonOK");
    });
}

// The main window on a data folder, shown and activated, its tables open.
class Window {
public:
    explicit Window(const fs::path& folder) : window_(folder, folder, answer) {
        window_.show();
        window_.activateWindow();
        while (!window_.data().table(TableId::OSV).isOpen()) QApplication::processEvents();
        QApplication::processEvents();
    }
    app::MainWindow& operator*() { return window_; }
    app::MainWindow* operator->() { return &window_; }

    // The menu's command, until its last dialog is closed and the window has
    // painted what it shows after it.
    void run(const char* action) {
        window_.findChild<QAction*>(QString::fromLatin1(action))->trigger();
        QApplication::processEvents();
    }

private:
    app::MainWindow window_;
};

// ---- the comparison -------------------------------------------------------------

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same work through the engine and through the window, each on a fresh
// copy of the data: prepare opens what the work starts from untimed.
struct Comparison {
    fs::path data;  // empty: a new data folder
    std::function<void(DataModule&)> prepareEngine, engine;
    std::function<void(Window&)> prepareWindow, window;
    std::function<std::int64_t(DataModule&)> outcome;  // must be the same both ways
};

void compare(benchmark::State& state, const Comparison& c) {
    double engineTotal = 0, windowTotal = 0;
    for (auto _ : state) {
        std::int64_t byEngine = 0, byWindow = 0;
        try {
            {
                const fs::path folder = copyOf(c.data);
                QuietFrontend frontend;
                DataModule data(folder, frontend);
                openTables(data);
                if (c.prepareEngine) c.prepareEngine(data);
                engineTotal += secondsOf([&] { c.engine(data); });
                byEngine = c.outcome(data);
            }
            {
                Window window(copyOf(c.data));
                if (c.prepareWindow) c.prepareWindow(window);
                const double took = secondsOf([&] { c.window(window); });
                windowTotal += took;
                state.SetIterationTime(took);
                byWindow = c.outcome(window->data());
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        if (byEngine != byWindow) state.SkipWithError("the window did other work than the engine");
    }
    state.counters["engine_ms"] = 1000 * engineTotal / double(state.iterations());
    state.counters["window/engine"] = engineTotal > 0 ? windowTotal / engineTotal : 0;
}

std::int64_t rows(DataModule& data, TableId id) { return data.table(id).count({}, dataset::Scope::AllRows); }

std::int64_t importedRows(DataModule& data) {
    return rows(data, TableId::OPU1) + rows(data, TableId::OPU3) + rows(data, TableId::OVznosy) +
           rows(data, TableId::OStaj) + rows(data, TableId::APU1) + rows(data, TableId::APU3);
}

std::int64_t archivedRows(DataModule& data) {
    return rows(data, TableId::APach) + rows(data, TableId::APU2) + rows(data, TableId::ADvig) +
           rows(data, TableId::APU3) + rows(data, TableId::AVznosy);
}

std::int64_t packFileCount(DataModule& data) {
    const fs::path folder = pack_writer::packFolder(data.tables().dataFolder());
    if (!fs::exists(folder)) return 0;
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

// ---- the commands ---------------------------------------------------------------

void BM_WindowImportFromDbf(benchmark::State& state) {
    const fs::path folder = importsources::dbfFolderIn(benchFolder());
    Comparison c;
    c.engine = [&](DataModule& data) {
        const auto result = imports::importDbfFolder(data, folder, imports::DbfRun::Menu);
        if (!result.problems.empty()) throw std::runtime_error(result.problems.front());
    };
    c.window = [&](Window& w) {
        choose("FolderDialogDbf", folder);
        w.run("N8");
    };
    c.outcome = importedRows;
    compare(state, c);
}

// Both pack files, into the working set or each as a new archive pack.
void importText(benchmark::State& state, bool archive) {
    const std::vector<fs::path>& files = importsources::packFilesIn(benchFolder());
    Comparison c;
    c.prepareEngine = [&](DataModule& data) {
        if (archive) (void)data.tables().showArchive();
    };
    c.engine = [&](DataModule& data) {
        for (const fs::path& file : files)
            if (const auto told = imports::importFromText(data, file, archive)) throw std::runtime_error(told->text);
    };
    c.prepareWindow = [&](Window& w) {
        if (archive) w.run("MArxiv");
    };
    c.window = [&](Window& w) {
        for (const fs::path& file : files) {
            choose("OpenDialogImp", file);
            w.run("N11");
        }
    };
    c.outcome = importedRows;
    compare(state, c);
}

void BM_WindowImportFromText(benchmark::State& state) { importText(state, false); }
void BM_WindowImportArchivePacks(benchmark::State& state) { importText(state, true); }

// Every form written with its control pass, the packs moved into the archive.
void BM_WindowFormAndMove(benchmark::State& state) {
    Comparison c;
    c.data = workingSet();
    c.engine = [](DataModule& data) { formAndMove(data, {}, true); };
    c.window = [](Window& w) {
        answerMakeDocuments();
        w.run("MForm");
    };
    c.outcome = [](DataModule& data) { return archivedRows(data) + packFileCount(data); };
    compare(state, c);
}

// The archived ПУ-2 pack written again, with its control pass.
void BM_WindowFormArchivedPack(benchmark::State& state) {
    Comparison c;
    c.data = archivedSet();
    c.prepareEngine = [](DataModule& data) {
        (void)data.tables().showArchive();
        showPack(data, movementPack(data.table(TableId::APach)));
    };
    c.engine = [](DataModule& data) { formAndMove(data, {false, true, false}, false); };
    c.prepareWindow = [](Window& w) {
        w.run("MArxiv");
        showPack(w->data(), movementPack(w->data().table(TableId::APach)));
        QApplication::processEvents();
    };
    c.window = [](Window& w) {
        answerMakeDocuments();
        w.run("MForm");
    };
    c.outcome = packFileCount;
    compare(state, c);
}

// "Переформировать": the register of insured persons from the archive.
void BM_WindowRebuildRegister(benchmark::State& state) {
    Comparison c;
    c.data = archivedSet();
    c.engine = [](DataModule& data) {
        if (const dataset::Status s = insured_register::rebuildRegister(data.tables()); !s.ok())
            throw std::runtime_error(s.message());
    };
    c.window = [](Window& w) { w.run("N14"); };
    c.outcome = [](DataModule& data) { return rows(data, TableId::ZMAN); };
    compare(state, c);
}

// "Проверить всё" on documents never checked: every status written.
void BM_WindowCheckAll(benchmark::State& state) {
    Comparison c;
    c.data = workingSet();
    c.engine = [](DataModule& data) {
        checks::Findings findings(data);
        findings.clearErrorLists();
        const checks::CheckRun run = checks::DocumentChecks(data, findings).checkDocuments(checks::FormChoice::all());
        if (run.status.isFailed()) throw std::runtime_error(run.status.message());
    };
    c.window = [](Window& w) { w.run("N3"); };
    c.outcome = [](DataModule& data) {
        return data.table(TableId::OPU3).count(dataset::whereEqual("CSTATUS", Value::text("O")), dataset::Scope::AllRows);
    };
    compare(state, c);
}

#define WINDOW_BENCHMARK(name) BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)
WINDOW_BENCHMARK(BM_WindowImportFromDbf);
WINDOW_BENCHMARK(BM_WindowImportFromText);
WINDOW_BENCHMARK(BM_WindowImportArchivePacks);
WINDOW_BENCHMARK(BM_WindowFormAndMove);
WINDOW_BENCHMARK(BM_WindowFormArchivedPack);
WINDOW_BENCHMARK(BM_WindowRebuildRegister);
WINDOW_BENCHMARK(BM_WindowCheckAll);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
