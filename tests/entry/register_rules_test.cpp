// The register of insured persons on real tables: rules R, C and M as the
// pack writer applies them to the documents it writes, the rebuild from
// the archived packs, loading another register file, and emptying it.
#include <gmock/gmock.h>

#include <fstream>

#include "archive/pack_mover.h"
#include "pack_fixture.h"
#include "register/register_commands.h"
#include "register/register_rules.h"

namespace pack_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace ambrel::insured_register;

const FormChoice kPu1Only{true, false, false};
const FormChoice kPu2Only{false, true, false};

class RegisterTest : public PackTest {
protected:
    void TearDown() override {
        faulty_vfs::failWritesTo("");
        PackTest::TearDown();
    }

    Table& persons() { return t(TableId::ZMAN); }

    void person(const char* number, std::string_view surname, Values more = {}) {
        Values values = {{"CFZL", text(surname)}, {"CIZL", text("ИВАН")}, {"COZL", text("ИВАНОВИЧ")}};
        if (number) values.emplace_back("CNZL", Value::text(number));
        values.insert(values.end(), more.begin(), more.end());
        ASSERT_OK(persons().append());
        for (const auto& [column, value] : values) ASSERT_OK(persons().setValue(column, value));
        ASSERT_OK(persons().post());
    }

    // Every row of the register, shown or not, in its order:
    // "number surname name patronymic hired dismissed".
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        persons().forEach({}, Scope::AllRows, [&](const RowRef& row) {
            std::string line = codec::toUtf8(row.text("CNZL"));
            for (const char* column : {"CFZL", "CIZL", "COZL", "DPRI", "DUVL"})
                line += " " + codec::toUtf8(row.text(column, TextForm::Display));
            out.push_back(line);
        });
        return out;
    }

    Generation write(FormChoice forms) { return generate(forms, writerHooks(persons())); }

    // Writes and moves the packs, as "Yes" to the archive question does.
    void archive(FormChoice forms) {
        const Generation g = generate(forms);
        ASSERT_OK(g.failure);
        ASSERT_OK(ambrel::archive::movePacksToArchive(*module, g.registry));
    }

    // A register file of another installation, with the register's columns
    // or those given.
    fs::path registerFile(const std::vector<std::vector<Value>>& values, std::vector<FileColumn> columns = {}) {
        if (columns.empty())
            for (const auto& c : ambrel::tables::schemaOf(TableId::ZMAN).columns) columns.push_back({c.name, c.type, c.width});
        const fs::path file = dir / "other" / "TableZMAN.cds";
        fs::create_directories(file.parent_path());
        std::size_t next = 0;
        const Status s = TableFile::create(file, "TableZMAN", columns, [&](std::int64_t& key, std::vector<Value>& row) {
            if (next == values.size()) return false;
            key = std::int64_t(next + 1);
            row = values[next++];
            row.resize(columns.size());
            return true;
        });
        EXPECT_OK(s);
        return file;
    }
};

TEST_F(RegisterTest, WrittenQuestionnairesRegisterAndChangeTheirPersons) {
    person("3010180A001PB8", "БОРИСОВА");
    pu1("Р", "АНКЕТОВ", {{"CPASLNOM", Value::text("3020280A002PB5")}});
    pu1("Р", "ЖУКОВ", {{"CPASLNOM", Value()}});
    // A change: the person registered before takes the new surname and
    // number, keeping the patronymic it is not given.
    pu1("И", "БОРИСОВ",
        {{"CPASLNOM", Value::text("3030380A003PB1")},
         {"COZL", Value()},
         {"CSSSNZL", Value::text("3010180A001PB8")},
         {"CSSSFZL", text("БОРИСОВА")},
         {"CSSSIZL", text("ИВАН")},
         {"CSSSOZL", text("ИВАНОВИЧ")}});
    // Changes of nobody registered, and a restoration: nothing.
    pu1("И", "ЧУЖОЙ", {{"CSSSNZL", Value::text("3090980A009PB1")}, {"CSSSFZL", text("ЧУЖАЯ")}});
    pu1("В", "ВОРОНОВ", {{"CPASLNOM", Value::text("3040480A004PB9")}});

    ASSERT_OK(write(kPu1Only).failure);
    EXPECT_THAT(rows(), ElementsAre("3020280A002PB5 АНКЕТОВ ИВАН ИВАНОВИЧ  ", "3030380A003PB1 БОРИСОВ ИВАН ИВАНОВИЧ  ",
                                    " ЖУКОВ ИВАН ИВАНОВИЧ  "));
    EXPECT_EQ(persons().recordCount(), 2) << "a row without a number is kept but not shown";

    // Written again: nobody is registered twice.
    ASSERT_OK(write(kPu1Only).failure);
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(RegisterTest, WrittenMovementRowsAddOrUpdateTheirPersonsUnlessTheNumberIsThere) {
    person("3010170A001PB7", "СМИРНОВ", {{"DPRI", date(2001, 1, 1)}});
    person("3999999A999PB9", "АНТОНОВ", {{"DPRI", date(2000, 5, 5)}});
    pu2("И");
    // The number is there: the row stays as it is, names and dates too.
    movement("СМИРНОВ", {{"CIZL", text("ИВАН")}, {"COZL", text("ИВАНОВИЧ")}, {"DPRI", date(2002, 11, 1)}});
    // A new number for a registered person: the number and dates are his.
    movement("АНТОНОВ", {{"CIZL", text("ИВАН")},
                         {"COZL", text("ИВАНОВИЧ")},
                         {"CNZL", Value::text("3020270A002PB4")},
                         {"DUVOL", date(2002, 12, 31)}});
    movement("НОВИКОВ", {{"CNZL", Value::text("3030370A003PB1")}});

    ASSERT_OK(write(kPu2Only).failure);
    EXPECT_THAT(rows(), ElementsAre("3020270A002PB4 АНТОНОВ ИВАН ИВАНОВИЧ 01/11/2002 31/12/2002",
                                    "3030370A003PB1 НОВИКОВ ПЕТР ПЕТРОВИЧ 01/11/2002 ",
                                    "3010170A001PB7 СМИРНОВ ИВАН ИВАНОВИЧ 01/01/2001 "));
}

TEST_F(RegisterTest, RebuildingWalksThePacksFromTheNewestAndKeepsWhatIsThere) {
    person("3888888A888PB8", "ОСТАВШИЙСЯ");
    pu1("Р", "АНКЕТОВ", {{"CPASLNOM", Value::text("3020280A002PB5")}});
    pu1("И", "ИЗМЕНЁННЫЙ", {{"CPASLNOM", Value::text("3050580A005PB2")}});
    archive(kPu1Only);
    pu2("И");
    movement("ПЕТРОВ", {{"DPRI", date(2002, 1, 10)}});
    archive(kPu2Only);
    pu2("К");
    movement("ПЕТРОВ", {{"DPRI", date(2002, 11, 1)}});
    archive(kPu2Only);
    pu3("И", "СИДОРОВ");
    archive(FormChoice{false, false, true});
    ASSERT_EQ(t(TableId::APach).count({}, Scope::AllRows), 4);
    EXPECT_THAT(rows(), ElementsAre("3888888A888PB8 ОСТАВШИЙСЯ ИВАН ИВАНОВИЧ  ")) << "nothing written with the hooks";

    ASSERT_OK(rebuildRegister(module->tables()));
    EXPECT_THAT(rows(), ElementsAre("3020280A002PB5 АНКЕТОВ ИВАН ИВАНОВИЧ  ", "3888888A888PB8 ОСТАВШИЙСЯ ИВАН ИВАНОВИЧ  ",
                                    "3010170A001PB7 ПЕТРОВ ПЕТР ПЕТРОВИЧ 01/11/2002 "));
    // Again: nothing more.
    ASSERT_OK(rebuildRegister(module->tables()));
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(RegisterTest, RebuildingAnArchiveWithoutQuestionnairesOrMovementsChangesNothing) {
    pu3("И", "СИДОРОВ");
    archive(FormChoice{false, false, true});
    ASSERT_OK(rebuildRegister(module->tables()));
    EXPECT_THAT(rows(), IsEmpty());
}

TEST_F(RegisterTest, LoadingTakesTheFilesRowsInOrderAndRefusesNumbersAlreadyThere) {
    person("3010170A001PB7", "ЗДЕШНИЙ");
    const fs::path file = registerFile({
        {Value::text("3020270A002PB4"), text("ПЕРВЫЙ"), text("А"), text("Б"), date(2002, 1, 1), Value()},
        {Value::text("3020270A002PB4"), text("ДУБЛЬ")},
        {Value::text("3010170A001PB7"), text("ТАМОШНИЙ")},
        {Value(), text("БЕЗНОМЕРНЫЙ")},
    });
    std::vector<std::string> refused;
    ASSERT_OK(loadRegister(persons(), file, refused));
    EXPECT_THAT(refused,
                ElementsAre("В справочнике уже есть ЗЛ со страховым номером 3020270A002PB4 ! Запись не загружена.",
                            "В справочнике уже есть ЗЛ со страховым номером 3010170A001PB7 ! Запись не загружена."));
    EXPECT_THAT(rows(), ElementsAre(" БЕЗНОМЕРНЫЙ    ", "3010170A001PB7 ЗДЕШНИЙ ИВАН ИВАНОВИЧ  ",
                                    "3020270A002PB4 ПЕРВЫЙ А Б 01/01/2002 "));
    // Only read: the file is as it was.
    Table other(ambrel::dataset::Schema{});
    ASSERT_OK(other.openAsIs(file));
    EXPECT_EQ(other.count({}, Scope::AllRows), 4);
}

TEST_F(RegisterTest, AFileThatCannotBeReadIsReportedAndTheRegisterStaysAsItWas) {
    person("3010170A001PB7", "ЗДЕШНИЙ");
    const std::vector<std::string> before = rows();
    std::vector<std::string> refused;

    const fs::path garbage = dir / "garbage" / "TableZMAN.cds";
    fs::create_directories(garbage.parent_path());
    std::ofstream(garbage) << "no table at all";
    Status s = loadRegister(persons(), garbage, refused);
    ASSERT_TRUE(s.isFailed());
    EXPECT_THAT(s.message(), HasSubstr("не загружен"));

    // Another table's file: no insurance numbers in it.
    const fs::path kinds = dir / "kinds" / "TableZMAN.cds";
    fs::create_directories(kinds.parent_path());
    fs::copy_file(dir / "OPER" / "TableVIDD.cds", kinds);
    s = loadRegister(persons(), kinds, refused);
    ASSERT_TRUE(s.isFailed());
    EXPECT_THAT(s.message(), HasSubstr("CNZL"));

    // A value that is no date stops the load before any row is taken.
    const fs::path odd = registerFile({{Value::text("3020270A002PB4"), text("ПЕРВЫЙ")},
                                       {Value::text("3030370A003PB1"), text("ВТОРОЙ"), Value(), Value(), Value::text("31/02/2002")}},
                                      {{"CNZL", ColumnType::Text, 14}, {"CFZL", ColumnType::Text, 28}, {"CIZL", ColumnType::Text, 28},
                                       {"COZL", ColumnType::Text, 28}, {"DPRI", ColumnType::Text, 10}});
    s = loadRegister(persons(), odd, refused);
    ASSERT_TRUE(s.isFailed());
    EXPECT_THAT(s.message(), HasSubstr("31/02/2002"));
    EXPECT_EQ(rows(), before);
    EXPECT_THAT(refused, IsEmpty());
}

// The file dialog opens in the data folder, where the register's own file
// lies: choosing it is told as such, not as a file busy in another program.
TEST_F(RegisterTest, TheRegistersOwnFileIsRefusedAsSuch) {
    person("3010170A001PB7", "ЗДЕШНИЙ");
    person(nullptr, "БЕЗНОМЕРНЫЙ");
    const std::vector<std::string> before = rows();
    std::vector<std::string> refused;
    const Status s = loadRegister(persons(), dir / "OPER" / "TableZMAN.cds", refused);
    ASSERT_TRUE(s.isFailed());
    EXPECT_THAT(s.message(), HasSubstr("это файл справочника самой программы."));
    EXPECT_THAT(refused, IsEmpty());
    EXPECT_EQ(rows(), before);
}

// A file copied from an installation whose program stopped while writing
// it comes with the journal of that write, which a file only read cannot
// play back.
TEST_F(RegisterTest, AFileLeftWithTheJournalOfAnInterruptedWriteIsNamedAsSuch) {
    const fs::path file = registerFile({{Value::text("3020270A002PB4"), text("ПЕРВЫЙ")}});
    std::ofstream(file.string() + "-journal", std::ios::binary) << std::string(2048, 'j');
    std::vector<std::string> refused;
    const Status s = loadRegister(persons(), file, refused);
    ASSERT_TRUE(s.isFailed());
    EXPECT_THAT(s.message(), HasSubstr("записан не до конца: рядом с ним остался журнал прерванной записи."));
    EXPECT_THAT(rows(), IsEmpty());
}

TEST_F(RegisterTest, ARegisterThatCannotBeWrittenTakesNoRowOfTheFile) {
    person("3010170A001PB7", "ЗДЕШНИЙ");
    const fs::path file = registerFile({{Value::text("3020270A002PB4"), text("ПЕРВЫЙ")},
                                        {Value::text("3030370A003PB1"), text("ВТОРОЙ")}});
    module.reset();
    faulty_vfs::failWritesTo("OPER/TableZMAN");
    open();
    std::vector<std::string> refused;
    EXPECT_TRUE(loadRegister(persons(), file, refused).isFailed());
    module.reset();
    faulty_vfs::failWritesTo("");
    open();
    EXPECT_THAT(rows(), ElementsAre("3010170A001PB7 ЗДЕШНИЙ ИВАН ИВАНОВИЧ  "));
}

TEST_F(RegisterTest, ClearingRemovesEveryRowThoseWithoutANumberToo) {
    person("3010170A001PB7", "ПЕРВЫЙ");
    person(nullptr, "БЕЗНОМЕРНЫЙ");
    ASSERT_OK(clearRegister(persons()));
    EXPECT_THAT(rows(), IsEmpty());
    module.reset();
    open();
    EXPECT_THAT(rows(), IsEmpty());
}

}  // namespace
}  // namespace pack_test
