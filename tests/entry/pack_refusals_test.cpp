// What stops the pack writer: a value that would break a file (refused
// before any file is written, naming the document and the field), a file
// that cannot be saved, and a pack whose counter or marks cannot be saved
// after its file (the packs before it stay; its documents stay unmarked,
// the counter where it was, and no file of it is left).
#include <gmock/gmock.h>

#include <cerrno>
#include <optional>

#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "file_size_limit.h"
#include "pack_fixture.h"

namespace pack_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const std::string kCannotGoOn = "нельзя записать в электронный документ.\rФормирование не может быть продолжено.";

class PackRefusalTest : public PackTest {
protected:
    // A clean document of every form, so that a refusal is seen to stop
    // all of them.
    void cleanDocuments() {
        pu1("Р", "АНКЕТОВ");
        pu2("И");
        movement("СМИРНОВ");
        pu3("И", "ПЕТРОВ");
        month(1, Value::integer(100), Value(), Value::integer(36));
        service(date(2002, 1, 1), date(2002, 1, 31));
    }

    void expectNothingWritten(const Generation& g) {
        EXPECT_THAT(g.packs, IsEmpty());
        EXPECT_THAT(packFiles(), IsEmpty());
        EXPECT_EQ(counter(), 1);
        for (TableId id : {TableId::OPU1, TableId::OPU2, TableId::OPU3})
            EXPECT_EQ(t(id).count(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows), 0);
    }

    static Value raw(std::string_view cp1251) { return Value::text(cp1251); }
};

TEST_F(PackRefusalTest, AValueThatWouldBreakItsLineIsRefusedBeforeAnyFileIsWritten) {
    struct Case {
        std::function<void()> enter;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[this] { pu1("Р", "ИВАН=ОВ"); },
         "Документ ПУ-1 «ИВАН=ОВ ИВАН ИВАНОВИЧ», поле «Фамилия»: знак «=» " + kCannotGoOn},
        {[this] { pu1("Р", "ЖУКОВ", {{"CPADRES", text("<УЛ.ЛЕНИНА>")}}); },
         "Документ ПУ-1 «ЖУКОВ ИВАН ИВАНОВИЧ», поле «Место постоянного жительства: адрес»: знак «<» в начале "
         "значения " + kCannotGoOn},
        {[this] { pu1("И", "ЖУКОВ", {{"CPASNVYD", raw(codec::fromUtf8("РУВД") + "\x98")}}); },
         "Документ ПУ-1 «ЖУКОВ ИВАН ИВАНОВИЧ», поле «Паспорт: кем выдан»: символ вне кодировки Windows-1251 " +
             kCannotGoOn},
        {[this] {
             pu2("К");
             movement("ПЕТРОВ>");
         },
         "Документ ПУ-2 типа «К» за кварталы «4» 2002 года, строка ДВИЖ «ПЕТРОВ> ПЕТР ПЕТРОВИЧ», поле «Фамилия»: "
         "знак «>» в конце значения " + kCannotGoOn},
        {[this] {
             pu3("П", "КОЗЛОВ");
             service(date(2002, 1, 1), date(2002, 1, 31), {{"KVD", raw("A\r\nB")}});
         },
         "Документ ПУ-3 «КОЗЛОВ СИДОР СИДОРОВИЧ», строка СТАЖ с 01/01/2002 по 31/01/2002, поле «Вид деятельности "
         "(код)»: перевод строки " + kCannotGoOn},
        {[this] { payer({{"CNPL", text("ООО \"А=Б\"")}}); },
         "Сведения о работодателе, поле «Наименование предриятия»: знак «=» " + kCannotGoOn},
    };
    for (const Case& c : cases) {
        module.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        open();
        addPayer();
        cleanDocuments();
        c.enter();
        const Generation g = generate();
        EXPECT_TRUE(g.failure.isFailed()) << c.message;
        EXPECT_EQ(g.failure.message(), c.message);
        expectNothingWritten(g);
    }
}

// An erroneous document is not written, so its values stop nothing.
TEST_F(PackRefusalTest, AValueOfADocumentThatIsNotWrittenStopsNothing) {
    pu1("Р", "ИВАН=ОВ", {{"CSTATUS", Value::text("E")}});
    pu1("Р", "АНКЕТОВ", {{"CSSSFZL", text("<>")}});  // a registration's certificate block is cleared
    pu3("И", "ПЕТРОВ", {{"CIZL", text("И=ВАН")}});   // only its initial is written
    const Generation g = generate();
    EXPECT_OK(g.failure);
    EXPECT_EQ(g.packs.size(), 2u);
}

TEST_F(PackRefusalTest, APackFolderThatCannotBeMadeEndsTheWriterWithNothingMarked) {
    cleanDocuments();
    std::ofstream(packs()) << "not a folder";
    const Generation g = generate();
    EXPECT_TRUE(g.failure.isFailed());
    EXPECT_THAT(g.failure.message(), StartsWith("Ошибка записи файла!\r"));
    EXPECT_THAT(g.packs, IsEmpty());
    EXPECT_EQ(counter(), 1);
    for (TableId id : {TableId::OPU1, TableId::OPU2, TableId::OPU3})
        EXPECT_EQ(t(id).count(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows), 0);
}

// The save fails at the second pack: the first stays written, counted and
// recorded; the second's document stays unmarked and its number free.
TEST_F(PackRefusalTest, AFileThatCannotBeSavedEndsTheWriterAndLeavesWhatWasWrittenBefore) {
    const std::int64_t questionnaire = pu1("Р", "АНКЕТОВ");
    const std::int64_t movements = pu2("И");
    movement("СМИРНОВ");
    // In the way of the second pack's file, put there once the first is written.
    setPackFileHook([&](PackFileMoment moment, const fs::path&) {
        if (moment == PackFileMoment::Placing) fs::create_directories(packs() / "00002.txt");
    });
    const Generation g = generate();
    setPackFileHook({});
    EXPECT_TRUE(g.failure.isFailed());
    EXPECT_THAT(g.failure.message(), StartsWith("Ошибка записи файла!\r" + (packs() / "00002.txt").string()));
    EXPECT_THAT(fileNames(g), ElementsAre("00001.txt"));
    EXPECT_EQ(g.registry.size(), 1u);
    EXPECT_EQ(column(TableId::OPU1, questionnaire, "CSTATUS"), "D");
    EXPECT_EQ(column(TableId::OPU2, movements, "CSTATUS"), "");
    EXPECT_EQ(counter(), 2);
    EXPECT_THAT(packFiles(), ElementsAre("00001.txt", "00002.txt"));
    EXPECT_TRUE(fs::is_directory(packs() / "00002.txt"));
}

// The documents of a saved pack are marked together: when one of them
// cannot be marked, none of them is, in the table or in its file, and the
// failure ends the writer with the pack's file gone and its number free.
// The view stays on the user's record.
TEST_F(PackRefusalTest, ADocumentThatCannotBeMarkedLeavesEveryDocumentOfItsPackUnmarked) {
    const std::int64_t first = pu1("Р", "АНКЕТОВ");
    const std::int64_t refused = pu1("Р", "БОРИСОВ");
    pu1("Р", "ВОРОНОВ");
    Table& documents = t(TableId::OPU1);
    ASSERT_OK(documents.first());
    documents.events().beforePost = [refused, guard = documents.events().beforePost](Table& table) {
        if (table.value("IPU").asInteger() == refused) return Status::failed("Запись не сохранена.");
        return guard ? guard(table) : Status::done();
    };

    const Generation g = generate();
    EXPECT_EQ(g.failure.message(), "Запись не сохранена.");
    EXPECT_THAT(fileNames(g), IsEmpty());
    EXPECT_THAT(g.registry, IsEmpty());
    EXPECT_THAT(packFiles(), IsEmpty());
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(documents.state(), State::Browse);
    EXPECT_EQ(documents.value("IPU").asInteger(), first);
    const auto unmarked = [&] { return t(TableId::OPU1).count(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows) == 0; };
    EXPECT_TRUE(unmarked());
    EXPECT_EQ(column(TableId::OPU1, first, "NOMPACH"), "");
    module.reset();
    open();
    EXPECT_TRUE(unmarked());
}

// The disk fills while the file is written: nothing is left in the folder,
// the number stays free and the document unmarked; with room again the same
// number is written. A file of that name that no pack accounts for is never
// written over: its number is in use.
TEST_F(PackRefusalTest, AFileThatCannotBeWrittenWholeLeavesNothingAndItsNumberFree) {
    const std::int64_t individual = pu3("И", "ПЕТРОВ");
    month(1, Value::integer(100), Value(), Value::integer(36));
    service(date(2002, 1, 1), date(2002, 1, 31));
    payer({{"NPACH", Value::integer(1)}});
    fs::create_directories(packs());
    std::ofstream(packs() / "00001.txt") << "old";

    // The disk fills as the pack's file is written.
    std::optional<test_support::FileSizeLimit> full;
    setPackFileHook([&](PackFileMoment moment, const fs::path&) {
        if (moment == PackFileMoment::Writing) full.emplace(0);
    });
    const Generation g = generate();
    setPackFileHook({});
    full.reset();
    EXPECT_EQ(g.failure.message(), "Ошибка записи файла!\r" + (packs() / "00002.txt").string() +
                                       "\rПревышен наибольший допустимый размер файла.");
    EXPECT_THAT(g.packs, IsEmpty());
    EXPECT_THAT(packFiles(), ElementsAre("00001.txt"));
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(column(TableId::OPU3, individual, "CSTATUS"), "");

    ASSERT_OK(generate().failure);
    EXPECT_THAT(packFile("00002.txt"), ::testing::HasSubstr(codec::fromUtf8("ПЕТРОВ")));
    EXPECT_EQ(column(TableId::OPU3, individual, "NOMPACH"), "2");
    EXPECT_EQ(packFile("00001.txt"), "old");
}

// Documents of two packs from the counter 1: АНКЕТОВ's questionnaire, then
// ПЕТРОВ's ПУ-3; the data folder made afresh.
struct TwoForms {
    std::int64_t questionnaire = 0, individual = 0;
};

class PackRecordTest : public PackRefusalTest {
protected:
    TwoForms twoForms() {
        module.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        open();
        addPayer();
        TwoForms forms;
        forms.questionnaire = pu1("Р", "АНКЕТОВ");
        forms.individual = pu3("И", "ПЕТРОВ");
        month(1, Value::integer(100), Value(), Value::integer(36));
        service(date(2002, 1, 1), date(2002, 1, 31));
        payer({{"NPACH", Value::integer(1)}});
        return forms;
    }
    // Each document stands in the one pack file its marks name, and no
    // file holds a document that is not marked as packed in it.
    void expectEachDocumentInItsFile(const TwoForms& forms) {
        for (const auto& [id, key, surname] : {std::tuple{TableId::OPU1, forms.questionnaire, "АНКЕТОВ"},
                                              std::tuple{TableId::OPU3, forms.individual, "ПЕТРОВ"}}) {
            const std::string file = packfile::packFileName(column(id, key, "NOMPACH"), false);
            for (const std::string& name : packFiles())
                EXPECT_EQ(packFile(name).find(codec::fromUtf8(surname)) != std::string::npos, name == file)
                    << surname << " in " << name;
        }
    }

    void TearDown() override {
        faulty_vfs::failWritesTo("");
        faulty_vfs::failSyncsTo("");
        PackRefusalTest::TearDown();
    }
};

// The file is saved, and then the counter's file or the marks' file cannot
// be written: that pack's file goes and its number is given again, while
// the ПУ-1 pack written before it stays as it was.
TEST_F(PackRecordTest, APackThatCannotBeRecordedAfterItsFileIsSavedLeavesNoFile) {
    struct Case {
        const char* failing;
        std::vector<std::string> files;  // left by the failed run
        int counter;
    };
    const Case cases[] = {
        {"TableOSV", {}, 1},
        {"TableOPU3", {"00001.txt"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        const TwoForms forms = twoForms();
        module.reset();
        faulty_vfs::failWritesTo(c.failing);
        open();
        const Generation g = generate();
        faulty_vfs::failWritesTo("");
        EXPECT_TRUE(g.failure.isFailed());
        EXPECT_EQ(fileNames(g), c.files);
        EXPECT_EQ(packFiles(), c.files);
        EXPECT_EQ(counter(), c.counter);
        EXPECT_EQ(column(TableId::OPU3, forms.individual, "CSTATUS"), "");
        EXPECT_EQ(column(TableId::OPU1, forms.questionnaire, "CSTATUS"), c.files.empty() ? "" : "D");

        module.reset();
        open();
        ASSERT_OK(generate().failure);
        expectEachDocumentInItsFile(forms);
    }
}

// Marks whose commit cannot be read back may have reached the table: the
// file waits beside its name, which the next start or forming gives it
// where the marks did reach the table. Opened again and made again, each
// document stands in one file.
TEST_F(PackRecordTest, APackWhoseMarksAreNotKnownToBeSavedKeepsItsFile) {
    const TwoForms forms = twoForms();
    faulty_vfs::failSyncsTo("TableOPU1");
    const Generation g = generate();
    faulty_vfs::failSyncsTo("");
    EXPECT_TRUE(g.failure.isFailed());
    EXPECT_THAT(g.packs, IsEmpty());
    EXPECT_THAT(packFiles(), ElementsAre(".00001.txt.new"));

    module.reset();
    open();
    ASSERT_OK(generate().failure);
    expectEachDocumentInItsFile(forms);
}

class PackFolderSyncTest : public PackRecordTest {
protected:
    void TearDown() override {
        setFolderSync({});
        PackRecordTest::TearDown();
    }
};

// The removal of the earlier pack file of a document is on the disk once the
// document has left it, before anything is written; each pack's file is on
// the disk, beside its name, before its documents are marked as packed in
// it, and takes its name after.
TEST_F(PackFolderSyncTest, EachPacksNameIsOnTheDiskBeforeItsMarks) {
    const TwoForms forms = twoForms();
    // The questionnaire's earlier pack 5, declined.
    ASSERT_OK(setPackCounter(t(TableId::OSV), 5));
    ASSERT_OK(generate({.pu1 = true, .pu2 = false, .pu3 = false}).failure);
    ASSERT_OK(setPackCounter(t(TableId::OSV), 1));
    ASSERT_EQ(column(TableId::OPU1, forms.questionnaire, "NOMPACH"), "5");
    std::vector<std::string> synced;  // the folder's files and the documents' packs at each sync
    setFolderSync([&](const fs::path& folder) {
        EXPECT_EQ(folder, packs());
        std::string seen;
        for (const std::string& name : packFiles()) seen += name + " ";
        seen += "ПУ-1 «" + column(TableId::OPU1, forms.questionnaire, "NOMPACH") + "» ПУ-3 «" +
                column(TableId::OPU3, forms.individual, "NOMPACH") + "»";
        synced.push_back(seen);
        return fileio::syncToDisk(folder);
    });
    ASSERT_OK(generate().failure);
    EXPECT_THAT(synced, ElementsAre("ПУ-1 «» ПУ-3 «»", ".00001.txt.new ПУ-1 «» ПУ-3 «»",
                                    ".00002.txt.new 00001.txt ПУ-1 «1» ПУ-3 «»"));
    EXPECT_THAT(packFiles(), ElementsAre("00001.txt", "00002.txt"));
    EXPECT_EQ(column(TableId::OPU3, forms.individual, "NOMPACH"), "2");
}

// The folder cannot be synced after the ПУ-3 pack's file is saved: the
// write of that pack has failed, and it leaves no file, its number free and
// its document unmarked, while the ПУ-1 pack written before stays.
TEST_F(PackFolderSyncTest, APackWhoseNameCannotBePutOnTheDiskIsWithdrawn) {
    const TwoForms forms = twoForms();
    setFolderSync([calls = 0](const fs::path&) mutable {
        errno = ENOSPC;
        return ++calls == 1;
    });
    const Generation g = generate();
    setFolderSync({});
    EXPECT_EQ(g.failure.message(), "Ошибка записи файла!\r" + (packs() / "00002.txt").string() + "\r" +
                                       fileio::reasonText(ENOSPC));
    EXPECT_THAT(fileNames(g), ElementsAre("00001.txt"));
    EXPECT_THAT(packFiles(), ElementsAre("00001.txt"));
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(column(TableId::OPU1, forms.questionnaire, "CSTATUS"), "D");
    EXPECT_EQ(column(TableId::OPU3, forms.individual, "CSTATUS"), "");

    ASSERT_OK(generate().failure);
    expectEachDocumentInItsFile(forms);
}

// Some file systems cannot sync a folder at all and say so with EINVAL:
// there is nothing to wait for, and the packs are written and recorded.
TEST_F(PackFolderSyncTest, AFolderThatCannotBeSyncedAtAllIsNoFailure) {
    const TwoForms forms = twoForms();
    setFolderSync([](const fs::path&) {
        errno = EINVAL;
        return false;
    });
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00001.txt", "00002.txt"));
    expectEachDocumentInItsFile(forms);
    EXPECT_EQ(counter(), 3);
}

}  // namespace
}  // namespace pack_test
