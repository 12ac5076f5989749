// Pack files the record of pack files does not know: a data folder formed
// by an earlier version (no record) or whose record was lost or damaged,
// and the file a forming stopped before its marks leaves. Such a file is
// read: the pack whose documents stand in it holds it, its number is given
// to no other pack, renumbering or load, and the next forming of its
// documents leaves each of them in one file; a file of no pack is never
// written over.
#include <gmock/gmock.h>

#include <fstream>

#include "imports/pack_import.h"
#include "pack_files_fixture.h"

namespace pack_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class PackSurveyTest : public PackFilesTest {
protected:
    // The record of pack files gone, as in a folder of an earlier version.
    void loseRecord() {
        const bool archive = module->tables().archiveShown();
        module.reset();
        fs::remove(dir / "OPER/TablePackFiles.cds");
        open();
        if (archive) ASSERT_OK(module->tables().showArchive());
    }

    // A load into the archive of a copy of a file, outside the pack folder.
    std::string loadedCopy(const std::string& name) {
        const fs::path copy = dir / ("copy-" + name);
        fs::copy_file(packs() / name, copy, fs::copy_options::overwrite_existing);
        const auto told = ambrel::imports::importFromText(*module, copy, true);
        return told ? told->text : "";
    }

    void expectEachSurnameInOneFile() {
        for (const auto& [surname, in] : filesOfSurnames()) EXPECT_EQ(in.size(), 1u) << surname;
    }

    static std::string heldBy(const std::string& holder) {
        return "Файл пачки с таким номером уже есть в папке EZUL: " + holder;
    }
};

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
// damaged; a folder with no pack file is not worth a word.
TEST_F(PackSurveyTest, AStartWithoutItsRecordTellsWhatItMadeOfThePackFiles) {
    EXPECT_EQ(surveyAfterOpening(module->tables()), "") << "a fresh folder";

    longPu2(8000);
    setCounter(9);
    formed();
    fs::copy_file(packs() / "00009.txt", packs() / "00020.txt");  // documents no pack holds any more
    ASSERT_OK(t(TableId::ODvig).removeWhere([](const RowRef& row) { return row.value("IPU").asInteger() > 10; }));
    EXPECT_EQ(surveyAfterOpening(module->tables()), "") << "a record that opened";

    loseRecord();
    EXPECT_EQ(surveyAfterOpening(module->tables()),
              "Записи о файлах пачек папки EZUL не было: папка данных прежней версии программы, или запись утеряна.\n"
              "Она составлена заново по самим файлам. Файлов пачек в папке: 3.\n"
              "Прочитаны файлы, которых не знала запись: 2.\n"
              "2: в них записаны документы, которых нет ни в оперативных данных, ни в архиве: они оставлены как "
              "есть, и их номера не будут даны другим пачкам.");

    module.reset();
    std::ofstream(dir / "OPER/TablePackFiles.cds", std::ios::trunc) << "no table at all";
    open();
    const std::string told = surveyAfterOpening(module->tables());
    EXPECT_THAT(told, ::testing::StartsWith("Запись о файлах пачек папки EZUL была повреждена.\n"
                                            "Она составлена заново по самим файлам. Файлов пачек в папке: 3."));
    EXPECT_THAT(told, HasSubstr("2: в них записаны документы, которых нет"));
}

// A forming stopped after its file and before its marks: the file holds
// working-set documents no pack holds. Its number is refused to a load and
// to renumbering, and the next forming writes the documents once, in a
// pack of that number.
TEST_F(PackSurveyTest, AFileAStoppedFormingLeftIsRefusedToOthersAndGoesAtTheNextForming) {
    archivedQuestionnaires(1, {"00001"});
    ASSERT_OK(module->tables().showWorkingSet());
    pu1("Р", "АНКЕТОВ");
    pu1("Р", "БОРИСОВ");
    setCounter(5);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00005.txt"));
    // As a kill before the marks leaves it.
    for (const std::int64_t key : {std::int64_t(1), std::int64_t(2)}) {
        ASSERT_TRUE(t(TableId::OPU1).locate(whereEqual("IPU", Value::integer(key))).found);
        ASSERT_OK(t(TableId::OPU1).edit());
        for (const char* name : {"NOMPACH", "GODPACH", "CSTATUS"}) ASSERT_OK(t(TableId::OPU1).setValue(name, Value()));
        ASSERT_OK(t(TableId::OPU1).post());
    }
    setCounter(5);

    const std::string left = heldBy("он остался от прерванного формирования и будет удалён при следующем формировании.");
    EXPECT_EQ(loadedCopy("00005.txt"), left);
    ASSERT_OK(module->tables().showArchive());
    currentPack(1);
    EXPECT_EQ(renumberedTold(5).text, left);
    EXPECT_EQ(t(TableId::APach).text("NOMPACH"), "00001");

    ASSERT_OK(module->tables().showWorkingSet());
    EXPECT_THAT(fileNames(generate()), ElementsAre("00005.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt"));
    expectMarksNameTheirFiles();
    EXPECT_EQ(t(TableId::OPU1).count(whereEqual("NOMPACH", Value::text("5")), Scope::AllRows), 2);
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

}  // namespace
}  // namespace pack_test
