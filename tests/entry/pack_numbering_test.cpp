// Pack numbers: the counter past the archive's numbers and round from 99999
// to 1, no number left, numbers given back, and the archive's own packs
// written again under their stored numbers.
#include <gmock/gmock.h>

#include <cerrno>

#include "file_output/system_errors.h"
#include "pack_fixture.h"
#include "pack_writer/pack_numbering.h"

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
// under new numbers; the files of their earlier packs go, unless an archived
// pack carries that number or a packed document not written now still
// stands in the file. Other files of the folder stay.
TEST_F(PackNumberingTest, DocumentsWrittenAgainTakeTheFilesOfTheirEarlierPacksWithThem) {
    const auto earlier = [](const char* number, const char* status = "D") -> Values {
        return {{"NOMPACH", Value::text(number)}, {"GODPACH", Value::text("2003")}, {"CSTATUS", Value::text(status)}};
    };
    pu1("Р", "АНКЕТОВ", earlier("5"));
    pu1("Р", "БОРИСОВ", earlier("6", "O"));
    pu3("И", "ПЕТРОВ", earlier("6"));
    pu1("Р", "ВОЛКОВ", earlier("7"));
    archivedPack("00007");
    fs::create_directories(packs());
    for (const char* name : {"00005.txt", "00006.txt", "00007.txt", "00008.txt", "notes.txt"})
        std::ofstream(packs() / name) << name;
    setCounter(20);

    const Generation g = generate(FormChoice{true, false, false});
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00020.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00006.txt", "00007.txt", "00008.txt", "00020.txt", "notes.txt"));
}

// A file that cannot be removed stops the generation before anything is
// written: the documents keep their marks, the counter its value.
TEST_F(PackNumberingTest, AnEarlierPackFileThatCannotBeRemovedStopsTheGeneration) {
    const std::int64_t key = pu1("Р", "АНКЕТОВ", {{"NOMPACH", Value::text("5")}, {"CSTATUS", Value::text("D")}});
    fs::create_directories(packs() / "00005.txt" / "inside");
    setCounter(20);

    const Generation g = generate();
    ASSERT_TRUE(g.failure.isFailed());
    EXPECT_THAT(g.failure.message(), ::testing::StartsWith("Ошибка записи файла!"));
    EXPECT_THAT(g.packs, IsEmpty());
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt"));
    EXPECT_EQ(counter(), 20);
    EXPECT_EQ(column(TableId::OPU1, key, "NOMPACH"), "5");
}

class ArchivedPackTest : public PackNumberingTest {
protected:
    void TearDown() override {
        faulty_vfs::failWritesTo("");
        setFolderSync({});
        PackNumberingTest::TearDown();
    }

    // An archived pack of n questionnaires, shown in the archive.
    void archivedQuestionnaires(int n, const char* number = "00017") {
        writeTable(TableId::APach, 1, [&](int, std::map<std::string, Value>& row) {
            row["GODPACH"] = Value::text("2002");
            row["NOMPACH"] = Value::text(number);
            row["TYPD"] = text("ПУ-1");
        });
        writeTable(TableId::APU1, n, [](int i, std::map<std::string, Value>& row) {
            row["IPACH"] = Value::integer(1);
            row["CTIPF"] = Value::text(codec::fromUtf8("Р"));
            row["CFZL"] = Value::text(codec::fromUtf8("ФАМИЛИЯ") + std::to_string(100000 + i));
        });
        ASSERT_OK(module->tables().showArchive());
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

TEST_F(ArchivedPackTest, AnArchivedPackTooBigForOneFileGoesOnUnderNewNumbersAndReplacesNoPartOfItself) {
    setCounter(5);
    archivedQuestionnaires(200);
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00017.txt", "00005.txt"));
    EXPECT_EQ(packLines("00017.txt").at(2), "ТИПД=ПУ-1=199= = = =>");
    EXPECT_EQ(packLines("00005.txt").at(2), "ТИПД=ПУ-1=1= = = =>");
    EXPECT_EQ(packNumberField("00005.txt"), "5");
    EXPECT_THAT(g.registry, IsEmpty());
    EXPECT_EQ(counter(), 6) << "the further number is used";
}

// A number that packed documents of the working set carry is not given to
// a further part either: their file stays theirs.
TEST_F(ArchivedPackTest, AFurtherPartSkipsTheNumbersOfPackedWorkingSetDocuments) {
    setCounter(5);
    const std::int64_t key = pu1("Р", "РАБОЧИЙ");
    ASSERT_THAT(fileNames(generate()), ElementsAre("00005.txt"));
    setCounter(5);  // "No" to the archive question
    archivedQuestionnaires(200);
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00017.txt", "00006.txt"));
    EXPECT_THAT(packFile("00005.txt"), ::testing::HasSubstr(codec::fromUtf8("РАБОЧИЙ")));
    EXPECT_EQ(column(TableId::OPU1, key, "NOMPACH"), "5");
    EXPECT_EQ(counter(), 7);
}

// The further part is saved and then cannot be recorded, its name not put
// on the disk or the counter not moved past its number: the part's file
// goes and its number stays free; the part written before stays, and the
// archive is as it was.
TEST_F(ArchivedPackTest, AFurtherPartThatCannotBeRecordedLeavesNoFileAndTheArchiveAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::string message;  // empty: whatever the table layer says
    };
    const Case cases[] = {
        {"the counter", [] { faulty_vfs::failWritesTo("TableOSV"); }, ""},
        {"the folder",
         [] {
             setFolderSync([calls = 0](const fs::path&) mutable {
                 errno = EIO;
                 return ++calls == 1;
             });
         },
         "Ошибка записи файла!\r" + (packs() / "00005.txt").string() + "\r" + fileio::reasonText(EIO)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(packs());
        setCounter(5);
        archivedQuestionnaires(200);
        module.reset();
        c.fail();
        open();
        ASSERT_OK(module->tables().showArchive());
        const Generation g = generate();
        faulty_vfs::failWritesTo("");
        setFolderSync({});
        ASSERT_TRUE(g.failure.isFailed());
        if (!c.message.empty()) {
            EXPECT_EQ(g.failure.message(), c.message);
        }
        EXPECT_THAT(fileNames(g), ElementsAre("00017.txt"));
        EXPECT_THAT(packFiles(), ElementsAre("00017.txt"));

        module.reset();
        open();
        EXPECT_EQ(counter(), 5);
        EXPECT_EQ(t(TableId::APach).count({}, Scope::AllRows), 1);
        EXPECT_EQ(t(TableId::APU1).count({}, Scope::AllRows), 200);
        EXPECT_EQ(t(TableId::APU1).count(whereEqual("IPACH", Value::integer(1)), Scope::AllRows), 200);
        EXPECT_EQ(t(TableId::APU1).count(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows), 0);
    }
}

TEST_F(ArchivedPackTest, AStoredNumberShorterThanFiveDigitsNamesItsFileWithLeadingZeros) {
    archivedQuestionnaires(1, "17");
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00017.txt"));
    EXPECT_EQ(packNumberField("00017.txt"), "17");
}

}  // namespace
}  // namespace pack_test
