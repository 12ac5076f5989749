// An import and an archive move stopped at every moment of their commits, as
// a killed program or a power cut stops them. A child process works on a
// copy of the data folder and kills itself at one moment, each moment in
// turn (every sync of a file, every deletion or truncation of one), until a
// run ends by itself. After each kill the folder, opened again, holds each
// source file and each pack all or none: no row without its document, no
// document both in the working set and in the archive or in neither; every
// table file passes the integrity check; and once the program has started
// and closed again, no journal or super-journal is left beside the files.
#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "archive/pack_mover.h"
#include "import_faults.h"
#include "imports/pack_import.h"
#include "pack_fixture.h"
#include "table_integrity.h"

namespace pack_test {
namespace {

using ambrel::data_module::DataModule;

constexpr int kMostPoints = 1000;  // a run that never ends by itself is a fault


Status openTables(DataModule& data, const fs::path& folder) {
    auto& tables = data.tables();
    Status s = tables.makeDataFolders(false);
    if (s.ok()) s = ambrel::tables::writeDefaultActivityKinds(folder);
    if (s.ok()) s = tables.openWorkingTables();
    if (s.ok()) s = tables.openArchiveTables();
    if (s.ok()) s = tables.showWorkingSet();
    return s;
}

class BatchCrashTest : public PackTest {
protected:
    void TearDown() override {
        PackTest::TearDown();
        fs::remove_all(run());
    }

    fs::path run() const { return dir.string() + "-run"; }

    void copyFolder() {
        module.reset();  // the files are whole and closed while they are copied
        fs::remove_all(run());
        fs::copy(dir, run(), fs::copy_options::recursive);
    }

    // Runs the work in a child on a fresh copy of the folder, killed at the
    // nth moment; false when the run ended without reaching it.
    bool killedAt(int n, const std::function<bool(DataModule&)>& work) {
        copyFolder();
        const pid_t child = fork();
        if (child == 0) {
            RecordingFrontend quiet;
            DataModule data(run(), quiet);
            data.setClock([this] { return clock; });
            if (!openTables(data, run()).ok()) _exit(2);
            faulty_vfs::killAtPoint(n);
            const bool done = work(data);
            faulty_vfs::killAtPoint(0);
            _exit(done ? 0 : 3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run at moment " << n << " failed";
        return false;
    }

    // The copy as the next start of the program finds it.
    void openRun() {
        module = std::make_unique<DataModule>(run(), frontend);
        ASSERT_OK(openTables(*module, run()));
    }

    // A start rolls back every hot journal, so none of them is needed after
    // the close.
    void expectNoJournalsLeft() {
        for (const auto& entry : fs::recursive_directory_iterator(run())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find("-journal") == std::string::npos && name.find("-mj") == std::string::npos)
                << entry.path() << " is left, " << entry.file_size() << " bytes";
        }
    }

    void expectWholeFiles() {
        module.reset();
        expectNoJournalsLeft();
        for (const char* folder : {"OPER", "ARXIV"})
            for (const auto& entry : fs::directory_iterator(run() / folder))
                if (entry.path().extension() == ".cds") EXPECT_EQ(integrityOf(entry.path()), "ok") << entry.path();
    }

    int all(TableId id) { return t(id).count({}, Scope::AllRows); }

    // Each document of the table with its months and periods of service.
    void expectDocumentsWhole(TableId documents, TableId months, TableId service) {
        t(documents).forEach({}, Scope::AllRows, [&](const RowRef& document) {
            const std::int64_t key = document.value("IPU").asInteger();
            EXPECT_EQ(rowsOf(months, "IPU3", key), 12);
            EXPECT_EQ(rowsOf(service, "IPU3", key), 1);
        });
    }

    // Runs the work killed at every moment in turn, checking the folder after
    // each kill, and then once to its end and closed; the moments counted.
    int everyMoment(const std::function<bool(DataModule&)>& work, const std::function<void()>& check) {
        int n = 1;
        for (; n <= kMostPoints && killedAt(n, work); ++n) {
            SCOPED_TRACE("killed at moment " + std::to_string(n));
            openRun();
            EXPECT_EQ(import_test::strays(*module), 0);
            check();
            expectWholeFiles();
            if (HasFailure()) break;
        }
        if (!HasFailure()) {
            SCOPED_TRACE("run to its end");
            copyFolder();
            openRun();
            module->setClock([this] { return clock; });
            EXPECT_TRUE(work(*module));
            expectWholeFiles();
        }
        return n - 1;
    }
};

// Two files: one into the working set, one as a pack of the archive.
TEST_F(BatchCrashTest, AnImportKilledAtAnyMomentHoldsEachFileAllOrNone) {
    pu3("И", "СТАРОВ");
    service(date(2003, 1, 1), date(2003, 3, 31));
    const fs::path working = dir / "00012.txt", archived = dir / "00013.txt";
    std::ofstream(working, std::ios::binary) << codec::fromUtf8(import_test::kTwoIndividuals);
    std::string second = import_test::kTwoIndividuals;
    second.replace(second.find("=12= = =1="), 10, "=13= = =1=");
    std::ofstream(archived, std::ios::binary) << codec::fromUtf8(second);

    const int moments = everyMoment(
        [&](DataModule& data) {
            return !ambrel::imports::importFromText(data, working, false) && data.tables().showArchive().ok() &&
                   !ambrel::imports::importFromText(data, archived, true);
        },
        [&] {
            const int entered = all(TableId::OPU3) - 1;
            EXPECT_THAT(entered, ::testing::AnyOf(0, 2)) << "documents of the first file";
            expectDocumentsWhole(TableId::OPU3, TableId::OVznosy, TableId::OStaj);
            const int packs = all(TableId::APach);
            EXPECT_THAT(packs, ::testing::AnyOf(0, 1));
            EXPECT_EQ(all(TableId::APU3), 2 * packs) << "documents of the second file";
            expectDocumentsWhole(TableId::APU3, TableId::AVznosy, TableId::AStaj);
            if (packs == 1) EXPECT_EQ(entered, 2) << "the files are loaded in their order";
        });
    EXPECT_GT(moments, 10);
}

TEST_F(BatchCrashTest, AnArchiveMoveKilledAtAnyMomentHoldsEachPackOnOneSide) {
    twoPacks();
    const Generation g = generate();
    ASSERT_OK(g.failure);
    ASSERT_EQ(g.registry.size(), 2u);

    const int moments = everyMoment([&](DataModule& data) { return ambrel::archive::movePacksToArchive(data, g.registry).ok(); },
                                    [&] {
                                        const int questionnaires = all(TableId::APU1), individuals = all(TableId::APU3);
                                        EXPECT_THAT(questionnaires, ::testing::AnyOf(0, 2));
                                        EXPECT_EQ(all(TableId::OPU1), 2 - questionnaires);
                                        EXPECT_THAT(individuals, ::testing::AnyOf(0, 1));
                                        EXPECT_EQ(all(TableId::OPU3), 1 - individuals);
                                        expectDocumentsWhole(TableId::OPU3, TableId::OVznosy, TableId::OStaj);
                                        expectDocumentsWhole(TableId::APU3, TableId::AVznosy, TableId::AStaj);
                                        EXPECT_EQ(all(TableId::APach), (questionnaires > 0) + (individuals > 0));
                                        if (individuals > 0) EXPECT_EQ(questionnaires, 2) << "the packs move in their order";
                                    });
    EXPECT_GT(moments, 10);
}

}  // namespace
}  // namespace pack_test
