// Loading electronic document files: the fields of a line as the import takes
// them, documents into the working set or as a new archive pack, the
// archive's refusals, months outside a document's period, lower-case lines,
// files that import nothing saying why, files cut short, and text cut short
// by a NUL.
#include <gmock/gmock.h>

#include <fstream>

#include "datamodule_fixture.h"
#include "import_faults.h"
#include "imports/pack_import.h"
#include "russian_text.h"

namespace datamodule_test {
namespace {

using namespace codec::literals;
using ambrel::imports::getTxtField;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

using import_test::kHeader;
using import_test::kTwoIndividuals;

class TextImportTest : public DataModuleTest {
protected:
    void TearDown() override {
        faulty_vfs::failSyncsTo("");
        faulty_vfs::roomLeft(-1);
        DataModuleTest::TearDown();
    }
    // The tables as the files hold them.
    void reopen() {
        module.reset();
        open();
    }
    // A file of UTF-8 lines written in Windows-1251.
    fs::path pack(const std::string& lines, const char* name = "00012.txt") {
        const fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << codec::fromUtf8(lines);
        return file;
    }
    std::optional<Message> import(const fs::path& file, bool archive = false) {
        return ambrel::imports::importFromText(*module, file, archive);
    }
    std::string textOf(const RowRef& row, const char* column) const { return codec::toUtf8(row.text(column)); }
    std::vector<RowRef> rows(TableId id, Filter filter = {}) {
        std::vector<RowRef> out;
        t(id).forEach(filter, Scope::AllRows, [&](const RowRef& r) { out.push_back(r); });
        return out;
    }
    int allRows() {
        int n = 0;
        for (TableId id : ambrel::tables::allTables())
            if (id != TableId::VIDD) n += t(id).count({}, Scope::AllRows);
        return n;
    }
    std::vector<Value> amounts(TableId months, const Value& document, int month) {
        const RowRef row = t(months).lookup(
            whereEqual("IPU3", document).where("MONTH", Op::Equal, Value::integer(month)), Scope::AllRows);
        return {row.value("VYPLAT"), row.value("BOLNICH"), row.value("STVZNOS")};
    }
    static Value day(int y, int m, int d) { return Value::date(*makeDate(y, m, d)); }
};

// ---- the fields of a line ----------------------------------------------------

TEST(TxtFieldTest, FieldsAreUpperCasedWithoutUnitMarksAndAnEmptyFieldIsTheSeparator) {
    const auto f = getTxtField(codec::fromUtf8("<пу-1=р==Ёлкин= =last>"));
    EXPECT_EQ(f[1], "ПУ-1"_w);
    EXPECT_EQ(f[2], "Р"_w);
    EXPECT_EQ(f[3], "=");  // no text between its separators
    EXPECT_EQ(f[4], "ЁЛКИН"_w);
    EXPECT_EQ(f[5], " ");  // a blank stays a blank
    EXPECT_EQ(f[6], "LAST");  // the rest after the last separator, its ">" removed
    EXPECT_EQ(f[7], "=");
    EXPECT_EQ(f[33], "=");
    EXPECT_EQ(getTxtField("")[1], "=");
}

// ---- the working set ------------------------------------------------------------

TEST_F(TextImportTest, Pu1DocumentsComeInWithTheirFieldsAndNoPack) {
    const auto file = pack(kHeader + "ТИПД=ПУ-1=2= = = =>\r\n"
                                     "<ПУ-1=И=123456789=СИДОРОВА=АННА=ПЕТРОВНА=Ж=1=17/05/1970=МИНСК= = =БЕЛАРУСЬ=МР=1234567="
                                     "01/02/1990=РОВД=4170570A001PB9=220000=АДРЕС=2223344= =14/03/2003=4170570A001PB9=СИДОРОВА="
                                     "АННА=ПЕТРОВНА=17/05/1970=>\r\n"
                                     "<пу-1=в=123456789=петров=пётр=  ==М=1=01/01/1960=>\r\n");
    EXPECT_EQ(import(file), std::nullopt);
    const auto docs = rows(TableId::OPU1);
    ASSERT_EQ(docs.size(), 2u);
    const RowRef anna = docs[1].text("CFZL") == "СИДОРОВА"_w ? docs[1] : docs[0];
    const RowRef petr = &anna == &docs[0] ? docs[1] : docs[0];
    EXPECT_EQ(textOf(anna, "CTIPF"), "И");
    EXPECT_EQ(textOf(anna, "CIZL"), "АННА");
    EXPECT_EQ(anna.value("DRZL"), day(1970, 5, 17));
    EXPECT_EQ(textOf(anna, "CMRPUN"), "МИНСК");
    EXPECT_TRUE(anna.value("CMRRAY").isNull());  // a blank field
    EXPECT_EQ(textOf(anna, "CMRSTRAN"), "БЕЛАРУСЬ");
    EXPECT_EQ(textOf(anna, "NPASNOM"), "1234567");
    EXPECT_EQ(textOf(anna, "CPASLNOM"), "4170570A001PB9");
    EXPECT_EQ(textOf(anna, "CRTEL"), "2223344");
    EXPECT_EQ(anna.value("DDOC"), day(2003, 3, 14));
    EXPECT_EQ(anna.value("DSSSRZL"), day(1970, 5, 17));
    EXPECT_TRUE(anna.value("CSTATUS").isNull());
    EXPECT_TRUE(anna.value("NOMPACH").isNull());
    // A lower-case line; "==" ends the fields taken, blanks are stored as
    // they stand.
    EXPECT_EQ(textOf(petr, "CTIPF"), "В");
    EXPECT_EQ(textOf(petr, "CFZL"), "ПЕТРОВ");
    EXPECT_EQ(textOf(petr, "CIZL"), "ПЁТР");
    EXPECT_EQ(textOf(petr, "COZL"), "");  // blanks only
    EXPECT_TRUE(petr.value("CPZL").isNull());
    EXPECT_TRUE(petr.value("DRZL").isNull());
    EXPECT_TRUE(rows(TableId::APach).empty());
    EXPECT_FALSE(module->internalOperation());
}

TEST_F(TextImportTest, AnEmptyTypeIsStoredAsTheSeparator) {
    const auto file = pack(kHeader + "ТИПД=ПУ-1=1= = = =>\r\n<ПУ-1==1=КОВАЛЬ=И=И=М=1=31/01/1970=МИНСК=>\r\n");
    EXPECT_EQ(import(file), std::nullopt);
    const RowRef doc = rows(TableId::OPU1).at(0);
    EXPECT_EQ(textOf(doc, "CTIPF"), "=");
    EXPECT_EQ(doc.value("DRZL"), day(1970, 1, 31));
    EXPECT_EQ(textOf(doc, "CMRPUN"), "МИНСК");
}

// A value that its column cannot take is not dropped unseen: the file stops
// at its line, and the user is told which line and field.
TEST_F(TextImportTest, AValueItsColumnCannotTakeStopsTheFileAtItsLine) {
    const struct {
        std::string lines;
        const char* why;
    } cases[] = {
        {"ТИПД=ПУ-1=2= = = =>\r\n<ПУ-1=Р=1=ЛИПОВ=Л=Л=М=1=01/01/1970=>\r\n<ПУ-1=Р=1=КОВАЛЬ=И=И=М=1=31/02/1970=МИНСК=>\r\n",
         "Строка 5: «31/02/1970» не является датой"},
        {"ТИПД=ПУ-2=1= = = =>\r\n<ПУ-2=И=1= = =2=2223344=01/04/2003=12=2003=\r\nДВИЖ=ИВАНОВ=И=О=1=10/13/2003=01= = = =>\r\n",
         "Строка 5: «10/13/2003» не является датой"},
        {"ТИПД=ПУ-3=1= = = =>\r\n<ПУ-3=И=1=1=ИВАНОВ=И=И=01= = = = =0= =0=0=0=15/07/2003=1234=2003=\r\nНЧСЛ=3=1O0=0=30=>\r\n",
         "Строка 5: «1O0» не является целым числом"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto told = import(pack(kHeader + c.lines));
        ASSERT_TRUE(told);
        EXPECT_THAT(told->text, HasSubstr(c.why));
        EXPECT_THAT(told->text, HasSubstr("\rФайл «00012.txt» не загружен."));
        EXPECT_EQ(told->caption, "Ошибка");
        EXPECT_EQ(allRows(), 0);
        EXPECT_FALSE(module->internalOperation());
    }
}

TEST_F(TextImportTest, MovementRowsGoUnderTheirPu2AndRowsBeforeAnyDocumentAreSkipped) {
    addDocument(TableId::OPU2);  // the user's own document, current in the view
    const auto file = pack(kHeader + "ТИПД=ПУ-2=2= = = =>\r\n"
                                     "ДВИЖ=ЧУЖОЙ=И=О=3150370A001PB1=01/01/2003=01= = = =\r\n"
                                     "<ПУ-2=И=123456789= = =2=2223344=01/04/2003=12=2003=\r\n"
                                     "ДВИЖ=ИВАНОВ=И=О=3150370A001PB1=10/01/2003=01= = = =\r\n"
                                     "ДВИЖ=ПЕТРОВ=П=П=3150370A002PB1=10/02/2003=02= = = =>\r\n"
                                     "<ПУ-2=К=123456789= = =1= =01/07/2003=3=2003=\r\n"
                                     "ДВИЖ=СИДОРОВ=С=С=3150370A003PB1= = =01/07/2003=02=1=>\r\n");
    EXPECT_EQ(import(file), std::nullopt);
    ASSERT_EQ(rows(TableId::OPU2).size(), 3u);
    const RowRef hiring = t(TableId::OPU2).lookup(whereEqual("DDOC", day(2003, 4, 1)), Scope::AllRows);
    EXPECT_EQ(textOf(hiring, "CTIPF"), "И");
    EXPECT_EQ(textOf(hiring, "PERIOD"), "12");
    EXPECT_EQ(textOf(hiring, "GOD"), "2003");
    const auto hired = rows(TableId::ODvig, whereEqual("IPU2", hiring.value("IPU")));
    ASSERT_EQ(hired.size(), 2u);
    EXPECT_EQ(textOf(hired[0], "CFZL"), "ИВАНОВ");
    EXPECT_EQ(hired[1].value("DPRI"), day(2003, 2, 10));
    EXPECT_EQ(textOf(hired[1], "NKVDP"), "02");
    const RowRef dismissal = t(TableId::OPU2).lookup(whereEqual("DDOC", day(2003, 7, 1)), Scope::AllRows);
    EXPECT_EQ(textOf(dismissal, "CTIPF"), "К");
    EXPECT_TRUE(dismissal.value("CTELNAN").isNull());
    const auto dismissed = rows(TableId::ODvig, whereEqual("IPU2", dismissal.value("IPU")));
    ASSERT_EQ(dismissed.size(), 1u);
    EXPECT_TRUE(dismissed[0].value("DPRI").isNull());
    EXPECT_EQ(dismissed[0].value("DUVOL"), day(2003, 7, 1));
    EXPECT_EQ(textOf(dismissed[0], "NKVDU"), "02");
    EXPECT_EQ(textOf(dismissed[0], "NKPU"), "1");
    EXPECT_EQ(rows(TableId::ODvig).size(), 3u);  // the row before any ПУ-2 is not among them
}

TEST_F(TextImportTest, Pu3MonthsOutsideThePeriodAndNoMonthsAreSkipped) {
    const auto file = pack(kHeader + "ТИПД=ПУ-3=2=300= =30=>\r\n"
                                     "<ПУ-3=И=123456789=3150370A001PB1=ИВАНОВ=И=И=01=7=01/01/2002= = =300= =30=4=1=15/07/2003= 2 =2003=\r\n"
                                     "НЧСЛ=4=100= =10=\r\n"
                                     "НЧСЛ=05=200=5=20=\r\n"
                                     "нчсл=1=999=9=99=\r\n"
                                     "НЧСЛ=13=1=1=1=\r\n"
                                     "НЧСЛ=0=1=1=1=\r\n"
                                     "НЧСЛ=6==7=8=\r\n"
                                     "СТАЖ=01/04/2003=30/06/2003=12345=ТРУДУВ=12=5=>\r\n"
                                     "<ПУ-3=К=123456789=3150370A002PB1=ПЕТРОВ=П=П=01= = = = =0= =0=0=0=15/07/2003=1234=2003=>\r\n");
    EXPECT_EQ(import(file), std::nullopt);
    ASSERT_EQ(rows(TableId::OPU3).size(), 2u);
    const RowRef ivanov = t(TableId::OPU3).lookup(whereEqual("CFZL", text("ИВАНОВ")), Scope::AllRows);
    EXPECT_EQ(textOf(ivanov, "PERIOD"), " 2 ");  // as the file has it; judged without its blanks
    EXPECT_EQ(ivanov.value("DDOG"), day(2002, 1, 1));
    EXPECT_EQ(ivanov.value("DDOC"), day(2003, 7, 15));
    const Value key = ivanov.value("IPU");
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", key.asInteger()), 12);
    EXPECT_THAT(amounts(TableId::OVznosy, key, 4), ElementsAre(Value::integer(100), Value(), Value::integer(10)));
    EXPECT_THAT(amounts(TableId::OVznosy, key, 5), ElementsAre(Value::integer(200), Value::integer(5), Value::integer(20)));
    EXPECT_THAT(amounts(TableId::OVznosy, key, 6), ElementsAre(Value(), Value(), Value()));  // "==" ends the amounts
    EXPECT_THAT(amounts(TableId::OVznosy, key, 1), ElementsAre(Value(), Value(), Value()));  // outside "2"
    const auto service = rows(TableId::OStaj);
    ASSERT_EQ(service.size(), 1u);
    EXPECT_EQ(service[0].value("IPU3"), key);
    EXPECT_EQ(service[0].value("DNKRAB"), day(2003, 6, 30));
    EXPECT_EQ(textOf(service[0], "KVD"), "ТРУДУВ");
    EXPECT_EQ(textOf(service[0], "POKAZ"), "12");
    EXPECT_EQ(textOf(service[0], "RDN"), "5");
    const RowRef petrov = t(TableId::OPU3).lookup(whereEqual("CFZL", text("ПЕТРОВ")), Scope::AllRows);
    EXPECT_EQ(textOf(petrov, "PERIOD"), "1234");
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", petrov.value("IPU").asInteger()), 12);
}

// ---- the archive ------------------------------------------------------------

TEST_F(TextImportTest, InTheArchiveTheFileBecomesANewPackOfItsDocuments) {
    ASSERT_OK(module->tables().showArchive());
    const auto file = pack(kHeader + "ТИПД=ПУ-3=1= = = =>\r\n"
                                     "<ПУ-3=И=123456789=3150370A001PB1=ИВАНОВ=И=И=01= = = = =0= =0=12=1=15/07/2004=1234=2004=\r\n"
                                     "НЧСЛ=3=300=0=30=\r\n"
                                     "СТАЖ=01/01/2004=30/06/2004= =ТРУДУВ= = =>\r\n");
    EXPECT_EQ(import(file, true), std::nullopt);
    const auto packs = rows(TableId::APach);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(textOf(packs[0], "NOMPACH"), "00012");
    EXPECT_EQ(textOf(packs[0], "TYPD"), "ПУ-3");
    EXPECT_EQ(textOf(packs[0], "GODPACH"), "2004");
    const auto docs = rows(TableId::APU3);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].value("IPACH"), packs[0].value("IPACH"));
    EXPECT_THAT(amounts(TableId::AVznosy, docs[0].value("IPU"), 3),
                ElementsAre(Value::integer(300), Value::integer(0), Value::integer(30)));
    EXPECT_EQ(rowsOf(TableId::AStaj, "IPU3", docs[0].value("IPU").asInteger()), 1);
    EXPECT_TRUE(rows(TableId::OPU3).empty());
    EXPECT_TRUE(t(TableId::APU3).readOnly());  // the archive as the user left it
}

TEST_F(TextImportTest, TheArchiveRefusesAFileWhoseHeaderDoesNotFitAndSaysWhy) {
    ASSERT_OK(module->tables().showArchive());
    const std::string document = "<ПУ-1=И=1=А=Б=В=М=1=01/01/1970=>\r\n";
    const struct {
        std::string file;
        const char* why;
    } cases[] = {
        {"<ПАЧК=1=2=3=12= = =1=\r\nТИПД=ПУ-1=1=>\r\n" + document + document, "«ЗГЛВ», «ПАЧК» и «ТИПД»"},
        {kHeader + "ТИПД=ПУ-1=1=>\r\n", "«ЗГЛВ», «ПАЧК» и «ТИПД»"},  // no document line
        {"ЗГЛВ=1.3=\r\n<ПАЧК=1=2=3=0= = =1=\r\nТИПД=ПУ-1=1=>\r\n" + document, "номер пачки «0»"},
        {"ЗГЛВ=1.3=\r\n<ПАЧК=1=2=3=123456= = =1=\r\nТИПД=ПУ-1=1=>\r\n" + document, "номер пачки «123456»"},
        {"ЗГЛВ=1.3=\r\n<ПАЧК=1=2=3=1A= = =1=\r\nТИПД=ПУ-1=1=>\r\n" + document, "номер пачки «1A»"},
        {"ЗГЛВ=1.3=\r\n<ПАЧК=1=2=3== = =1=\r\nТИПД=ПУ-1=1=>\r\n" + document, "номер пачки «»"},
        {kHeader + "ТИПД=ПУ-4=1=>\r\n" + document, "тип документов пачки «ПУ-4»"},
    };
    for (const auto& c : cases) {
        const auto told = import(pack(c.file), true);
        ASSERT_TRUE(told) << c.why;
        EXPECT_THAT(told->text, HasSubstr("«00012.txt» не загружен в архив")) << c.why;
        EXPECT_THAT(told->text, HasSubstr(c.why));
        EXPECT_EQ(told->caption, "Предупреждение");
        EXPECT_EQ(allRows(), 0) << c.why;
    }
    EXPECT_TRUE(t(TableId::APU1).readOnly());
}

TEST_F(TextImportTest, APackNumberTheArchiveHasIsRefusedWhateverItsYearOrForm) {
    const std::string file = kHeader + "ТИПД=ПУ-1=1=>\r\n<ПУ-1=И=1=А=Б=В=М=1=01/01/1970=>\r\n";
    for (const char* stored : {"00012", "12", " 12"}) {
        addPack(stored);
        const auto told = import(pack(file), true);
        ASSERT_TRUE(told) << stored;
        EXPECT_EQ(told->text, "Пачка с таким номером уже есть в архиве!");
        EXPECT_EQ(told->caption, "Предупреждение");
        EXPECT_EQ(told->icon, Icon::Error);
        EXPECT_TRUE(rows(TableId::APU1).empty());
        ASSERT_OK(t(TableId::APach).removeWhere(Filter()));
    }
    addPack("00013");
    EXPECT_EQ(import(pack(file), true), std::nullopt);
    EXPECT_EQ(rows(TableId::APach).size(), 2u);
}

// ---- files that import nothing -------------------------------------------------------

TEST_F(TextImportTest, AFileThatImportsNothingSaysWhy) {
    const fs::path cp866 = dir / "dos.txt";
    std::ofstream(cp866, std::ios::binary) << "\x87\x83\x8B\x82=1.3=\r\n<\x8F\x93-1=\x88=1=>\r\n";
    const auto dos = import(cp866);
    ASSERT_TRUE(dos);
    EXPECT_THAT(dos->text, HasSubstr("CP866"));
    EXPECT_THAT(dos->text, HasSubstr("Ничего не загружено"));

    const auto empty = import(pack(kHeader + "ТИПД=ПУ-1=0=>\r\nСТАЖ=01/01/2003= = =ТРУДУВ= = =>\r\n"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text, "В файле «00012.txt» нет документов ПУ-1, ПУ-2 или ПУ-3. Ничего не загружено.");

    const auto missing = import(dir / "none.txt");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->caption, "Ошибка");
    EXPECT_EQ(allRows(), 0);
}

TEST_F(TextImportTest, DocumentsThatCannotBeWrittenLeaveNothingOfTheFile) {
    std::string file = kHeader + "ТИПД=ПУ-3=3= = = =>\r\n";
    for (const char* name : {"А", "Б", "В"})
        file += std::string("<ПУ-3=И=1=3150370A001PB1=") + name + "=И=И=01= = = = =0= =0=0=0=15/07/2003=1=2003=>\r\n";
    int posts = 0;
    t(TableId::OVznosy).events().beforePost = [&](Table&) {
        if (++posts == 30) faulty_vfs::diskFull(true);
        return Status::done();
    };
    const auto told = import(pack(file));
    faulty_vfs::diskFull(false);
    ASSERT_TRUE(told);
    EXPECT_THAT(told->text, HasSubstr("Файл «00012.txt» не загружен."));
    EXPECT_EQ(told->caption, "Ошибка");
    EXPECT_EQ(allRows(), 0);
    EXPECT_TRUE(t(TableId::OPU3).isOpen());
    reopen();
    EXPECT_EQ(allRows(), 0);
}

// A disk that runs out of room while a file of ПУ-3 documents is loaded:
// the import says so in Russian and names the file that could not grow or,
// when the commit over the batch's files found no room, their folder; never
// that a month repeats. Nothing of the file is kept, and once there is room
// it loads whole.
TEST_F(TextImportTest, AFullDiskIsToldAsSuchNeverAsARepeatedMonth) {
    constexpr int kDocuments = 200;
    std::string lines = kHeader + "ТИПД=ПУ-3=" + std::to_string(kDocuments) + "= = = =>\r\n";
    for (int i = 0; i < kDocuments; ++i)
        lines += "<ПУ-3=И=123456789=3150370A001PB1=ИВАНОВ=И=И=01= = = = =0= =0=12=1=15/07/2003=1234=2003=\r\n"
                 "НЧСЛ=3=300=0=30=\r\n"
                 "СТАЖ=01/01/2003=30/06/2003= =ТРУДУВ= = =>\r\n";
    const fs::path file = pack(lines);
    const std::string oper = (dir / "OPER").string();
    const std::string tail = " Изменение не сохранено. Подробности: код ошибки SQLite 13.\rФайл «00012.txt» не загружен.";
    const struct {
        const char* what;
        long long room;          // free from the start; negative: unlimited
        bool fullAtMonthRows;    // no room left from the first month row on
        std::string said;
    } cases[] = {
        {"the first month row", -1, true,
         "Строка 4: Не удалось добавить запись. На диске нет места для файла таблицы «" + oper + "/TableOVznosy.cds»." + tail},
        {"the commit", 64 * 1024, false,
         "Не удалось сохранить изменения. На диске нет места для файлов таблиц в папке «" + oper + "»." + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t(TableId::OVznosy).events().beforePost = [&](Table&) {
            if (c.fullAtMonthRows) faulty_vfs::roomLeft(0);
            return Status::done();
        };
        faulty_vfs::roomLeft(c.room);
        const auto told = import(file);
        faulty_vfs::roomLeft(-1);
        t(TableId::OVznosy).events().beforePost = nullptr;
        ASSERT_TRUE(told);
        EXPECT_EQ(told->text, c.said);
        EXPECT_TRUE(saysInRussian(told->text));
        EXPECT_EQ(allRows(), 0);
    }
    EXPECT_EQ(import(file), std::nullopt);
    EXPECT_EQ(rows(TableId::OPU3).size(), std::size_t(kDocuments));
    EXPECT_EQ(rows(TableId::OVznosy).size(), std::size_t(kDocuments * 12));
}

// Two ПУ-3 documents, each with a month's amounts and a period of service.

// Whichever table's commit fails, the pack, the documents and the rows that
// were committed before it are taken out again: no row stays waiting for
// the document that is next given its document's number.
TEST_F(TextImportTest, ACommitThatFailsLeavesNoRowForTheNextDocument) {
    const struct {
        const char* failing;
        bool archive;
    } cases[] = {
        {"OPER/TableOPU3", false},     {"OPER/TableOStaj", false},  {"OPER/TableOVznosy", false},
        {"ARXIV/TableAPach", true},    {"ARXIV/TableAPU3", true},   {"ARXIV/TableAStaj", true},
        {"ARXIV/TableAVznosy", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        module.reset();
        std::filesystem::remove_all(dir);
        open();
        const std::int64_t own = addDocument(TableId::OPU3);
        if (c.archive) ASSERT_OK(module->tables().showArchive());
        faulty_vfs::failSyncsTo(c.failing);
        const auto told = import(pack(kTwoIndividuals), c.archive);
        faulty_vfs::failSyncsTo("");
        ASSERT_TRUE(told);
        EXPECT_THAT(told->text, HasSubstr("\rФайл «00012.txt» не загружен."));
        EXPECT_EQ(told->caption, "Ошибка");

        reopen();
        EXPECT_EQ(import_test::strays(*module), 0);
        EXPECT_EQ(allRows(), 13) << "the user's own ПУ-3 and its months only";
        EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", own), 12);

        // The file imported again and a document entered: each has its own rows.
        if (c.archive) ASSERT_OK(module->tables().showArchive());
        ASSERT_EQ(import(pack(kTwoIndividuals), c.archive), std::nullopt);
        const TableId documents = c.archive ? TableId::APU3 : TableId::OPU3;
        const TableId months = c.archive ? TableId::AVznosy : TableId::OVznosy;
        const TableId service = c.archive ? TableId::AStaj : TableId::OStaj;
        const auto imported = rows(documents, Filter().where("CNZL", Op::NotNull));
        ASSERT_EQ(imported.size(), 2u);
        for (const RowRef& document : imported) {
            EXPECT_EQ(rowsOf(months, "IPU3", document.value("IPU").asInteger()), 12);
            EXPECT_EQ(rowsOf(service, "IPU3", document.value("IPU").asInteger()), 1);
        }
        ASSERT_OK(module->tables().showWorkingSet());
        const std::int64_t entered = addDocument(TableId::OPU3);
        EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", entered), 12);
        EXPECT_EQ(rowsOf(TableId::OStaj, "IPU3", entered), 0);
    }
}

// A disk that fails while the file's documents and rows commit, and keeps
// failing afterwards, stores nothing of the file, and the user is told so;
// no row goes to another document.
TEST_F(TextImportTest, AFileWhoseCommitFailsOnAFailingDiskLeavesNothing) {
    import_test::failDiskOnceClosed(t(TableId::OVznosy));
    faulty_vfs::failSyncsTo("OPER/TableOVznosy");
    const auto told = import(pack(kTwoIndividuals));
    faulty_vfs::failSyncsTo("");
    faulty_vfs::failWrites(false);
    ASSERT_TRUE(told);
    EXPECT_THAT(told->text, HasSubstr("Файл «00012.txt» не загружен."));

    reopen();
    EXPECT_EQ(import_test::strays(*module), 0);
    EXPECT_TRUE(rows(TableId::OPU3).empty());
    const std::int64_t entered = addDocument(TableId::OPU3);
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", entered), 12);
    EXPECT_EQ(rowsOf(TableId::OStaj, "IPU3", entered), 0);
}

// ---- a file cut short ------------------------------------------------------------

// Three ПУ-3 with the amounts of two months and a period of service each.
std::string individuals() {
    std::string file = kHeader + "ТИПД=ПУ-3=3= = = =>\r\n";
    for (const char* name : {"АНТОНОВ", "БОРИСОВ", "ВАСИЛЬЕВ"})
        file += std::string("<ПУ-3=И=123456789=3150370A001PB1=") + name +
                "=И=И=01= = = = =0= =0=2=1=15/01/2004=1234=2003=\r\n"
                "НЧСЛ=10=1000=0=100=\r\n"
                "НЧСЛ=11=1000=0=100=\r\n"
                "СТАЖ=01/01/2003=31/12/2003= =ТРУДУВ= = =>\r\n";
    return file;
}
const std::string kQuestionnaires = kHeader + "ТИПД=ПУ-1=2= = = =>\r\n"
                                              "<ПУ-1=Р=1=ПЕРВЫЙ=И=И=М=1=01/01/1970=>\r\n"
                                              "<ПУ-1=Р=1=ВТОРОЙ=И=И=М=1=01/01/1970=>\r\n";
const std::string kMovements = kHeader + "ТИПД=ПУ-2=1= = = =>\r\n"
                                         "<ПУ-2=И=1= = =2=2223344=01/04/2003=12=2003=\r\n"
                                         "ДВИЖ=ИВАНОВ=И=О=3150370A001PB1=10/01/2003=01= = = =\r\n"
                                         "ДВИЖ=ПЕТРОВ=П=П=3150370A002PB1=10/02/2003=02= = = =>\r\n";

// A file up to the end of the last `through` in it.
std::string upTo(const std::string& file, const std::string& through) {
    return file.substr(0, file.rfind(through) + through.size());
}
std::string withoutClosingBracket(const std::string& file) { return file.substr(0, file.rfind(">\r\n")); }

// A file not written to its end would store its last document as far as it
// goes, a value cut mid-way for a whole one: it is refused whole.
TEST_F(TextImportTest, AFileThatEndsInsideADocumentIsRefusedWhole) {
    const struct {
        const char* where;
        std::string file;
        bool archive = false;
    } cases[] = {
        {"inside an amount", upTo(individuals(), "НЧСЛ=11=10")},
        {"inside an amount, into the archive", upTo(individuals(), "НЧСЛ=11=10"), true},
        {"after a whole month row", upTo(individuals(), "НЧСЛ=10=1000=0=100=\r\n")},
        {"before the last document's closing bracket", withoutClosingBracket(individuals())},
        {"inside the last document's first line", upTo(individuals(), "<ПУ-3=И=123456789=3150370A0")},
        {"inside a row's tag", upTo(individuals(), "НЧСЛ=10=1000=0=100=\r\nНЧ")},
        {"inside the tag of a document after closed ones", individuals() + "<ПУ"},
        {"inside a questionnaire", upTo(kQuestionnaires, "<ПУ-1=Р=1=ВТОР")},
        {"before a questionnaire's closing bracket", withoutClosingBracket(kQuestionnaires)},
        {"after a whole movement row", upTo(kMovements, "01= = = =\r\n")},
        {"inside a hiring document's first line", upTo(kMovements, "=22233")},
        {"in lower case", codec::toUtf8(codec::toLower(codec::fromUtf8(upTo(individuals(), "НЧСЛ=11=10"))))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        module.reset();
        fs::remove_all(dir);
        open();
        if (c.archive) ASSERT_OK(module->tables().showArchive());
        const Message told = import(pack(c.file), c.archive).value_or(Message{"(loaded)", {}});
        EXPECT_EQ(told.text, "Файл «00012.txt» обрывается внутри документа: последний документ не закрыт знаком «>». "
                             "Ничего не загружено.");
        EXPECT_EQ(told.caption, "Предупреждение");
        EXPECT_EQ(allRows(), 0);
        EXPECT_FALSE(module->internalOperation());
        if (c.archive) {
            EXPECT_TRUE(t(TableId::APU3).readOnly());
        }
    }
}

// However a whole file's last document is followed, it is not taken for a
// cut one; nor is a file whose writer brackets no unit.
TEST_F(TextImportTest, AWholeFileImportsHoweverItsLastLineEnds) {
    const std::string noLineEnd = kQuestionnaires.substr(0, kQuestionnaires.size() - 2);
    std::string unbracketed = kQuestionnaires;
    std::erase(unbracketed, '<');
    std::erase(unbracketed, '>');
    for (const std::string& file : {noLineEnd, kQuestionnaires + "\r\n\r\n", kQuestionnaires + "\x1A",
                                    noLineEnd + "  \r\n", noLineEnd + "\r", unbracketed}) {
        SCOPED_TRACE(file.substr(file.size() - 8));
        EXPECT_EQ(import(pack(file)), std::nullopt);
        EXPECT_EQ(rows(TableId::OPU1).size(), 2u);
        ASSERT_OK(t(TableId::OPU1).removeWhere(Filter()));
    }
}

// A file cut between two documents ends with a closed one: only the count
// its ТИПД line states tells that some are missing. Its documents are
// loaded, and the user is told.
TEST_F(TextImportTest, DocumentsFewerOrMoreThanTheFileStatesAreLoadedAndTheUserIsTold) {
    const struct {
        const char* stated;
        std::optional<std::string> told;
    } cases[] = {
        {"3", "Из файла «00012.txt» загружено документов: 2, а в строке «ТИПД» их указано 3. "
              "Возможно, файл записан не полностью."},
        {"1", "Из файла «00012.txt» загружено документов: 2, а в строке «ТИПД» их указано 1. "
              "Возможно, файл записан не полностью."},
        {"2", std::nullopt},
        {" 2 ", std::nullopt},
        {" ", std::nullopt},  // no count stated
        {"0", std::nullopt},  // read as no count
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stated);
        std::string file = kQuestionnaires;
        const std::string stated = "ТИПД=ПУ-1=2=";
        file.replace(file.find(stated), stated.size(), "ТИПД=ПУ-1=" + std::string(c.stated) + "=");
        const auto told = import(pack(file));
        ASSERT_EQ(told.has_value(), c.told.has_value());
        if (told) {
            EXPECT_EQ(told->text, *c.told);
            EXPECT_EQ(told->caption, "Предупреждение");
        }
        EXPECT_EQ(rows(TableId::OPU1).size(), 2u);
        ASSERT_OK(t(TableId::OPU1).removeWhere(Filter()));
    }
}

// ---- a NUL in the file -----------------------------------------------------------

// A NUL ends a pack file's text for every reader; what follows it in a
// damaged file is not read, and the user is told where the reading stopped.
TEST_F(TextImportTest, TextAfterANulIsNotLoadedAndTheUserIsToldWhere) {
    const std::string head = kHeader + "ТИПД=ПУ-1=3=>\r\n";
    const struct {
        std::string before, after;
        std::optional<std::string> told;
        std::vector<std::string> loaded;
    } cases[] = {
        {head + "<ПУ-1=Р=1=ПЕРВЫЙ=И=И=>\r\n", "<ПУ-1=Р=1=ВТОРОЙ=И=И=>\r\n<ПУ-1=Р=1=ТРЕТИЙ=И=И=>\r\n",
         "Файл «00012.txt» прочитан до символа NUL в строке 5: то, что записано в файле после него, не загружено.",
         {"ПЕРВЫЙ"}},
        // Read up to it, the file ends inside a document.
        {head + "<ПУ-1=Р=1=ПЕРВЫЙ=И=И=>\r\n<ПУ-1=Р=1=ВТО", "РОЙ=И=И=>\r\n<ПУ-1=Р=1=ТРЕТИЙ=И=И=>\r\n",
         "Файл «00012.txt» обрывается внутри документа: последний документ не закрыт знаком «>». Ничего не загружено.\r"
         "Файл прочитан только до символа NUL в строке 5.",
         {}},
        // Documents that all stand after it are not read: first of all, the
        // file holds none and nothing was loaded.
        {"ЗГЛВ=1.3=", "\r\n<ПУ-1=Р=1=ПЕРВЫЙ=И=И=>\r\n",
         "В файле «00012.txt» нет документов ПУ-1, ПУ-2 или ПУ-3. Ничего не загружено.\r"
         "Файл прочитан только до символа NUL в строке 1.",
         {}},
        // Zeros at the end, as a system leaves them after a crash, hold
        // nothing that could be lost.
        {kHeader + "ТИПД=ПУ-1=1=>\r\n<ПУ-1=Р=1=ПЕРВЫЙ=И=И=>\r\n", std::string(512, '\0'), std::nullopt, {"ПЕРВЫЙ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const fs::path file = dir / "00012.txt";
        std::ofstream(file, std::ios::binary) << codec::fromUtf8(c.before) << '\0' << codec::fromUtf8(c.after);
        const auto told = import(file);
        ASSERT_EQ(told.has_value(), c.told.has_value());
        if (told) {
            EXPECT_EQ(told->text, *c.told);
            EXPECT_EQ(told->caption, "Предупреждение");
        }
        std::vector<std::string> loaded;
        for (const RowRef& row : rows(TableId::OPU1)) loaded.push_back(textOf(row, "CFZL"));
        EXPECT_EQ(loaded, c.loaded);
        ASSERT_OK(t(TableId::OPU1).removeWhere(Filter()));
    }
}

}  // namespace
}  // namespace datamodule_test
