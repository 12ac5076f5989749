// Whose a pack file is. A file the writer wrote is its pack's while it is
// what was written, whatever its documents became since: corrected after
// "No", corrected in the archive. A file it never wrote is a pack's only
// when its documents are that pack's exactly as the tables hold them: a
// namesake's questionnaire, another ПУ-2 naming the same person, a file
// put under a part's number, and the earlier version's file of a loaded
// pack's number stay byte for byte, whatever the formings, starts and
// renumberings, and the user is told once which file was kept and why.
#include <gmock/gmock.h>

#include <fstream>

#include "pack_files_fixture.h"

namespace pack_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class PackOwnershipTest : public PackFilesTest {
protected:
    void setColumn(TableId id, std::int64_t key, const char* name, Value value) {
        Table& documents = t(id);
        ASSERT_TRUE(documents.locate(whereEqual("IPU", Value::integer(key))).found);
        ASSERT_OK(documents.edit());
        ASSERT_OK(documents.setValue(name, std::move(value)));
        ASSERT_OK(documents.post());
    }

    // The program started again: what it tells of the pack files.
    std::string restarted() {
        const bool archive = module->tables().archiveShown();
        module.reset();
        open();
        if (archive) EXPECT_OK(module->tables().showArchive());
        return putRightAfterOpening(module->tables());
    }

    // A pack file's text with some of its values given others.
    std::string changed(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> values) {
        std::string text = packFile(name);
        for (const auto& [from, to] : values) {
            const std::string was = codec::fromUtf8(from);
            const std::size_t at = text.find(was);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, was.size(), codec::fromUtf8(to));
        }
        return text;
    }

    void put(const std::string& name, const std::string& text) {
        std::ofstream(packs() / name, std::ios::binary) << text;
    }

    bool holds(const std::string& name, const char* value) { return packFile(name).find(codec::fromUtf8(value)) != std::string::npos; }
};

// Documents formed and declined are corrected in a field that names the
// person, as a check finds most often, and formed again: their earlier
// file is what the writer wrote, so it goes, and the corrected documents
// take its number back; each stands in one file, in its latest text.
TEST_F(PackOwnershipTest, DocumentsCorrectedAfterNoAreFormedIntoTheirNumberAndTheirEarlierFileGoes) {
    struct Case {
        const char* what;
        std::function<void()> correct;
        std::vector<const char*> was, now;
    };
    std::vector<std::int64_t> keys;
    const Case cases[] = {
        {"a questionnaire's surname",
         [&] {
             keys = {pu1("Р", "ПЕТРЕНКО")};
             formed();
             setColumn(TableId::OPU1, keys[0], "CFZL", text("ПЕТРЕНКА"));
         },
         {"=ПЕТРЕНКО="},
         {"=ПЕТРЕНКА="}},
        {"an individual's insurance number",
         [&] {
             keys = {pu3("И", "СИДОРЕНКО")};
             formed();
             setColumn(TableId::OPU3, keys[0], "CNZL", Value::text("3010170A002PB1"));
         },
         {"=3010170A001PB7="},
         {"=3010170A002PB1="}},
        {"three questionnaires of one pack",
         [&] {
             keys = {pu1("Р", "АНКЕТОВ"), pu1("Р", "БОРИСОВ"), pu1("Р", "ВОРОНОВ")};
             formed();
             for (const auto& [key, surname] : {std::pair{keys[0], "АНКЕТИН"}, {keys[1], "БОРИСИН"}, {keys[2], "ВОРОНИН"}})
                 setColumn(TableId::OPU1, key, "CFZL", text(surname));
         },
         {"=АНКЕТОВ=", "=БОРИСОВ=", "=ВОРОНОВ="},
         {"=АНКЕТИН=", "=БОРИСИН=", "=ВОРОНИН="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const TableId id : {TableId::OPU1, TableId::OPU3})
            ASSERT_OK(t(id).removeWhere([](const RowRef&) { return true; }));
        fs::remove_all(packs());
        setCounter(5);
        c.correct();
        ASSERT_EQ(counter(), 5);
        const Generation g = formed();
        EXPECT_THAT(fileNames(g), ElementsAre("00005.txt"));
        EXPECT_EQ(g.told, "");
        EXPECT_THAT(packFiles(), ElementsAre("00005.txt"));
        for (const char* value : c.was) EXPECT_FALSE(holds("00005.txt", value)) << value;
        for (const char* value : c.now) EXPECT_TRUE(holds("00005.txt", value)) << value;
        expectMarksNameTheirFiles();
    }
}

// An archived pack whose document is corrected in the archive is formed
// again into its own file, as the writer wrote it before.
TEST_F(PackOwnershipTest, AnArchivedPackCorrectedInTheArchiveIsFormedAgain) {
    archivedQuestionnaires(1, {"00017"});
    ASSERT_THAT(fileNames(generate()), ElementsAre("00017.txt"));
    module->tables().setArchiveReadOnly(false);
    setColumn(TableId::APU1, 1, "CFZL", text("ИСПРАВЛЕННЫЙ"));
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00017.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00017.txt"));
    EXPECT_TRUE(holds("00017.txt", "=ИСПРАВЛЕННЫЙ="));
    EXPECT_FALSE(holds("00017.txt", "=ФАМИЛИЯ100000="));
}

// Files put in the pack folder that name the same person as a pack's
// document are no pack's: a namesake's questionnaire (the same surname,
// name, patronymic and birth date; another passport and address), with a
// new questionnaire of that person not yet formed; another ПУ-2 of the
// same quarter whose one row names the same insurance number. The start
// and the formings leave them byte for byte, and it is said once why.
TEST_F(PackOwnershipTest, FilesNamingTheSamePersonAsAPacksDocumentAreLeftAlone) {
    setCounter(5);
    pu1("Р", "АНКЕТОВ");
    pu2("И");
    movement("СИДОРОВ");
    ASSERT_THAT(fileNames(formed({.pu1 = true, .pu2 = true, .pu3 = false})), ElementsAre("00005.txt", "00006.txt"));
    const std::string namesake =
        changed("00005.txt", {{"=5=", "=9="}, {"=1234567=", "=7654321="}, {"=УЛ.ЛЕНИНА 1=", "=УЛ.МИРА 2="}});
    const std::string movement = changed("00006.txt", {{"=6=", "=10="}, {"=01/11/2002=", "=15/11/2002="}});
    put("00009.txt", namesake);
    put("00010.txt", movement);
    pu1("Р", "АНКЕТОВ", {{"CPADRES", text("УЛ.САДОВАЯ 3")}});

    EXPECT_EQ(restarted(), keptFile("00009.txt", kNotTheTables) + "\n\n" + keptFile("00010.txt", kNotTheTables));
    EXPECT_EQ(restarted(), "") << "told once";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        setCounter(5);
        const Generation g = formed();
        EXPECT_THAT(fileNames(g), ElementsAre("00005.txt", "00006.txt"));
        EXPECT_EQ(g.told, "");
        EXPECT_EQ(packFile("00009.txt"), namesake);
        EXPECT_EQ(packFile("00010.txt"), movement);
    }
    EXPECT_EQ(restarted(), "");
    EXPECT_EQ(packFile("00009.txt"), namesake);
}

// A file put under the number of an archived pack's part (the pack folder
// copied back from a backup, or a share swapped), holding documents no
// table holds, is left as it is when the pack is formed again, which takes
// other numbers for its parts; the part it still knows as written goes.
TEST_F(PackOwnershipTest, AFilePutUnderAnArchivedPacksPartNumberIsLeftAlone) {
    setCounter(5);
    archivedQuestionnaires(450, {"00001"});
    currentPack(1);
    ASSERT_THAT(fileNames(generate()), ElementsAre("00001.txt", "00005.txt", "00006.txt"));
    const std::string foreign = foreignFile("00006.txt");
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00001.txt", "00007.txt", "00008.txt"));
    EXPECT_EQ(g.told, keptFile("00006.txt", "Он изменён после того, как был записан. " + std::string(kNotTheTables)));
    EXPECT_THAT(packFiles(), ElementsAre("00001.txt", "00006.txt", "00007.txt", "00008.txt"));
    EXPECT_EQ(packFile("00006.txt"), foreign);
    expectEachSurnameInOneFile();
}

// The first start with the earlier version's data: the file of no pack
// under a loaded pack's number is warned about; the way out, the pack
// given a free number, writes the pack under it and leaves that file.
TEST_F(PackOwnershipTest, ALoadedPackRenumberedAwayFromAFileOfNoPackLeavesIt) {
    const std::string foreign = foreignFile("00005.txt");
    EXPECT_THAT(restarted(), HasSubstr(keptFile("00005.txt", kNotTheTables)));
    EXPECT_THAT(loadedEarlierPack("5", "2026", {"СИДОРОВ", "СМИРНОВ"}),
                HasSubstr("\rпачка архива № 00005 за 2026 г.: 00005.txt\r"));

    ASSERT_OK(module->tables().showArchive());
    ASSERT_TRUE(t(TableId::APach).locate(whereEqual("NOMPACH", Value::text("00005"))).found);
    EXPECT_EQ(renumbered(40), NumberHolder::None);
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00040.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00005.txt", "00040.txt"));
    EXPECT_EQ(packFile("00005.txt"), foreign);
    EXPECT_TRUE(holds("00040.txt", "=СИДОРОВ=") && holds("00040.txt", "=СМИРНОВ="));
    EXPECT_EQ(restarted(), "");
    EXPECT_EQ(packFile("00005.txt"), foreign);
}

}  // namespace
}  // namespace pack_test
