// An import and an archive move stopped at every moment of their commits, as
// a killed program or a power cut stops them. A child process works on a
// copy of the data folder and kills itself at one moment, each moment in
// turn (every sync of a file, every deletion or truncation of one), until a
// run ends by itself. After each kill the folder, opened again, holds each
// source file and each pack all or none: no row without its document, no
// document both in the working set and in the archive or in neither; every
// table file passes the integrity check; and once the program has started
// and closed again, no journal or super-journal is left beside the files.
// The first run's load of the earlier version's data is whole or not there
// at all: the next start finds either all of it or the folder as it was
// before, a fresh one fresh again. Packs made again after a move cut short
// stand beside the moved ones in the pack folder without holding any
// document twice. Packs made with the program stopped at any moment, also
// right after a pack's name is put on the disk, are each recorded whole,
// with their files, or not at all.
#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>

#include "archive/pack_mover.h"
#include "archive/pack_numbers.h"
#include "file_output/whole_file.h"
#include "import_dbf_files.h"
#include "pack_writer/pack_plan.h"
#include "import_faults.h"
#include "imports/dbf_import.h"
#include "imports/pack_import.h"
#include "pack_file/pack_format.h"
#include "pack_fixture.h"
#include "table_integrity.h"
#include "tables/first_load.h"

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
    // nth moment; false when the run ended without reaching it. With
    // `fileMoments` a pack folder synced, a pack file about to be written
    // and one about to take its name count as moments too.
    bool killedAt(int n, const std::function<bool(DataModule&)>& work, bool fileMoments = false) {
        copyFolder();
        const pid_t child = fork();
        if (child == 0) {
            RecordingFrontend quiet;
            DataModule data(run(), quiet);
            data.setClock([this] { return clock; });
            if (!openTables(data, run()).ok()) _exit(2);
            if (fileMoments) {
                setFolderSync([](const fs::path& folder) {
                    const bool synced = fileio::syncToDisk(folder);
                    faulty_vfs::passMoment();
                    return synced;
                });
                setPackFileHook([](PackFileMoment, const fs::path&) { faulty_vfs::passMoment(); });
            }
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

    // The copy as the next start of the program finds it: whether it is a
    // first run is asked before the tables open, as the program asks.
    void openRun() {
        // The start sweeps what killed writers left.
        fileio::removeStaleTemporaries(packFolder(run()));
        module = std::make_unique<DataModule>(run(), frontend);
        firstRunAtStart = module->tables().firstRun();
        module->setClock([this] { return clock; });
        ASSERT_OK(openTables(*module, run()));
        // What a stopped forming left in the pack folder is put right, or told.
        startNotice = putRightAfterOpening(module->tables());
    }
    std::string startNotice;
    bool firstRunAtStart = false;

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
                if (entry.path().extension() == ".cds") {
                    EXPECT_EQ(integrityOf(entry.path()), "ok") << entry.path();
                }
    }

    int all(TableId id) { return t(id).count({}, Scope::AllRows); }

    // The pack files of the copy that hold each document line, by the line.
    std::map<std::string, std::vector<std::string>> filesOfDocuments() const {
        std::map<std::string, std::vector<std::string>> out;
        if (!fs::exists(packFolder(run()))) return out;
        for (const auto& entry : fs::directory_iterator(packFolder(run()))) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            packfile::forEachLine(text, [&](std::string_view line) {
                if (line.starts_with(codec::fromUtf8("<ПУ-")))
                    out[codec::toUtf8(line)].push_back(entry.path().filename().string());
            });
        }
        return out;
    }

    std::set<int> archivedNumbers() {
        std::set<int> out;
        t(TableId::APach).forEach({}, Scope::AllRows,
                                  [&](const RowRef& pack) { out.insert(std::stoi(pack.text("NOMPACH"))); });
        return out;
    }

    // Each document of the table with its months and periods of service.
    void expectDocumentsWhole(TableId documents, TableId months, TableId service) {
        t(documents).forEach({}, Scope::AllRows, [&](const RowRef& document) {
            const std::int64_t key = document.value("IPU").asInteger();
            EXPECT_EQ(rowsOf(months, "IPU3", key), 12);
            EXPECT_EQ(rowsOf(service, "IPU3", key), 1);
        });
    }

    // The rows of the fifteen tables a first run looks for, and the payer's
    // name, which a load overwrites.
    struct Contents {
        std::map<TableId, int> rows;
        std::string payer;
        bool operator==(const Contents&) const = default;
        friend void PrintTo(const Contents& c, std::ostream* out) {
            for (const auto& [id, n] : c.rows) *out << ambrel::tables::tableName(id) << " " << n << ", ";
            *out << "payer \"" << c.payer << "\"";
        }
    };
    Contents contents() {
        Contents c;
        for (TableId id : ambrel::tables::allTables())
            if (id != TableId::VIDD) c.rows[id] = all(id);
        if (c.rows[TableId::OSV] > 0) c.payer = codec::toUtf8(t(TableId::OSV).lookup({}, Scope::AllRows).text("CNPL"));
        return c;
    }
    // What the next start finds of the folder left by the work, or by no work.
    Contents contentsAfter(const std::function<bool(DataModule&)>& work) {
        EXPECT_FALSE(killedAt(0, work));
        openRun();
        return contents();
    }

    // The earlier version's folder at the first run, below the data folder:
    // the payer, the register, working and archived documents, each file
    // its own batch.
    void writeEarlierVersion() {
        const fs::path old = dir / "old";
        const auto file = [&](const char* path, const char* layout) {
            return dbf_files::DbfFile(old / path, dbf_files::layout(layout));
        };
        file("OPER/obshsved.dbf", "obshsved").add({{"NKPL", "123456789"}, {"CNPL", "ООО ЛАНДЫШ"}}).write();
        file("OPER/zlico.dbf", "zlico").add({{"CFZL", "ИВАНОВ"}, {"CNZL", "3010180A001PB8"}}).write();
        file("OPER/anketa.dbf", "anketa").add({{"CTIPF", "И"}, {"CFZL", "ИВАНОВ"}}).add({{"CTIPF", "И"}, {"CFZL", "ПЕТРОВ"}}).write();
        file("ARXIV/aranketa.dbf", "anketa").add({{"CTIPF", "И"}, {"CFZL", "СИДОРОВ"}, {"GODPACH", "2003"}, {"NOMPACH", "12"}}).write();
    }

    // Runs the work killed at every moment in turn, checking the folder after
    // each kill, and then once to its end and closed; the moments counted.
    // `afterKill`: what happens to the folder after the kill at a moment,
    // before the next start.
    int everyMoment(const std::function<bool(DataModule&)>& work, const std::function<void()>& check,
                    bool fileMoments = false, const std::function<void(int)>& afterKill = {}) {
        int n = 1;
        for (; n <= kMostPoints && killedAt(n, work, fileMoments); ++n) {
            SCOPED_TRACE("killed at moment " + std::to_string(n));
            if (afterKill) afterKill(n);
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

    // Each document line of the pack files stands in one file, and every
    // working-set document marked as packed in the file its number names;
    // how many lines there are.
    int eachLineInOneFile() {
        const auto documents = filesOfDocuments();
        for (const auto& [line, files] : documents) EXPECT_THAT(files, ::testing::SizeIs(1)) << line;
        for (const TableId id : {TableId::OPU1, TableId::OPU3})
            t(id).forEach(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows, [&](const RowRef& document) {
                const std::string name = packfile::packFileName(std::string(document.text("NOMPACH")), false);
                const std::string surname = document.text("CFZL");
                const auto line = std::find_if(documents.begin(), documents.end(), [&](const auto& entry) {
                    return entry.first.find(codec::toUtf8(surname)) != std::string::npos;
                });
                ASSERT_NE(line, documents.end()) << codec::toUtf8(surname) << " is in no file";
                EXPECT_THAT(line->second, ::testing::ElementsAre(name)) << codec::toUtf8(surname);
            });
        return int(documents.size());
    }

    // The record of pack files lost, as between two runs of the program.
    void loseRecord() {
        for (const auto& entry : fs::directory_iterator(run() / "OPER"))
            if (entry.path().filename().string().starts_with("TablePackFiles.cds")) fs::remove(entry.path());
    }

    // The start put right what the kill left: it told of nothing it could
    // not put right.
    void expectPutRight() {
        EXPECT_THAT(startNotice, ::testing::Not(::testing::HasSubstr("не удалось"))) << startNotice;
    }

    // A forming with nothing to write: no form chosen.
    void formingOfNothing() {
        const Generation g = generate({.pu1 = false, .pu2 = false, .pu3 = false});
        ASSERT_OK(g.failure);
        EXPECT_THAT(g.packs, ::testing::IsEmpty());
    }

    // Every archived document of a pack that stands in a pack file stands
    // in one file, and so do all the others of its pack: the pack is in the
    // files whole, or not at all.
    void archivedPacksWhole() {
        const auto documents = filesOfDocuments();
        std::map<std::int64_t, std::pair<int, int>> packs;  // IPACH: documents in one file, in none
        t(TableId::APU1).forEach({}, Scope::AllRows, [&](const RowRef& document) {
            const std::string surname = codec::toUtf8(document.text("CFZL"));
            std::set<std::string> in;
            for (const auto& [line, files] : documents)
                if (line.find("=" + surname + "=") != std::string::npos) in.insert(files.begin(), files.end());
            EXPECT_LE(in.size(), 1u) << surname;
            auto& [one, none] = packs[document.value("IPACH").asInteger()];
            ++(in.empty() ? none : one);
        });
        for (const auto& [pack, counts] : packs)
            EXPECT_TRUE(counts.first == 0 || counts.second == 0)
                << "pack " << pack << ": " << counts.first << " in files, " << counts.second << " in none";
    }

    // What a user does next: a questionnaire more, and the working set
    // formed.
    void nextForming(const std::string& surname) {
        ASSERT_OK(module->tables().showWorkingSet());
        pu1("Р", surname);
        ASSERT_OK(generate().failure);
    }

    // The steps of a run of commands, as the program's commands do them.
    struct Step {
        const char* what;
        std::function<bool(DataModule&)> work;
    };

    // Formed, and "No" to the archive question.
    static bool declined(DataModule& data) {
        Table& payer = data.table(TableId::OSV);
        const int before = packCounter(payer);
        return data.tables().showWorkingSet().ok() && generateElectronicDocuments(data, {}).failure.ok() &&
               setPackCounter(payer, before).ok();
    }

    // Formed, and "Yes" to the archive question.
    static bool moved(DataModule& data) {
        if (!data.tables().showWorkingSet().ok()) return false;
        const Generation g = generateElectronicDocuments(data, {});
        return g.failure.ok() && ambrel::archive::movePacksToArchive(data, g.registry).ok();
    }

    // The archive shown, with the pack of that number current.
    static bool current(DataModule& data, const char* number) {
        return data.tables().showArchive().ok() &&
               data.table(TableId::APach).locate(whereEqual("NOMPACH", Value::text(number))).found;
    }

    static bool addQuestionnaire(DataModule& data, const char* surname) {
        Table& documents = data.table(TableId::OPU1);
        return documents.append().ok() && documents.setValue("CTIPF", Value::text(codec::fromUtf8("Р"))).ok() &&
               documents.setValue("CFZL", Value::text(codec::fromUtf8(surname))).ok() && documents.post().ok();
    }

    // Runs the steps, each stopped at every moment in turn with `check`
    // after each stop, and then to its end.
    void runSteps(const std::vector<Step>& steps, const std::function<void()>& check,
                  const std::function<void(int)>& afterKill) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            everyMoment(step.work, check, true, afterKill);
            if (HasFailure()) return;
            open();
            ASSERT_TRUE(step.work(*module));
        }
    }

    // An archived pack of ПУ-1 documents surnamed ФАМИЛИЯ100000 onwards.
    void archivedPack(const char* number, int documents) {
        writeTable(TableId::APach, 1, [&](int, std::map<std::string, Value>& row) {
            row["GODPACH"] = Value::text("2002");
            row["NOMPACH"] = Value::text(number);
            row["TYPD"] = Value::text(codec::fromUtf8("ПУ-1"));
        });
        writeTable(TableId::APU1, documents, [](int i, std::map<std::string, Value>& row) {
            row["IPACH"] = Value::integer(1);
            row["CTIPF"] = Value::text(codec::fromUtf8("Р"));
            row["CFZL"] = Value::text(codec::fromUtf8("ФАМИЛИЯ") + std::to_string(100000 + i));
        });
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
            if (packs == 1) {
                EXPECT_EQ(entered, 2) << "the files are loaded in their order";
            }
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
                                        if (individuals > 0) {
                                            EXPECT_EQ(questionnaires, 2) << "the packs move in their order";
                                        }
                                    });
    EXPECT_GT(moments, 10);
}

// The first run's load killed at any moment: the next start finds all of it,
// or the folder as it stood before the load, with the first run's offer again
// where the folder was fresh and the rows the user had entered where it was
// not (entered after declining the offer, which comes again after a switch
// of the no-personal-number mode).
TEST_F(BatchCrashTest, AFirstRunLoadKilledAtAnyMomentIsWholeOrLeavesTheFolderAsBefore) {
    writeEarlierVersion();
    const auto load = [&](DataModule& data) {
        const auto result = ambrel::imports::importDbfFolder(data, run() / "old", ambrel::imports::DbfRun::FirstRun);
        return result.found && result.problems.empty();
    };
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "a fresh folder" : "a folder with the user's rows");
        if (fresh) {
            module.reset();
            for (const char* folder : {"OPER", "ARXIV"}) fs::remove_all(dir / folder);
        } else {
            pu1("Р", "СТАРОВ");  // beside the payer
        }
        const Contents before = contentsAfter([](DataModule&) { return true; });
        const Contents loaded = contentsAfter(load);
        ASSERT_NE(before, loaded);
        ASSERT_EQ(loaded.rows.at(TableId::OPU1), before.rows.at(TableId::OPU1) + 2);
        ASSERT_EQ(loaded.rows.at(TableId::APU1), 1);

        const int moments = everyMoment(load, [&] {
            const Contents now = contents();
            EXPECT_THAT(now, ::testing::AnyOf(before, loaded));
            EXPECT_EQ(firstRunAtStart, fresh && now == before);
            EXPECT_FALSE(fs::exists(run() / "DBFLOAD"));
        });
        EXPECT_GT(moments, 20);
    }
}

// The start that undoes a cut load may itself be stopped anywhere: the mark
// stays until the end, and the next start does it all again, whatever it
// finds of the table files (removed, cut short, with a stale journal).
TEST_F(BatchCrashTest, AStartStoppedWhileUndoingACutLoadUndoesItAgain) {
    pu1("Р", "СТАРОВ");
    const Contents before = contentsAfter([](DataModule&) { return true; });
    ASSERT_TRUE(killedAt(0, [](DataModule& data) {
        const ambrel::tables::FirstLoad load(data.tables());
        Table& questionnaires = data.table(TableId::OPU1);
        if (load.started().ok() && questionnaires.append().ok() && questionnaires.post().ok()) std::raise(SIGKILL);
        return false;
    }));
    fs::remove(run() / "OPER/TableOPU1.cds");
    fs::resize_file(run() / "OPER/TableOSV.cds", fs::file_size(run() / "OPER/TableOSV.cds") / 2);
    std::ofstream(run() / "OPER/TableOPU2.cds-journal") << "left by a commit";

    openRun();
    EXPECT_EQ(contents(), before);
    EXPECT_FALSE(firstRunAtStart);
    EXPECT_FALSE(fs::exists(run() / "DBFLOAD"));
    EXPECT_FALSE(fs::exists(run() / "OPER/TableOPU2.cds-journal"));
}

// Packs made again from what a move cut short left in the working set: the
// packs not moved keep their files and marks, and the counter has moved on,
// so the documents get new numbers. Each document then stands in one file
// of the pack folder, that of its archived pack or its new one, the files of
// the archived packs stay, and no archived pack's number is given again.
TEST_F(BatchCrashTest, PacksMadeAgainAfterAMoveKilledAtAnyMomentHoldEachDocumentOnce) {
    twoPacks();
    pu3("К", "КОЗЛОВ");
    service(date(2002, 4, 1), date(2002, 6, 30));
    const Generation g = generate();
    ASSERT_OK(g.failure);
    ASSERT_THAT(fileNames(g), ::testing::ElementsAre("00017.txt", "00018.txt", "00019.txt"));

    const int moments = everyMoment(
        [&](DataModule& data) { return ambrel::archive::movePacksToArchive(data, g.registry).ok(); },
        [&] {
            const std::set<int> archived = archivedNumbers();
            const Generation again = generate();
            ASSERT_OK(again.failure);
            EXPECT_EQ(again.packs.size(), g.packs.size() - archived.size());
            for (const RegisteredPack& pack : again.registry)
                EXPECT_FALSE(archived.contains(pack.number)) << "pack " << pack.number << " is in the archive";
            for (const int number : archived)
                EXPECT_TRUE(fs::exists(packFolder(run()) / packfile::packFileName(number, false)))
                    << "the file of archived pack " << number;
            const auto documents = filesOfDocuments();
            EXPECT_EQ(documents.size(), 4u);
            for (const auto& [line, files] : documents)
                EXPECT_THAT(files, ::testing::SizeIs(1)) << line;
        });
    EXPECT_GT(moments, 10);
}

// Each pack's documents are marked as packed in it all together or not at
// all, and marks name a file that holds them; the counter passes only the
// numbers of packs so recorded (it may lag behind the last of them, whose
// number a new pack then must not take). Made again, the ПУ-3 alone and
// then everything, each document stands in the one file its marks name,
// and the folder holds no other file.
TEST_F(BatchCrashTest, PacksMadeKilledAtAnyMomentAreEachRecordedWholeWithTheirFilesOrNotAtAll) {
    twoPacks();
    const auto packed = [&] {
        std::map<std::string, int> out;  // surname, pack number
        for (const TableId id : {TableId::OPU1, TableId::OPU3})
            t(id).forEach(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows, [&](const RowRef& document) {
                out[codec::toUtf8(document.text("CFZL"))] = std::stoi(document.text("NOMPACH"));
            });
        return out;
    };
    const auto expectEachInItsFile = [&](const std::map<std::string, int>& marks) {
        const auto documents = filesOfDocuments();
        for (const auto& [surname, number] : marks) {
            const auto line = std::find_if(documents.begin(), documents.end(),
                                           [&](const auto& entry) { return entry.first.find(surname) != std::string::npos; });
            ASSERT_NE(line, documents.end()) << surname << " is in no file";
            EXPECT_THAT(line->second, ::testing::ElementsAre(packfile::packFileName(number, false))) << surname;
        }
    };

    const auto check = [&] {
        const int counter = int(t(TableId::OSV).value("NPACH").asInteger());
        std::set<int> numbers;
        for (const auto& [surname, number] : packed()) numbers.insert(number);
        for (int n = 17; n < counter; ++n) EXPECT_TRUE(numbers.contains(n)) << "the counter has passed " << n;
        EXPECT_THAT(numbers, ::testing::AnyOf(::testing::IsEmpty(), ::testing::ElementsAre(17),
                                              ::testing::ElementsAre(17, 18)));
        expectEachInItsFile(packed());

        ASSERT_OK(generate({.pu1 = false, .pu2 = false, .pu3 = true}).failure);
        expectEachInItsFile(packed());
        ASSERT_OK(generate().failure);
        const auto marks = packed();
        EXPECT_EQ(marks.size(), 3u);
        expectEachInItsFile(marks);
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(packFolder(run()))) files.insert(entry.path().filename().string());
        std::set<std::string> named;
        for (const auto& [surname, number] : marks) named.insert(packfile::packFileName(number, false));
        EXPECT_EQ(files, named);
    };
    const int moments =
        everyMoment([&](DataModule& data) { return generateElectronicDocuments(data, {}).failure.ok(); }, check);
    EXPECT_GT(moments, 5);

    // Killed right after the folder holding the nth pack's name is synced.
    for (const int n : {1, 2}) {
        SCOPED_TRACE("killed after folder sync " + std::to_string(n));
        ASSERT_TRUE(killedAt(0, [n](DataModule& data) {
            setFolderSync([n, calls = 0](const fs::path& folder) mutable {
                const bool synced = fileio::syncToDisk(folder);
                if (++calls == n) ::kill(::getpid(), SIGKILL);
                return synced;
            });
            return generateElectronicDocuments(data, {}).failure.ok();
        }));
        openRun();
        check();
        expectWholeFiles();
    }
}

// Documents written before and declined, written again with the program
// stopped at any moment: no mark names a file that is gone or does not hold
// its document, no document stands in two files, and the next forming
// leaves each document in the one file its marks name and no other file.
TEST_F(BatchCrashTest, PacksMadeAgainKilledAtAnyMomentNeverLeaveADocumentInTwoFiles) {
    twoPacks();
    ASSERT_OK(generate().failure);
    payer({{"NPACH", Value::integer(17)}});  // "No" to the archive question
    pu1("Р", "ВОРОНОВ");
    const auto eachInOneFileAtMost = [&] {
        for (const auto& [line, files] : filesOfDocuments()) EXPECT_THAT(files, ::testing::SizeIs(1)) << line;
        for (const TableId id : {TableId::OPU1, TableId::OPU3})
            t(id).forEach(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows, [&](const RowRef& document) {
                const std::string surname = document.text("CFZL");
                std::ifstream in(packFolder(run()) / packfile::packFileName(std::string(document.text("NOMPACH")), false),
                                 std::ios::binary);
                const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                EXPECT_NE(text.find(surname), std::string::npos) << codec::toUtf8(surname) << " is not in its file";
            });
    };
    const int moments = everyMoment([&](DataModule& data) { return generateElectronicDocuments(data, {}).failure.ok(); },
                                    [&] {
                                        eachInOneFileAtMost();
                                        ASSERT_OK(generate().failure);
                                        eachInOneFileAtMost();
                                        EXPECT_EQ(filesOfDocuments().size(), 4u);
                                    });
    EXPECT_GT(moments, 5);
}

// The archive's current pack formed again.
bool archiveFormed(DataModule& data) {
    return data.tables().showArchive().ok() && generateElectronicDocuments(data, {}).failure.ok();
}

// An archived pack of 200 documents, formed as two files, formed again with
// its first document removed, so that it fits one, and stopped at any
// moment, a file put in place or a folder synced too. The next forming,
// of the working set, leaves each document in one file: the pack as it
// was, or as it is now; and so does the pack formed again.
TEST_F(BatchCrashTest, AnArchivedPackFormedAgainWithAnotherSplitKilledAtAnyMomentIsWholeAfterTheNextForming) {
    archivedPack("00017", 200);
    ASSERT_TRUE(archiveFormed(*module));
    ASSERT_EQ(std::distance(fs::directory_iterator(packFolder(dir)), fs::directory_iterator()), 2);
    module->tables().setArchiveReadOnly(false);
    ASSERT_OK(t(TableId::APU1).removeWhere(whereEqual("IPU", Value::integer(1))));
    int next = 0;
    const auto check = [&] {
        nextForming("СЛЕДУЮЩИЙ" + std::to_string(++next));
        EXPECT_THAT(eachLineInOneFile(), ::testing::AnyOf(201, 200)) << "the pack as it was, or as it is now";
        ASSERT_TRUE(archiveFormed(*module));
        EXPECT_EQ(eachLineInOneFile(), 200);
        EXPECT_EQ(std::distance(fs::directory_iterator(packFolder(run())), fs::directory_iterator()), 2);
    };
    EXPECT_GT(everyMoment(archiveFormed, check, true), 10);
}

// The same, and after each kill the next start, with the record of pack
// files there or lost meanwhile, and a forming with nothing to write: each
// of the pack's documents stands in one file, and the kept copy of what
// its own file held is gone.
TEST_F(BatchCrashTest, AnArchivedPackFormedAgainWithAnotherSplitKilledAtAnyMomentIsWholeAfterTheNextStart) {
    archivedPack("00017", 200);
    ASSERT_TRUE(archiveFormed(*module));
    module->tables().setArchiveReadOnly(false);
    ASSERT_OK(t(TableId::APU1).removeWhere(whereEqual("IPU", Value::integer(1))));
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "the record lost after the kill" : "the record there");
        const auto whole = [&] {
            archivedPacksWhole();
            EXPECT_THAT(eachLineInOneFile(), ::testing::AnyOf(200, 199)) << "the pack as it was, or as it is now";
            for (const auto& entry : fs::directory_iterator(packFolder(run())))
                EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        };
        const auto check = [&] {
            expectPutRight();
            {
                SCOPED_TRACE("after the start");
                whole();
            }
            formingOfNothing();
            whole();
        };
        EXPECT_GT(everyMoment(archiveFormed, check, true, [&](int) {
                      if (lost) loseRecord();
                  }),
                  10);
        if (HasFailure()) return;
    }
}

// An archived pack renumbered from 3 to 9, and formed again under its new
// number stopped at any moment: after the next forming of the working set
// its documents stand in one file, that of its former number or its new.
TEST_F(BatchCrashTest, ARenumberedArchivedPackFormedAgainKilledAtAnyMomentIsInOneFileAfterTheNextForming) {
    archivedPack("00003", 150);
    ASSERT_TRUE(archiveFormed(*module));
    NumberInUse refused;
    ASSERT_OK(ambrel::archive::renumberPack(module->tables(), 9, refused));
    ASSERT_EQ(refused.holder, NumberHolder::None);
    int next = 0;
    const auto check = [&] {
        nextForming("СЛЕДУЮЩИЙ" + std::to_string(++next));
        EXPECT_EQ(eachLineInOneFile(), 151);
    };
    EXPECT_GT(everyMoment(archiveFormed, check, true), 5);
}

// A run of what users do, each step stopped at every moment in turn: the
// working set formed and declined, checked, formed again and moved into
// the archive, an archived pack formed with a document less, renumbered
// and formed again, a pack loaded into the archive, new documents formed
// and declined, and the loaded pack formed. After each stop (the record of
// pack files lost after every third) the next start and a forming with
// nothing to write, and then the next forming, leave each document in one
// file, each archived pack in the files whole or not at all, and every
// working-set document marked as packed in the file its number names.
TEST_F(BatchCrashTest, ARunOfCommandsKilledAtAnyMomentLeavesEachDocumentInOneFileAfterTheNextForming) {
    archivedPack("00017", 200);
    ASSERT_OK(module->tables().showWorkingSet());
    for (const char* surname : {"АНКЕТОВ", "БОРИСОВ", "ВОРОНОВ"}) pu1("Р", surname);
    pu3("И", "ИНДИВИДОВ");
    month(2, Value::integer(200), Value(), Value::integer(70));
    payer({{"NPACH", Value::integer(1)}});
    const fs::path loaded = dir / "00050.txt";
    std::string file = import_test::kTwoIndividuals;
    file.replace(file.find("=12= = =1="), 10, "=50= = =1=");
    std::ofstream(loaded, std::ios::binary) << codec::fromUtf8(file);

    const std::vector<Step> steps = {
        {"formed, No", declined},
        {"checked, one more",
         [&](DataModule& data) {
             bool done = data.tables().showWorkingSet().ok();
             for (const TableId id : {TableId::OPU1, TableId::OPU3}) {
                 Table& documents = data.table(id);
                 for (bool more = documents.first().ok() && !documents.isEmpty(); done && more;
                      more = documents.next().ok() && !documents.eof())
                     done = documents.edit().ok() && documents.setValue("CSTATUS", Value::text("O")).ok() &&
                            documents.post().ok();
             }
             return done && addQuestionnaire(data, "ГРОМОВ");
         }},
        {"formed again, Yes", moved},
        {"an archived pack formed with a document less",
         [&](DataModule& data) {
             if (!current(data, "00017")) return false;
             data.tables().setArchiveReadOnly(false);
             return data.table(TableId::APU1).removeWhere(whereEqual("IPU", Value::integer(1))).ok() &&
                    archiveFormed(data);
         }},
        {"renumbered",
         [&](DataModule& data) {
             NumberInUse refused;
             return current(data, "00017") && ambrel::archive::renumberPack(data.tables(), 40, refused).ok() &&
                    refused.holder == NumberHolder::None;
         }},
        {"formed again under its new number", [&](DataModule& data) { return current(data, "00040") && archiveFormed(data); }},
        {"loaded into the archive",
         [&](DataModule& data) {
             return data.tables().showArchive().ok() && !ambrel::imports::importFromText(data, loaded, true);
         }},
        {"new documents formed, No", [&](DataModule& data) { return addQuestionnaire(data, "ДЕНИСОВ") && declined(data); }},
        {"the loaded pack formed", [&](DataModule& data) { return current(data, "00050") && archiveFormed(data); }},
    };
    int next = 0;
    const auto check = [&] {
        expectPutRight();
        formingOfNothing();
        eachLineInOneFile();
        archivedPacksWhole();
        nextForming("СЛЕДУЮЩИЙ" + std::to_string(++next));
        eachLineInOneFile();
        archivedPacksWhole();
    };
    // The record of pack files is lost after every third kill.
    const auto sometimesLost = [&](int moment) {
        if (moment % 3 == 0) loseRecord();
    };
    runSteps(steps, check, sometimesLost);
}

// Whose each document is in the pack folder: told by its passport number
// (a questionnaire of the run below), else by its surname; what its latest
// text holds: the surname and name of a questionnaire, the insurance number
// of an individual's record; as the tables hold them, in Windows-1251.
struct TableDocument {
    std::string identity, latest;
};

std::vector<TableDocument> tableDocuments(const ambrel::tables::TableSet& tables) {
    const auto token = [](const std::string& value) { return value.empty() ? std::string(" ") : value; };
    std::vector<TableDocument> out;
    for (const TableId id : {TableId::OPU1, TableId::APU1})
        tables.table(id).forEach({}, Scope::AllRows, [&](const RowRef& document) {
            const std::string passport = document.text("NPASNOM");
            const std::string surname = document.text("CFZL");
            out.push_back({"=" + (passport.starts_with("10000") ? passport : surname) + "=",
                           "=" + token(surname) + "=" + token(document.text("CIZL")) + "="});
        });
    for (const TableId id : {TableId::OPU3, TableId::APU3})
        tables.table(id).forEach({}, Scope::AllRows, [&](const RowRef& document) {
            out.push_back({"=" + document.text("CFZL") + "=", "=" + document.text("CNZL") + "="});
        });
    return out;
}

// A run of the everyday flow, each step stopped at every moment in turn:
// documents formed and declined; corrected in the fields that name the
// person (a surname, an insurance number) and formed again, declined; one
// deleted and one corrected, formed and moved into the archive; an
// archived document's name corrected in the archive and its pack formed
// again. Before each start files the program never wrote are put into the
// pack folder under names it has not used: a namesake's questionnaire
// (another passport), a file of others' documents and a file that is no
// pack file. After each stop the next start, and then the next forming,
// leave every document of the tables in one file at most, and after the
// forming in exactly one, in its latest text; no deleted document in any;
// and the files of others byte for byte.
TEST_F(BatchCrashTest, CorrectionsBetweenFormingsKilledAtAnyMomentLeaveEachDocumentInOneFileInItsLatestText) {
    archivedPack("00017", 3);
    ASSERT_OK(module->tables().showWorkingSet());
    const std::pair<const char*, const char*> people[] = {
        {"АНКЕТОВ", "1000001"}, {"БОРИСОВ", "1000002"}, {"ВОРОНОВ", "1000003"}};
    for (const auto& [surname, passport] : people) pu1("Р", surname, {{"NPASNOM", Value::text(passport)}});
    pu3("И", "ИНДИВИДОВ");
    month(2, Value::integer(200), Value(), Value::integer(70));
    payer({{"NPACH", Value::integer(1)}});

    // The namesake's questionnaire: АНКЕТОВ's line with another passport.
    Payer payer;
    ASSERT_OK(readPayer(t(TableId::OSV), payer));
    std::vector<PackDocument> questionnaires;
    ASSERT_OK(readPackDocuments(module->tables(), Form::PU1, payer, {}, questionnaires));
    std::string namesake = fileHeaderLine() + "\r\n" + packLine(payer, "90") + "\r\n";
    const std::vector<PlannedPack> planned = planPacks(Form::PU1, questionnaires);
    for (const std::string& line : planned.at(0).lines)
        if (!line.starts_with(codec::fromUtf8("<ПУ-1")) || line.find("=1000001=") != std::string::npos)
            namesake += line + "\r\n";
    namesake.replace(namesake.find("=1000001="), 9, "=7777777=");
    const std::map<std::string, std::string> others = {
        {"00090.txt", namesake},
        {"00091.txt", packText({"ЗГЛВ=1.3=", "<ПАЧК=100000007=123456789=ООО РОМАШКА=91= = =1=", "ТИПД=ПУ-1=1= = = = =>",
                                "<ПУ-1=Р=123456789=ЧУЖОВ=ИВАН=ИВАНОВИЧ=М=1=>"})},
        {"00003.txt", "no pack file at all"},
    };
    std::map<std::string, std::string> put;  // the others' files put before this start
    const auto putOthers = [&](int) {
        put.clear();
        const fs::path folder = packFolder(run());
        fs::create_directories(folder);
        for (const auto& [name, text] : others)
            if (!fs::exists(fs::symlink_status(folder / name))) {
                std::ofstream(folder / name, std::ios::binary) << text;
                put[name] = text;
            }
    };
    std::set<std::string> deleted;
    const auto inFiles = [&](bool formed) {
        std::map<std::string, std::string> texts;
        for (const auto& entry : fs::directory_iterator(packFolder(run()))) {
            const std::string name = entry.path().filename().string();
            std::ifstream in(entry.path(), std::ios::binary);
            texts[name] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
        for (const auto& [name, text] : put) EXPECT_EQ(texts[name], text) << name << " is another's file";
        const auto filesWith = [&](const std::string& identity) {
            std::vector<std::pair<std::string, std::string>> out;  // file, line
            for (const auto& [name, text] : texts)
                if (!put.contains(name))
                    packfile::forEachLine(text, [&](std::string_view line) {
                        if (line.find(identity) != std::string_view::npos && packfile::isDocumentRecord(
                                packfile::recordOfTag(packfile::stripUnitMarks(packfile::fieldOf(line, 1))).value_or(
                                    packfile::Record::Header)))
                            out.emplace_back(name, line);
                    });
            return out;
        };
        for (const TableDocument& document : tableDocuments(module->tables())) {
            const auto in = filesWith(document.identity);
            EXPECT_LE(in.size(), 1u) << codec::toUtf8(document.identity);
            if (!formed) continue;
            ASSERT_EQ(in.size(), 1u) << codec::toUtf8(document.identity) << " is not in one file";
            EXPECT_NE(in[0].second.find(document.latest), std::string::npos)
                << codec::toUtf8(document.identity) << " is not in its latest text in " << in[0].first;
        }
        if (!formed) return;
        for (const std::string& identity : deleted) {
            EXPECT_THAT(filesWith(codec::fromUtf8(identity)), ::testing::IsEmpty()) << identity << " was deleted";
        }
    };
    const auto setWhere = [](DataModule& data, TableId id, const char* column, const char* value, const char* target,
                             const char* to) {
        Table& documents = data.table(id);
        return documents.locate(whereEqual(column, Value::text(codec::fromUtf8(value)))).found &&
               documents.edit().ok() && documents.setValue(target, Value::text(codec::fromUtf8(to))).ok() &&
               documents.post().ok();
    };
    // The archive's pack that holds the questionnaire of that passport.
    const auto packOf = [](DataModule& data, const char* passport) {
        if (!data.tables().showArchive().ok()) return false;
        const RowRef document =
            data.table(TableId::APU1).lookup(whereEqual("NPASNOM", Value::text(passport)), Scope::AllRows);
        return document && data.table(TableId::APach).locate(whereEqual("IPACH", document.value("IPACH"))).found;
    };
    const std::vector<Step> steps = {
        {"formed, No", declined},
        {"a surname and an insurance number corrected",
         [&](DataModule& data) {
             return data.tables().showWorkingSet().ok() &&
                    setWhere(data, TableId::OPU1, "NPASNOM", "1000001", "CFZL", "АНКЕТИН") &&
                    setWhere(data, TableId::OPU3, "CFZL", "ИНДИВИДОВ", "CNZL", "3010170A002PB1");
         }},
        {"formed again, No", declined},
        {"an archived document's name corrected, its pack formed again",
         [&](DataModule& data) {
             if (!current(data, "00017")) return false;
             data.tables().setArchiveReadOnly(false);
             return setWhere(data, TableId::APU1, "CFZL", "ФАМИЛИЯ100001", "CIZL", "ИСПРАВЛЕН") && archiveFormed(data);
         }},
        {"one deleted, one corrected",
         [&](DataModule& data) {
             deleted.insert("=1000002=");
             return data.tables().showWorkingSet().ok() &&
                    data.table(TableId::OPU1).removeWhere(whereEqual("NPASNOM", Value::text("1000002"))).ok() &&
                    setWhere(data, TableId::OPU1, "NPASNOM", "1000003", "CFZL", "ВОРОНИН");
         }},
        {"formed again, Yes", moved},
        {"a moved questionnaire's name corrected in the archive, its pack formed again",
         [&](DataModule& data) {
             if (!packOf(data, "1000001")) return false;
             data.tables().setArchiveReadOnly(false);
             return setWhere(data, TableId::APU1, "NPASNOM", "1000001", "CIZL", "ИГНАТ") && archiveFormed(data);
         }},
    };
    int next = 0;
    const auto check = [&] {
        expectPutRight();
        inFiles(false);
        formingOfNothing();
        inFiles(false);
        nextForming("СЛЕДУЮЩИЙ" + std::to_string(++next));
        if (!current(*module, "00017") || !archiveFormed(*module)) ADD_FAILURE() << "the archived pack is not formed";
        for (const char* passport : {"1000001", "1000003"}) {
            if (packOf(*module, passport)) {
                EXPECT_TRUE(archiveFormed(*module)) << passport;
            }
        }
        inFiles(true);
        archivedPacksWhole();
    };
    runSteps(steps, check, putOthers);
}

}  // namespace
}  // namespace pack_test
