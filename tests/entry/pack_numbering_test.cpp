// Pack numbers: the counter past the archive's numbers and round from 99999
// to 1, no number left, numbers given back, and the archive's own packs
// written again under their stored numbers.
#include <gmock/gmock.h>

#include <cerrno>
#include <fstream>

#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "pack_fixture.h"
#include "pack_writer/pack_numbering.h"
#include "pack_writer/pack_tidy.h"

namespace pack_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PackNumberingTest : public PackTest {
protected:
    void setCounter(int n) { ASSERT_OK(setPackCounter(t(TableId::OSV), n)); }

    // A pack of the archive, current in the pack table.
    std::int64_t archivedPack(const char* number, const char* form = "ПУ-1") {
        const auto allowed = module->packCreationScope();
        const std::int64_t key = addPack(number);
        Table& packs = t(TableId::APach);
        EXPECT_OK(packs.edit());
        EXPECT_OK(packs.setValue("TYPD", text(form)));
        EXPECT_OK(packs.post());
        return key;
    }

    std::string packNumberField(const std::string& file) { return field(packLines(file).at(1), 5); }
};

TEST_F(PackNumberingTest, NumbersThatArchivedPacksCarryAreSkippedWhateverTheirYearOrWriting) {
    archivedPack("00017");
    archivedPack("18");
    setCounter(17);
    const std::int64_t key = pu1("Р", "АНКЕТОВ");
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00019.txt"));
    EXPECT_EQ(packNumberField("00019.txt"), "19");
    EXPECT_EQ(column(TableId::OPU1, key, "NOMPACH"), "19");
    EXPECT_EQ(g.registry.at(0).text(), "2003191");
    EXPECT_EQ(counter(), 20);
}

TEST_F(PackNumberingTest, After99999ComesOne) {
    setCounter(99999);
    pu3("И", "ИВАНОВ");
    pu3("К", "КОЗЛОВ");
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("99999.txt", "00001.txt"));
    EXPECT_EQ(counter(), 2);

    fs::remove_all(packs());
    archivedPack("99999");
    archivedPack("00001");
    setCounter(99999);
    ASSERT_OK(generate().failure);
    EXPECT_THAT(packFiles(), ElementsAre("00002.txt", "00003.txt"));
}

TEST_F(PackNumberingTest, WithEveryNumberTakenNothingIsWrittenAndThePayersRowIsLeftAsItWas) {
    writeTable(TableId::APach, kLastPackNumber, [](int i, std::map<std::string, Value>& row) {
        row["GODPACH"] = Value::text("2002");
        row["NOMPACH"] = Value::text(std::to_string(i + 1));
    });
    setCounter(500);
    const std::int64_t key = pu1("Р", "АНКЕТОВ");
    const Generation g = generate();
    EXPECT_TRUE(g.failure.isFailed());
    EXPECT_EQ(g.failure.message(), "Все допустимые номера пачек уже использованы!");
    EXPECT_THAT(g.packs, IsEmpty());
    EXPECT_THAT(packFiles(), IsEmpty());
    EXPECT_EQ(counter(), 500);
    EXPECT_EQ(t(TableId::OSV).state(), State::Browse);
    EXPECT_EQ(column(TableId::OPU1, key, "CSTATUS"), "");
}

// "No" to the archive question puts the counter back: the next generation
// numbers its packs the same and replaces their files.
TEST_F(PackNumberingTest, NumbersGivenBackAreWrittenAgain) {
    setCounter(17);
    pu1("Р", "АНКЕТОВ");
    pu2("И");
    ASSERT_THAT(fileNames(generate()), ElementsAre("00017.txt", "00018.txt"));
    setCounter(17);
    pu1("Р", "БОРИСОВ");
    const Generation g = generate(FormChoice{true, false, false});
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00017.txt"));
    EXPECT_EQ(packLines("00017.txt").at(2), "ТИПД=ПУ-1=2= = = =>") << "the documents marked before are written again";
    EXPECT_EQ(counter(), 18);
}

// A number that packed documents left alone carry is not given to a new
// pack, also when the counter has not passed it (given back, or a writer
// stopped between the marks and the counter): their file stays theirs.
TEST_F(PackNumberingTest, NumbersThatPackedDocumentsLeftAloneCarryAreSkipped) {
    setCounter(17);
    pu1("Р", "АНКЕТОВ");
    ASSERT_THAT(fileNames(generate()), ElementsAre("00017.txt"));
    setCounter(17);
    pu3("И", "ПЕТРОВ");
    const Generation g = generate(FormChoice{false, false, true});
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00018.txt"));
    EXPECT_THAT(packFile("00017.txt"), ::testing::HasSubstr(codec::fromUtf8("АНКЕТОВ")));
    EXPECT_EQ(counter(), 19);
}

// Documents written before (a move cut short or declined) are written again
// under new numbers; the files of their earlier packs go, and every other
// document carrying such a number loses it, since its file is gone (the
// ПУ-3 packed under БОРИСОВ's number 6), unless an archived pack carries
// that number: the file is that pack's. Other files of the folder stay.
TEST_F(PackNumberingTest, DocumentsWrittenAgainTakeTheFilesOfTheirEarlierPacksWithThem) {
    const auto earlier = [](const char* number, const char* status = "D") -> Values {
        return {{"NOMPACH", Value::text(number)}, {"GODPACH", Value::text("2003")}, {"CSTATUS", Value::text(status)}};
    };
    pu1("Р", "АНКЕТОВ");
    setCounter(5);
    ASSERT_OK(generate(FormChoice{true, false, false}).failure);
    const std::int64_t individual = pu3("И", "ПЕТРОВ");
    ASSERT_OK(generate(FormChoice{false, false, true}).failure);
    pu1("Р", "БОРИСОВ", earlier("6", "O"));
    pu1("Р", "ВОЛКОВ", earlier("7"));
    archivedPack("00007");
    for (const char* name : {"00007.txt", "00008.txt", "notes.txt"}) std::ofstream(packs() / name) << name;
    ASSERT_THAT(packFiles(), ElementsAre("00005.txt", "00006.txt", "00007.txt", "00008.txt", "notes.txt"));
    setCounter(20);

    const Generation g = generate(FormChoice{true, false, false});
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00020.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00007.txt", "00008.txt", "00020.txt", "notes.txt"));
    EXPECT_EQ(column(TableId::OPU3, individual, "NOMPACH"), "");
    EXPECT_EQ(column(TableId::OPU3, individual, "CSTATUS"), "");
}

// A name of an earlier pack that is no file (here a folder) is nobody's
// pack file to remove: it stays as it is, and its number is given to no
// pack while it is there.
TEST_F(PackNumberingTest, AnEarlierPacksNameThatIsNoFileStaysAndKeepsItsNumber) {
    const std::int64_t key = pu1("Р", "АНКЕТОВ", {{"NOMPACH", Value::text("5")}, {"CSTATUS", Value::text("D")}});
    fs::create_directories(packs() / "00005.txt" / "inside");
    setCounter(5);

    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00006.txt"));
    EXPECT_TRUE(fs::is_directory(packs() / "00005.txt" / "inside"));
    EXPECT_EQ(column(TableId::OPU1, key, "NOMPACH"), "6");
}

class ArchivedPackTest : public PackNumberingTest {
protected:
    void TearDown() override {
        faulty_vfs::failWritesTo("");
        setFolderSync({});
        PackNumberingTest::TearDown();
    }
};

TEST_F(ArchivedPackTest, AnArchivedPackIsWrittenUnderItsStoredNumberAndNothingElseChanges) {
    setCounter(5);
    pu1("Р", "РАБОЧИЙ");  // a working-set document is not the archive's
    archivedQuestionnaires(2);
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00017.txt"));
    EXPECT_EQ(packNumberField("00017.txt"), "00017");
    EXPECT_EQ(packLines("00017.txt").at(2), "ТИПД=ПУ-1=2= = = =>");
    EXPECT_THAT(g.registry, IsEmpty());
    EXPECT_EQ(counter(), 5);
    for (const std::int64_t key : {1, 2}) {
        EXPECT_EQ(column(TableId::APU1, key, "CSTATUS"), "");
        EXPECT_EQ(column(TableId::APU1, key, "DEDIT"), "");
    }
}

// The further part takes the first number from the counter that nothing
// holds, the counter staying; written again, the pack's new part takes a
// number its earlier part does not hold, and the earlier part goes.
TEST_F(ArchivedPackTest, AnArchivedPackTooBigForOneFileGoesOnUnderNumbersNotInUseAndLeavesNoEarlierPart) {
    setCounter(5);
    archivedQuestionnaires(200);
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00017.txt", "00005.txt"));
    EXPECT_EQ(packLines("00017.txt").at(2), "ТИПД=ПУ-1=199= = = =>");
    EXPECT_EQ(packLines("00005.txt").at(2), "ТИПД=ПУ-1=1= = = =>");
    EXPECT_EQ(packNumberField("00005.txt"), "5");
    EXPECT_THAT(g.registry, IsEmpty());
    EXPECT_EQ(counter(), 5);

    const Generation again = generate();
    ASSERT_OK(again.failure);
    EXPECT_THAT(fileNames(again), ElementsAre("00017.txt", "00006.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00006.txt", "00017.txt"));
    EXPECT_EQ(counter(), 5);
}

// A number that working-set documents carry is not given to a further part,
// whatever their status: checked after "No", they are still in their file.
// Made again, they leave it and take the number back, and the archive's
// part stays.
TEST_F(ArchivedPackTest, AFurtherPartSkipsTheNumbersOfWorkingSetPacksWhateverTheirStatus) {
    setCounter(5);
    const std::int64_t key = pu1("Р", "РАБОЧИЙ");
    ASSERT_THAT(fileNames(generate()), ElementsAre("00005.txt"));
    setCounter(5);  // "No" to the archive question
    Table& questionnaires = t(TableId::OPU1);
    ASSERT_TRUE(questionnaires.locate(whereEqual("IPU", Value::integer(key))).found);
    ASSERT_OK(questionnaires.edit());
    ASSERT_OK(questionnaires.setValue("CSTATUS", Value::text("O")));  // a check since
    ASSERT_OK(questionnaires.post());

    archivedQuestionnaires(200);
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00017.txt", "00006.txt"));
    EXPECT_THAT(packFile("00005.txt"), ::testing::HasSubstr(codec::fromUtf8("РАБОЧИЙ")));
    EXPECT_EQ(column(TableId::OPU1, key, "NOMPACH"), "5");
    EXPECT_EQ(counter(), 5);

    ASSERT_OK(module->tables().showWorkingSet());
    ASSERT_THAT(fileNames(generate()), ElementsAre("00005.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt", "00006.txt", "00017.txt"));
    EXPECT_THAT(packFile("00006.txt"), ::testing::HasSubstr(codec::fromUtf8("ФАМИЛИЯ100199")));
}

// An archived pack written again with one document less, so that it fits
// one file, whose files cannot be put on the disk or recorded, or whose
// documents the register cannot take: the files written go, and the
// earlier files of the pack stay as they were. A folder that cannot be
// synced at all (EINVAL) is no failure.
TEST_F(ArchivedPackTest, AnArchivedPackWrittenAgainThatCannotBeRecordedLeavesItsEarlierFiles) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::string message;  // empty: whatever the table layer says
    };
    int registerFailsAt = 0;
    const Case cases[] = {
        {"the folder",
         [] {
             // The new file is not put on the disk.
             setFolderSync([](const fs::path&) {
                 errno = EIO;
                 return false;
             });
         },
         "Ошибка записи файла!\r" + (packs() / "00017.txt").string() + "\r" + fileio::reasonText(EIO)},
        {"the record of pack files", [] { faulty_vfs::failWritesTo("TablePackFiles"); }, ""},
        {"the register", [&] { registerFailsAt = 100; }, "Регистр не принял документ."},
    };
    // What the register is told of each questionnaire written; it may
    // refuse one, after it took those before.
    const auto registerHooks = [this, &registerFailsAt] {
        Table& persons = t(TableId::ZMAN);
        return RegisterHooks{[&persons, &registerFailsAt](const RowRef& document) {
                                 if (persons.count({}, Scope::AllRows) + 1 == registerFailsAt)
                                     return Status::failed("Регистр не принял документ.");
                                 Status s = persons.append();
                                 if (s.ok()) s = persons.setValue("CFZL", Value::text(document.text("CFZL")));
                                 if (s.ok()) s = persons.post();
                                 return s;
                             },
                             {},
                             &persons};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(packs());
        writeTable(TableId::PackFiles, 0, [](int, std::map<std::string, Value>&) {});
        writeTable(TableId::ZMAN, 0, [](int, std::map<std::string, Value>&) {});
        setCounter(5);
        archivedQuestionnaires(200);
        ASSERT_OK(generate().failure);
        // What the earlier file held: a document twice.
        std::ofstream(packs() / "00017.txt", std::ios::app | std::ios::binary)
            << codec::fromUtf8(packLines("00017.txt").at(3)) << "\r\n";
        const std::string earlier = packFile("00017.txt"), part = packFile("00005.txt");
        module->tables().setArchiveReadOnly(false);
        ASSERT_OK(t(TableId::APU1).removeWhere([](const RowRef& row) { return row.value("IPU").asInteger() == 200; }));
        module.reset();
        c.fail();
        open();
        ASSERT_OK(module->tables().showArchive());
        const Generation g = generate({}, registerHooks());
        faulty_vfs::failWritesTo("");
        registerFailsAt = 0;
        setFolderSync({});
        ASSERT_TRUE(g.failure.isFailed());
        if (!c.message.empty()) {
            EXPECT_EQ(g.failure.message(), c.message);
        }
        EXPECT_THAT(fileNames(g), IsEmpty());
        EXPECT_EQ(packFile("00017.txt"), earlier);
        EXPECT_EQ(packFile("00005.txt"), part);
        std::string told;
        ASSERT_OK(tidyPackFiles(module->tables(), told));
        EXPECT_THAT(packFiles(), ElementsAre("00005.txt", "00017.txt"));
        EXPECT_EQ(packFile("00017.txt"), earlier);

        module.reset();
        open();
        EXPECT_EQ(counter(), 5);
        EXPECT_EQ(t(TableId::APach).count({}, Scope::AllRows), 1);
        EXPECT_EQ(t(TableId::APU1).count(whereEqual("IPACH", Value::integer(1)), Scope::AllRows), 199);
        EXPECT_EQ(t(TableId::ZMAN).count({}, Scope::AllRows), 0);
    }

    setFolderSync([](const fs::path&) {
        errno = EINVAL;
        return false;
    });
    ASSERT_OK(module->tables().showArchive());
    const Generation g = generate({}, registerHooks());
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00017.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00017.txt"));
    EXPECT_EQ(t(TableId::ZMAN).count({}, Scope::AllRows), 199);
}

// An archived pack whose number working-set documents carry as well (two
// installations' data put together) is not written over their file.
TEST_F(ArchivedPackTest, AnArchivedPackWhoseNumberWorkingSetDocumentsCarryIsNotWritten) {
    setCounter(17);
    pu1("Р", "РАБОЧИЙ");
    ASSERT_THAT(fileNames(generate()), ElementsAre("00017.txt"));
    archivedQuestionnaires(2);
    const Generation g = generate();
    EXPECT_EQ(g.failure.message(), "Пачку архива нельзя записать под номером 00017.\r"
                                   "Документы оперативных данных уже записаны в пачку с таким номером!\r"
                                   "Измените номер пачки.");
    EXPECT_THAT(packFiles(), ElementsAre("00017.txt"));
    EXPECT_THAT(packFile("00017.txt"), ::testing::HasSubstr(codec::fromUtf8("РАБОЧИЙ")));
}

// The archive keeps no status: the documents the control pass found
// erroneous are named to the writer, which leaves them out, as it leaves
// out the working set's documents marked erroneous.
TEST_F(ArchivedPackTest, TheDocumentsFoundErroneousAreLeftOut) {
    archivedQuestionnaires(3);
    ErroneousDocuments erroneous;
    erroneous.byForm[0] = {1, 3};
    const Generation g = generateElectronicDocuments(*module, {}, {}, erroneous);
    ASSERT_OK(g.failure);
    EXPECT_EQ(packLines("00017.txt").at(2), "ТИПД=ПУ-1=1= = = =>");
    EXPECT_THAT(packFile("00017.txt"), ::testing::HasSubstr(codec::fromUtf8("ФАМИЛИЯ100001")));
    EXPECT_THAT(packFile("00017.txt"), ::testing::Not(::testing::HasSubstr(codec::fromUtf8("ФАМИЛИЯ100000"))));
    EXPECT_THAT(g.packs.at(0).statistics, ::testing::StartsWith("100001"));
}

TEST_F(ArchivedPackTest, AStoredNumberShorterThanFiveDigitsNamesItsFileWithLeadingZeros) {
    archivedQuestionnaires(1, {"17"});
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00017.txt"));
    EXPECT_EQ(packNumberField("00017.txt"), "17");
}

}  // namespace
}  // namespace pack_test
