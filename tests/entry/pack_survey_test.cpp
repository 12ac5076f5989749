// Pack files the record of pack files does not know: a data folder formed
// by an earlier version (no record) or whose record was lost or damaged,
// and the file a forming stopped before its marks leaves. Such a file is
// read: the pack whose documents stand in it holds it, its number is given
// to no other pack, renumbering or load, and the next forming of its
// documents leaves each of them in one file; a file of no pack is never
// written over.
#include <gmock/gmock.h>

#include <fstream>

#include "pack_files_fixture.h"
#include "permissions_bind.h"

namespace pack_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using PackSurveyTest = PackFilesTest;

// A ПУ-2 too long for one pack, formed as 9 and 10 and declined, in a
// folder without the record: the further file is found to be the
// document's, so that a ПУ-3 formed alone takes 11, and the ПУ-2 formed
// again shorter leaves it.
TEST_F(PackSurveyTest, AFurtherPackOfALongDocumentIsFoundAndKeepsItsNumber) {
    longPu2(8000);
    setCounter(9);
    ASSERT_THAT(fileNames(formed()), ElementsAre("00009.txt", "00010.txt"));
    const std::string further = packFile("00010.txt");
    loseRecord();

    pu3("И", "ПЕТРОВ");
    EXPECT_THAT(fileNames(formed({.pu1 = false, .pu2 = false, .pu3 = true})), ElementsAre("00011.txt"));
    EXPECT_EQ(packFile("00010.txt"), further);
    expectEachSurnameInOneFile();

    ASSERT_OK(t(TableId::ODvig).removeWhere([](const RowRef& row) { return row.value("IPU").asInteger() > 7000; }));
    EXPECT_THAT(fileNames(formed({.pu1 = false, .pu2 = true, .pu3 = false})), ElementsAre("00009.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00009.txt", "00011.txt"));
    expectEachSurnameInOneFile();
}

// An archived pack's parts, formed before the record: renumbering another
// pack onto them and loading a pack of their number are refused, naming
// the pack, and the pack formed again leaves them for its new parts.
TEST_F(PackSurveyTest, AnArchivedPacksPartsAreFoundAgainstRenumberingLoadingAndFormingAgain) {
    setCounter(5);
    archivedQuestionnaires(450, {"00001", "00002"});
    currentPack(1);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00001.txt", "00005.txt", "00006.txt"));
    const std::string part = packFile("00006.txt");
    loseRecord();

    const std::string heldByFirst = heldBy("в нём записаны документы пачки архива № 00001 за 2002 г.!");
    currentPack(2);
    for (const int number : {5, 6}) {
        const auto refused = renumberedTold(number);
        EXPECT_EQ(refused.holder, NumberHolder::PackFile) << number;
        EXPECT_EQ(refused.text, heldByFirst) << number;
    }
    EXPECT_EQ(t(TableId::APach).text("NOMPACH"), "00002");
    EXPECT_EQ(loadedCopy("00006.txt"), heldByFirst);
    EXPECT_EQ(t(TableId::APach).count({}, Scope::AllRows), 2);
    EXPECT_EQ(packFile("00006.txt"), part);

    loseRecord();
    currentPack(1);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00001.txt", "00007.txt", "00008.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00001.txt", "00007.txt", "00008.txt"));
    expectEachSurnameInOneFile();
    EXPECT_EQ(filesOfSurnames().size(), 450u);
}

// The start tells what it made of a record that was not there or was
// damaged, and, once, of each file it found and left as it is; a folder
// with no pack file is not worth a word. A copy of a pack's own file goes.
TEST_F(PackSurveyTest, AStartWithoutItsRecordTellsWhatItMadeOfThePackFiles) {
    EXPECT_EQ(putRightAfterOpening(module->tables()), "") << "a fresh folder";

    longPu2(8000);
    setCounter(9);
    formed();
    const std::string foreign = foreignFile("00020.txt");
    const std::string kept = keptFile("00020.txt", kNotTheTables);
    EXPECT_EQ(putRightAfterOpening(module->tables()), kept) << "a file the record that opened did not know";
    EXPECT_EQ(putRightAfterOpening(module->tables()), "") << "told once";

    fs::copy_file(packs() / "00009.txt", packs() / "00030.txt");  // documents the pack's own file holds
    loseRecord();
    EXPECT_EQ(putRightAfterOpening(module->tables()),
              "Записи о файлах пачек папки EZUL не было: папка данных прежней версии программы, или запись утеряна.\n"
              "Она составлена заново по самим файлам. Файлов пачек в папке: 4.\n"
              "Прочитаны файлы, которых не знала запись: 4.\n"
              "2: в них записаны документы пачек оперативных данных и архива в их нынешнем виде, и они записаны за "
              "этими пачками.\n"
              "1: все документы в них есть в другом файле той же пачки: они удалены.\n"
              "1: они оставлены как есть, и их номера не будут даны другим пачкам.\n\n" +
                  kept);
    EXPECT_THAT(packFiles(), ElementsAre("00009.txt", "00010.txt", "00020.txt"));

    module.reset();
    std::ofstream(dir / "OPER/TablePackFiles.cds", std::ios::trunc) << "no table at all";
    open();
    const std::string told = putRightAfterOpening(module->tables());
    EXPECT_THAT(told, ::testing::StartsWith("Запись о файлах пачек папки EZUL была повреждена.\n"
                                            "Она составлена заново по самим файлам. Файлов пачек в папке: 3."));
    EXPECT_THAT(told, HasSubstr("1: они оставлены как есть"));
    EXPECT_EQ(packFile("00020.txt"), foreign);
}

// Documents formed, declined and then deleted: their file is still what
// was written, so its number is given back. Until the next forming the
// number is refused to a load and to renumbering, told as a file about to
// go; the next forming writes its pack under that number, in place of the
// file.
TEST_F(PackSurveyTest, AFileOfDocumentsDeletedAfterTheyWereDeclinedGivesItsNumberBack) {
    archivedQuestionnaires(1, {"00001"});
    ASSERT_OK(module->tables().showWorkingSet());
    pu1("Р", "АНКЕТОВ");
    pu1("Р", "БОРИСОВ");
    setCounter(5);
    ASSERT_THAT(fileNames(formed()), ElementsAre("00005.txt"));
    ASSERT_OK(t(TableId::OPU1).removeWhere([](const RowRef&) { return true; }));

    const std::string going = heldBy("его пачка записана заново или удалена, и он будет удалён при следующем формировании.");
    EXPECT_EQ(loadedCopy("00005.txt"), going);
    ASSERT_OK(module->tables().showArchive());
    currentPack(1);
    EXPECT_EQ(renumberedTold(5).text, going);
    EXPECT_EQ(t(TableId::APach).text("NOMPACH"), "00001");

    ASSERT_OK(module->tables().showWorkingSet());
    pu1("Р", "ВОРОНОВ");
    EXPECT_THAT(fileNames(generate()), ElementsAre("00005.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt"));
    EXPECT_EQ(filesOfSurnames(), (std::map<std::string, std::vector<std::string>>{{"ВОРОНОВ", {"00005.txt"}}}));
}

// A file in the pack folder that holds documents of no pack is never
// written over, nor its number given; loaded into the archive from there,
// it is the new pack's own file, which the pack is then formed into.
TEST_F(PackSurveyTest, AFileOfNoPackIsLeftAsItIsUntilItIsLoadedAsAPack) {
    fs::create_directories(packs());
    const std::string foreign = packText({"ЗГЛВ=1.3=", "<ПАЧК=100000007=123456789=ООО РОМАШКА=7= = =1=",
                                          "ТИПД=ПУ-1=1= = = = =>", "<ПУ-1=Р=123456789=ЧУЖОВ=ИВАН=ИВАНОВИЧ=М=1=>"});
    std::ofstream(packs() / "00007.txt", std::ios::binary) << foreign;
    pu1("Р", "АНКЕТОВ");
    setCounter(7);
    EXPECT_THAT(fileNames(formed()), ElementsAre("00008.txt"));
    EXPECT_EQ(packFile("00007.txt"), foreign);

    ASSERT_OK(module->tables().showArchive());
    const auto told = ambrel::imports::importFromText(*module, packs() / "00007.txt", true);
    EXPECT_FALSE(told.has_value()) << told->text;
    ASSERT_EQ(t(TableId::APach).count({}, Scope::AllRows), 1);
    ASSERT_OK(t(TableId::APach).first());
    EXPECT_THAT(fileNames(generate()), ElementsAre("00007.txt"));
    EXPECT_THAT(packFile("00007.txt"), HasSubstr(codec::fromUtf8("ЧУЖОВ")));
    EXPECT_THAT(packFiles(), ElementsAre("00007.txt", "00008.txt"));
}

// The first start with the earlier version's data: a file of no pack is
// told as kept, and the load that then brings an archived pack of its
// number says so; forming that pack stops rather than write over the
// file, and a working-set document marked as packed in that number goes
// into another pack, the file staying as it is.
TEST_F(PackSurveyTest, ALoadedPackOfTheNumberOfAFileOfNoPackNeverWritesOverIt) {
    const std::string foreign = foreignFile("00005.txt");
    loseRecord();
    EXPECT_THAT(putRightAfterOpening(module->tables()), HasSubstr("их номера не будут даны другим пачкам"));

    EXPECT_THAT(loadedEarlierPack("5", "2003", {"СИДОРОВ"}), HasSubstr("\rпачка архива № 00005 за 2003 г.: 00005.txt\r"));

    ASSERT_OK(module->tables().showArchive());
    ASSERT_TRUE(t(TableId::APach).locate(whereEqual("NOMPACH", Value::text("00005"))).found);
    const Generation g = generate();
    EXPECT_EQ(g.failure.message(), notWrittenOver("00005.txt"));
    EXPECT_EQ(packFile("00005.txt"), foreign);

    ASSERT_OK(module->tables().showWorkingSet());
    const std::int64_t marked = pu1("Р", "АНКЕТОВ", {{"NOMPACH", Value::text("5")}, {"CSTATUS", Value::text("D")}});
    EXPECT_THAT(packsOverOthersFiles(module->tables()), HasSubstr("пачка архива № 00005"));
    setCounter(6);
    EXPECT_THAT(fileNames(formed()), ElementsAre("00006.txt"));
    EXPECT_EQ(packFile("00005.txt"), foreign);
    EXPECT_EQ(t(TableId::OPU1).lookup(whereEqual("IPU", Value::integer(marked)), Scope::AllRows).text("NOMPACH"), "6");
}

// A working-set document marked as packed in a number whose file holds
// others' documents (the earlier version's marks): forming it again leaves
// that file, also with no archived pack of the number.
TEST_F(PackSurveyTest, AMarkOfTheEarlierVersionNeverRemovesAFileOfNoPack) {
    const std::string foreign = foreignFile("00005.txt");
    loseRecord();
    (void)putRightAfterOpening(module->tables());
    pu1("Р", "АНКЕТОВ", {{"NOMPACH", Value::text("5")}, {"CSTATUS", Value::text("D")}});
    EXPECT_THAT(packsOverOthersFiles(module->tables()), HasSubstr("пачка № 5 оперативных данных: 00005.txt"));
    setCounter(5);
    EXPECT_THAT(fileNames(formed()), ElementsAre("00006.txt"));
    EXPECT_EQ(packFile("00005.txt"), foreign);
    expectMarksNameTheirFiles();
    EXPECT_THAT(fileNames(formed()), ElementsAre("00006.txt")) << "formed again, its own file goes";
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt", "00006.txt"));
}

// A share mounted at the pack folder away for a while: its file of no pack
// is not there, so the folder's number is given; back again, that file is
// read before anything would remove it, and stays.
TEST_F(PackSurveyTest, AFileOfNoPackOnAShareThatWasAwayIsNeverRemoved) {
    const std::string foreign = foreignFile("00005.txt");
    loseRecord();
    (void)putRightAfterOpening(module->tables());
    const fs::path share = dir / "share";
    fs::rename(packs(), share);
    fs::create_directories(packs());
    pu1("Р", "АНКЕТОВ");
    setCounter(5);
    EXPECT_THAT(fileNames(formed()), ElementsAre("00005.txt"));

    fs::rename(packs(), dir / "local");
    fs::rename(share, packs());
    EXPECT_THAT(fileNames(formed()), ElementsAre("00006.txt"));
    EXPECT_EQ(packFile("00005.txt"), foreign);
    expectMarksNameTheirFiles();
}

// A file written and left waiting beside its name, with no record left to
// say whether its pack was recorded: a working-set pack's takes its name
// where its documents are marked as packed in it (a kill after the marks),
// and goes where they are not (a kill before them).
TEST_F(PackSurveyTest, AFileLeftWaitingWithNoRecordTakesItsNameOnlyWhereItsDocumentsAreMarkedInIt) {
    pu1("Р", "АНКЕТОВ");
    setCounter(5);
    ASSERT_THAT(fileNames(formed({.pu1 = true, .pu2 = false, .pu3 = false})), ElementsAre("00005.txt"));
    const std::int64_t individual = pu3("И", "ПЕТРОВ");
    setCounter(6);
    ASSERT_THAT(fileNames(formed({.pu1 = false, .pu2 = false, .pu3 = true})), ElementsAre("00006.txt"));
    for (const char* name : {"NOMPACH", "GODPACH", "CSTATUS"}) {
        ASSERT_TRUE(t(TableId::OPU3).locate(whereEqual("IPU", Value::integer(individual))).found);
        ASSERT_OK(t(TableId::OPU3).edit());
        ASSERT_OK(t(TableId::OPU3).setValue(name, Value()));
        ASSERT_OK(t(TableId::OPU3).post());
    }
    for (const char* name : {"00005.txt", "00006.txt"}) fs::rename(packs() / name, packs() / ("." + std::string(name) + ".new"));
    loseRecord();

    (void)putRightAfterOpening(module->tables());
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt"));
    expectMarksNameTheirFiles();
    EXPECT_THAT(fileNames(formed()), ElementsAre("00006.txt", "00007.txt"));
    expectMarksNameTheirFiles();
    expectEachSurnameInOneFile();
}

// A file that cannot be read (another user's, in a shared folder) is told
// once, its number given to no pack, and stops only what would remove or
// write over it: forming an unrelated questionnaire goes on; forming again
// the pack whose file cannot be read stops until it can be.
TEST_F(PackSurveyTest, AFileThatCannotBeReadStopsOnlyWhatWouldTouchIt) {
    const std::string foreign = foreignFile("00099.txt");
    fs::permissions(packs() / "00099.txt", fs::perms::none);
    const std::int64_t key = pu1("Р", "АНКЕТОВ");
    setCounter(99);
    const std::string notRead = "Файл пачки не удалось прочитать:\r" + (packs() / "00099.txt").string() + "\rНет прав доступа.";
    {
        const test_support::PermissionsBind bound;
        Generation g = formed();
        EXPECT_THAT(fileNames(g), ElementsAre("00100.txt"));
        EXPECT_EQ(g.told, notRead);
        g = formed();
        EXPECT_THAT(fileNames(g), ElementsAre("00100.txt"));
        EXPECT_EQ(g.told, "") << "told once";

        fs::permissions(packs() / "00100.txt", fs::perms::none);
        g = generate();
        EXPECT_EQ(g.failure.message(),
                  "Файл пачки не удалось прочитать:\r" + (packs() / "00100.txt").string() + "\rНет прав доступа.");
        EXPECT_THAT(g.packs, IsEmpty());
        EXPECT_EQ(column(TableId::OPU1, key, "NOMPACH"), "100");
    }
    for (const char* name : {"00099.txt", "00100.txt"})
        fs::permissions(packs() / name, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THAT(fileNames(formed()), ElementsAre("00100.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00099.txt", "00100.txt"));
    EXPECT_EQ(packFile("00099.txt"), foreign);
    expectMarksNameTheirFiles();
}

// Documents edited after their pack was written are still its documents:
// the earlier file goes when they are written again, in the working set
// and in the archive.
TEST_F(PackSurveyTest, AnEditedDocumentStillTakesItsEarlierFileWithIt) {
    const std::int64_t key = pu1("Р", "АНКЕТОВ");
    setCounter(5);
    ASSERT_THAT(fileNames(formed()), ElementsAre("00005.txt"));
    Table& questionnaires = t(TableId::OPU1);
    ASSERT_TRUE(questionnaires.locate(whereEqual("IPU", Value::integer(key))).found);
    ASSERT_OK(questionnaires.edit());
    ASSERT_OK(questionnaires.setValue("CPADRES", text("УЛ. НОВАЯ, 1")));
    ASSERT_OK(questionnaires.post());
    setCounter(6);
    EXPECT_THAT(fileNames(formed()), ElementsAre("00006.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00006.txt"));

    archivedQuestionnaires(3, {"00017"});
    ASSERT_THAT(fileNames(generate()), ElementsAre("00017.txt"));
    module->tables().setArchiveReadOnly(false);
    Table& archived = t(TableId::APU1);
    ASSERT_TRUE(archived.locate(whereEqual("IPU", Value::integer(2))).found);
    ASSERT_OK(archived.edit());
    ASSERT_OK(archived.setValue("CPADRES", text("УЛ. НОВАЯ, 2")));
    ASSERT_OK(archived.post());
    ASSERT_OK(archived.removeWhere(whereEqual("IPU", Value::integer(3))));
    ASSERT_THAT(fileNames(generate()), ElementsAre("00017.txt"));
    EXPECT_THAT(packFile("00017.txt"), HasSubstr(codec::fromUtf8("УЛ. НОВАЯ, 2")));
    expectEachSurnameInOneFile();
}

}  // namespace
}  // namespace pack_test
