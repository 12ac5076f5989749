// Each pack file belongs to one pack, and each document stands in one
// file: a document continued in a further pack, the parts of an archived
// pack against renumbering and a load into the archive, an archived pack
// renumbered and written again, formings that fail half-way, files written
// through links, a pack folder that is no folder or takes no file,
// numbers taken back, and a run of formings, answers to the archive question,
// checks and renumberings after each of which every document stands in
// exactly the file its pack names.
#include <gmock/gmock.h>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <optional>

#include <unistd.h>

#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "file_size_limit.h"
#include "permissions_bind.h"
#include "imports/pack_import.h"
#include "pack_files_fixture.h"

namespace pack_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A document too long for one pack goes on in a further one: both numbers
// stay its own while it carries the first, whatever another form takes;
// written again shorter, it leaves the further file, and "Yes" moves it as
// one pack.
TEST_F(PackFilesTest, ADocumentContinuedInAFurtherPackHoldsBothNumbers) {
    longPu2(8000);
    setCounter(5);
    const Generation g = formed();
    ASSERT_THAT(fileNames(g), ElementsAre("00005.txt", "00006.txt"));
    ASSERT_EQ(g.registry.size(), 1u) << "one pack of the document";

    pu1("Р", "АНКЕТОВ");
    EXPECT_THAT(fileNames(formed({.pu1 = true, .pu2 = false, .pu3 = false})), ElementsAre("00007.txt"));
    auto files = filesOfSurnames();
    EXPECT_EQ(files.size(), 8001u);
    for (const auto& [surname, in] : files) ASSERT_EQ(in.size(), 1u) << surname;
    EXPECT_THAT(files["ФАМИЛИЯ107999"], ElementsAre("00006.txt"));

    ASSERT_OK(t(TableId::ODvig).removeWhere([](const RowRef& row) { return row.value("IPU").asInteger() > 7000; }));
    EXPECT_THAT(fileNames(formed({.pu1 = false, .pu2 = true, .pu3 = false})), ElementsAre("00005.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt", "00007.txt"));

    moved({.pu1 = false, .pu2 = true, .pu3 = false});
    EXPECT_EQ(t(TableId::APach).count({}, Scope::AllRows), 1);
    EXPECT_EQ(t(TableId::ADvig).count({}, Scope::AllRows), 7000);
}

// "Yes" after a document continued in a further pack: the archive gets one
// pack, which keeps the further file and its number.
TEST_F(PackFilesTest, ADocumentMovedIntoTheArchiveTakesItsFurtherPackWithIt) {
    longPu2(8000);
    setCounter(5);
    moved();
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt", "00006.txt"));
    EXPECT_EQ(t(TableId::APach).count({}, Scope::AllRows), 1);
    EXPECT_EQ(t(TableId::APach).lookup({}, Scope::AllRows).text("NOMPACH"), "00005");

    setCounter(5);
    pu1("Р", "АНКЕТОВ");
    EXPECT_THAT(fileNames(formed()), ElementsAre("00007.txt"));
    EXPECT_THAT(filesOfSurnames()["ФАМИЛИЯ107999"], ElementsAre("00006.txt"));
}

// The parts of an archived pack hold their numbers: renumbering another
// pack to one of them is refused, and so is a load into the archive of a
// file of that number; the part files keep what they held.
TEST_F(PackFilesTest, ANumberAnArchivedPacksPartHoldsIsRefusedByRenumberingAndByALoad) {
    setCounter(5);
    archivedQuestionnaires(450, {"00001", "00002"});
    currentPack(1);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00001.txt", "00005.txt", "00006.txt"));
    const std::string part = packFile("00006.txt");

    currentPack(2);
    for (const int number : {5, 6}) EXPECT_EQ(renumbered(number), NumberHolder::PackFile) << number;
    EXPECT_EQ(renumbered(1), NumberHolder::ArchivedPack);
    EXPECT_EQ(t(TableId::APach).text("NOMPACH"), "00002");
    const std::string heldByFirst =
        "Файл пачки с таким номером уже есть в папке EZUL: в нём записаны документы пачки архива № 00001 за 2002 г.!";
    EXPECT_EQ(numberInUse(module->tables(), 6, 2).text, heldByFirst);

    const fs::path copy = dir / "00006.txt";
    fs::copy_file(packs() / "00006.txt", copy);
    const auto told = ambrel::imports::importFromText(*module, copy, true);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->text, heldByFirst);
    EXPECT_EQ(t(TableId::APach).count({}, Scope::AllRows), 2);
    EXPECT_EQ(packFile("00006.txt"), part);

    // Working-set documents hold their pack's number just the same.
    ASSERT_OK(module->tables().showWorkingSet());
    pu1("Р", "АНКЕТОВ");
    ASSERT_THAT(fileNames(formed()), ElementsAre("00007.txt"));
    ASSERT_OK(module->tables().showArchive());
    currentPack(2);
    EXPECT_EQ(renumbered(7), NumberHolder::WorkingDocuments);
}

// A pack renumbered keeps the file of its former number, whose number stays
// in use, until it is written again under its new number.
TEST_F(PackFilesTest, APackRenumberedAndWrittenAgainLeavesNoFileOfItsFormerNumber) {
    archivedQuestionnaires(2, {"00001", "00002"});
    currentPack(1);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00001.txt"));
    EXPECT_EQ(renumbered(9), NumberHolder::None);
    EXPECT_THAT(packFiles(), ElementsAre("00001.txt"));
    currentPack(2);
    EXPECT_EQ(renumbered(1), NumberHolder::PackFile);

    currentPack(1);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00009.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00009.txt"));
    currentPack(2);
    EXPECT_EQ(renumbered(1), NumberHolder::None);
}

// A forming that fails and says so leaves no document marked as packed in
// a file that is gone or does not hold it: documents written before as 5
// and written again, the new pack 5 withdrawn when its name cannot be put
// on the disk; and two forms written before as 5 and 6, the disk full at
// the second pack written again.
TEST_F(PackFilesTest, AFailedFormingLeavesNoDocumentMarkedWithoutItsFile) {
    setCounter(5);
    pu1("Р", "АНКЕТОВ");
    pu1("Р", "БОРИСОВ");
    formed();
    pu1("Р", "ВОЛКОВ");
    // The earlier file's removal is put on the disk; the new pack's name is not.
    setFolderSync([calls = 0](const fs::path& folder) mutable {
        errno = EIO;
        return ++calls == 1 && fileio::syncToDisk(folder);
    });
    EXPECT_TRUE(generate().failure.isFailed());
    setFolderSync({});
    expectMarksNameTheirFiles();
    EXPECT_EQ(t(TableId::OPU1).count(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows), 0);
    ASSERT_OK(generate().failure);
    expectMarksNameTheirFiles();
    EXPECT_EQ(t(TableId::OPU1).count(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows), 3);
}

TEST_F(PackFilesTest, ADiskFullAtTheSecondPackLeavesNoDocumentMarkedWithoutItsFile) {
    setCounter(5);
    pu1("Р", "АНКЕТОВ");
    const std::int64_t individual = pu3("И", "ПЕТРОВ");
    ASSERT_THAT(fileNames(formed()), ElementsAre("00005.txt", "00006.txt"));
    std::optional<test_support::FileSizeLimit> full;
    setPackFileHook([&](PackFileMoment moment, const fs::path& name) {
        if (moment == PackFileMoment::Writing && name.filename() == "00006.txt") full.emplace(0);
    });
    const Generation g = generate();
    full.reset();
    setPackFileHook({});
    EXPECT_EQ(g.failure.message(), "Ошибка записи файла!\r" + (packs() / "00006.txt").string() +
                                       "\rПревышен наибольший допустимый размер файла.");
    EXPECT_THAT(fileNames(g), ElementsAre("00005.txt"));
    expectMarksNameTheirFiles();
    EXPECT_EQ(column(TableId::OPU3, individual, "NOMPACH"), "");
    ASSERT_OK(generate().failure);
    expectMarksNameTheirFiles();
}

// A pack written through a link and withdrawn: the link stays, and the file
// it names goes, as it was not there. A link to a file that no pack
// accounts for is never written through: its number is in use.
TEST_F(PackFilesTest, APackWrittenThroughALinkIsWithdrawnWhereItWasWritten) {
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(packs());
    fs::create_symlink(elsewhere / "first.txt", packs() / "00001.txt");
    fs::create_symlink(elsewhere / "second.txt", packs() / "00002.txt");
    std::ofstream(elsewhere / "second.txt") << "held";
    pu1("Р", "АНКЕТОВ");
    pu3("И", "ПЕТРОВ");
    std::vector<fs::path> synced;
    setFolderSync([&](const fs::path& folder) {
        synced.push_back(folder);
        errno = EIO;
        return false;
    });
    EXPECT_TRUE(generate({.pu1 = true, .pu2 = false, .pu3 = false}).failure.isFailed());
    EXPECT_THAT(synced, ::testing::Each(elsewhere)) << "the folder the file was written into, and removed from";
    setCounter(2);
    const Generation g = generate({.pu1 = false, .pu2 = false, .pu3 = true});
    EXPECT_THAT(g.failure.message(), HasSubstr((packs() / "00003.txt").string()));
    setFolderSync({});
    EXPECT_TRUE(fs::is_symlink(packs() / "00001.txt"));
    EXPECT_TRUE(fs::is_symlink(packs() / "00002.txt"));
    EXPECT_FALSE(fs::exists(elsewhere / "first.txt"));
    std::ifstream in(elsewhere / "second.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "held");
}

// A pack folder that is no folder is told so, and nothing changes.
TEST_F(PackFilesTest, APackFolderThatIsNoFolderIsToldSo) {
    pu1("Р", "АНКЕТОВ");
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string reason;
    };
    const Case cases[] = {
        {"a link to a missing folder", [&] { fs::create_directory_symlink(dir / "gone", packs()); },
         "Папка пачек — ссылка на папку «" + (dir / "gone").string() + "», которой нет."},
        {"a link to a file",
         [&] {
             std::ofstream(dir / "plain") << "plain";
             fs::create_symlink(dir / "plain", packs());
         },
         "Папка пачек — ссылка на файл «" + (dir / "plain").string() + "», а не на папку."},
        {"a file", [&] { std::ofstream(packs()) << "plain"; }, "Это файл, а не папка."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(packs());
        c.make();
        const Generation g = generate();
        EXPECT_EQ(g.failure.message(), "Ошибка записи файла!\r" + packs().string() + "\r" + c.reason);
        EXPECT_THAT(g.packs, IsEmpty());
        EXPECT_EQ(column(TableId::OPU1, 1, "CSTATUS"), "");
    }
}

// A pack folder the user may not write in (or on a disk mounted read-only):
// a forming that would write documents again changes nothing, neither the
// marks nor the files, and with the folder writable again goes through.
TEST_F(PackFilesTest, AFormingInAFolderThatTakesNoFileChangesNothing) {
    setCounter(5);
    const std::int64_t key = pu1("Р", "АНКЕТОВ");
    ASSERT_THAT(fileNames(formed()), ElementsAre("00005.txt"));
    const std::string before = packFile("00005.txt");
    fs::permissions(packs(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        const test_support::PermissionsBind bound;
        const Generation g = generate();
        EXPECT_EQ(g.failure.message(), "Ошибка записи файла!\r" + (packs() / "00005.txt").string() +
                                           "\rФайл не удалось удалить. Нет прав доступа.");
    }
    fs::permissions(packs(), fs::perms::owner_all);
    EXPECT_EQ(column(TableId::OPU1, key, "NOMPACH"), "5");
    EXPECT_EQ(column(TableId::OPU1, key, "CSTATUS"), "D");
    EXPECT_EQ(packFile("00005.txt"), before);
    EXPECT_EQ(counter(), 5);

    ASSERT_THAT(fileNames(generate()), ElementsAre("00005.txt"));
    expectMarksNameTheirFiles();
}

// A shared pack folder (sticky, as /tmp is) whose earlier pack file is
// another user's, which this user may make files beside but not remove:
// the forming changes nothing, the marks neither.
TEST_F(PackFilesTest, AFileOfAnotherUserInASharedFolderStopsTheFormingBeforeTheMarks) {
    if (::geteuid() != 0) GTEST_SKIP() << "the files are given to another user, which only root may do";
    setCounter(5);
    const std::int64_t key = pu1("Р", "АНКЕТОВ");
    ASSERT_THAT(fileNames(formed()), ElementsAre("00005.txt"));
    const std::string before = packFile("00005.txt");
    constexpr uid_t kOther = 54321;
    ASSERT_EQ(::chown(packs().c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chown((packs() / "00005.txt").c_str(), kOther, kOther), 0);
    fs::permissions(packs(), fs::perms::all | fs::perms::sticky_bit);
    {
        const test_support::PermissionsBind bound;
        const Generation g = generate();
        EXPECT_EQ(g.failure.message(), "Ошибка записи файла!\r" + (packs() / "00005.txt").string() +
                                           "\rФайл не удалось удалить. Нет прав доступа.");
    }
    EXPECT_EQ(column(TableId::OPU1, key, "NOMPACH"), "5");
    EXPECT_EQ(column(TableId::OPU1, key, "CSTATUS"), "D");
    EXPECT_EQ(packFile("00005.txt"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(packs()), fs::directory_iterator()), 1) << "nothing set aside is left";
    EXPECT_EQ(counter(), 5);
}

// A file that another puts under the name of a file recorded to go,
// before it went (the folder could not be synced after the marks were
// cleared): it is read first, and stays.
TEST_F(PackFilesTest, AFileThatTakesTheNameOfOneToGoStays) {
    setCounter(5);
    pu1("Р", "АНКЕТОВ");
    ASSERT_THAT(fileNames(formed()), ElementsAre("00005.txt"));
    setFolderSync([](const fs::path&) {
        errno = EIO;
        return false;
    });
    EXPECT_TRUE(generate().failure.isFailed());
    setFolderSync({});
    ASSERT_FALSE(fs::exists(packs() / "00005.txt"));
    const std::string other = packText({"ЗГЛВ=1.3=", "<ПАЧК=100000007=123456789=ООО РОМАШКА=5= = =1=",
                                        "ТИПД=ПУ-1=1= = = = =>", "<ПУ-1=Р=123456789=ЧУЖОВ=ИВАН=ИВАНОВИЧ=М=1=>"});
    std::ofstream(packs() / "00005.txt", std::ios::binary) << other;

    EXPECT_THAT(fileNames(formed()), ElementsAre("00006.txt"));
    EXPECT_EQ(packFile("00005.txt"), other);
    expectMarksNameTheirFiles();
}

// A number working-set documents carry is refused to a load into the
// archive, as to renumbering.
TEST_F(PackFilesTest, ALoadIntoTheArchiveOfANumberWorkingSetDocumentsCarryIsRefused) {
    setCounter(7);
    pu1("Р", "АНКЕТОВ");
    ASSERT_THAT(fileNames(formed()), ElementsAre("00007.txt"));
    const fs::path copy = dir / "00007.txt";
    fs::copy_file(packs() / "00007.txt", copy);
    ASSERT_OK(module->tables().showArchive());
    const auto told = ambrel::imports::importFromText(*module, copy, true);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->text, "Документы оперативных данных уже записаны в пачку с таким номером!");
    EXPECT_EQ(t(TableId::APach).count({}, Scope::AllRows), 0);
}

// A file another program puts under a part's number while an archived
// pack is formed is not written over, and the forming that then fails
// leaves it as it is, with the pack's files as they were.
TEST_F(PackFilesTest, AFileThatTurnsUpUnderAPartsNumberIsLeftAsItIs) {
    setCounter(5);
    archivedQuestionnaires(450, {"00001"});
    currentPack(1);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00001.txt", "00005.txt", "00006.txt"));
    const std::string own = packFile("00001.txt");
    module->tables().setArchiveReadOnly(false);
    ASSERT_OK(t(TableId::APU1).removeWhere([](const RowRef& row) { return row.value("IPU").asInteger() > 300; }));
    setPackFileHook([&](PackFileMoment moment, const fs::path& name) {
        if (moment == PackFileMoment::Writing && name.filename() == "00001.txt")
            std::ofstream(packs() / "00007.txt") << "another program's";
    });
    const Generation g = generate();
    setPackFileHook({});
    EXPECT_THAT(g.failure.message(), HasSubstr((packs() / "00007.txt").string()));
    EXPECT_THAT(packFiles(), ElementsAre("00001.txt", "00005.txt", "00006.txt", "00007.txt"));
    EXPECT_EQ(packFile("00007.txt"), "another program's");
    EXPECT_EQ(packFile("00001.txt"), own);
}

// A pack renumbered may take back its former number, or the number of one
// of its parts: only it holds them. Another pack asking for them is told
// whose they are.
TEST_F(PackFilesTest, APackTakesBackANumberOnlyItHolds) {
    archivedQuestionnaires(2, {"00020", "00002"});
    currentPack(1);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00020.txt"));
    EXPECT_EQ(renumbered(30), NumberHolder::None);
    currentPack(2);
    EXPECT_EQ(renumberedTold(20).text,
              "Файл пачки с таким номером уже есть в папке EZUL: в нём записаны документы пачки архива № 00030 за "
              "2002 г.!");
    currentPack(1);
    EXPECT_EQ(renumbered(20), NumberHolder::None);
    EXPECT_EQ(t(TableId::APach).text("NOMPACH"), "00020");
    ASSERT_THAT(fileNames(generate()), ElementsAre("00020.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00020.txt"));

    setCounter(5);
    archivedQuestionnaires(450, {"00017"});
    currentPack(1);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00017.txt", "00005.txt", "00006.txt"));
    EXPECT_EQ(renumbered(5), NumberHolder::None);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00005.txt", "00007.txt", "00008.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt", "00007.txt", "00008.txt"));
    for (const auto& [surname, in] : filesOfSurnames()) EXPECT_EQ(in.size(), 1u) << surname;
}

// A run of what users do: formings declined and accepted, checks, new
// documents, an erroneous one, renumberings and formings in the archive.
// After each step every document stands in exactly one file (a document
// never written in none), and a working-set document marked as packed in
// the file its number names.
TEST_F(PackFilesTest, EachDocumentStandsInOneFileWhateverTheUserDoes) {
    int next = 0;
    std::set<std::string> written;  // the surnames written at least once, never deleted since
    const auto questionnaire = [&] { return pu1("Р", "АНКЕТОВ" + std::to_string(++next)); };
    const auto individual = [&] {
        const std::int64_t key = pu3("И", "ИВАНОВ" + std::to_string(++next));
        month(2, Value::integer(100), Value(), Value::integer(35));
        return key;
    };
    const auto expectEachInOneFile = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const auto files = filesOfSurnames();
        for (const auto& [surname, in] : files) EXPECT_EQ(in.size(), 1u) << surname << " in " << ::testing::PrintToString(in);
        for (const std::string& surname : written) EXPECT_TRUE(files.contains(surname)) << surname << " is in no file";
        expectMarksNameTheirFiles();
    };
    const auto writtenNow = [&] {
        for (const TableId id : {TableId::OPU1, TableId::OPU3, TableId::APU1, TableId::APU3})
            t(id).forEach({}, Scope::AllRows, [&](const RowRef& row) {
                if (id == TableId::APU1 || id == TableId::APU3 || row.text("CSTATUS") == "D")
                    written.insert(codec::toUtf8(row.text("CFZL")));
            });
    };

    setCounter(1);
    questionnaire();
    questionnaire();
    individual();
    formed();
    writtenNow();
    expectEachInOneFile("written, then No");

    checked();
    questionnaire();
    formed({.pu1 = true, .pu2 = false, .pu3 = false});
    writtenNow();
    expectEachInOneFile("checked, one more, the questionnaires alone, No");

    moved();
    writtenNow();
    expectEachInOneFile("all, Yes");

    const std::int64_t erroneous = questionnaire();
    individual();
    formed();
    checked();
    setStatus(TableId::OPU1, erroneous, "E");
    formed();
    writtenNow();
    expectEachInOneFile("new ones, No, checked with an error, No");

    ASSERT_OK(module->tables().showArchive());
    ASSERT_OK(t(TableId::APach).first());
    const TakenPackNumbers inUse = packNumbersInUse(module->tables());
    const int free = nextFreePackNumber(inUse, 1);
    EXPECT_EQ(renumbered(free), NumberHolder::None);
    ASSERT_OK(generate().failure);
    expectEachInOneFile("an archived pack renumbered and written again");
    ASSERT_OK(t(TableId::APach).last());
    ASSERT_OK(generate().failure);
    ASSERT_OK(generate().failure);
    expectEachInOneFile("another archived pack written twice");

    ASSERT_OK(module->tables().showWorkingSet());
    moved();
    writtenNow();
    expectEachInOneFile("the rest, Yes");
}

}  // namespace
}  // namespace pack_test
