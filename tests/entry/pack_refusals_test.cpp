// What stops the pack writer: a value that would break a file (refused
// before any file is written, naming the document and the field), and a
// file that cannot be saved (the packs before it stay, its documents stay
// unmarked and the counter where it was).
#include <gmock/gmock.h>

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
    fs::create_directories(packs() / "00002.txt");  // in the way of the second pack's file
    const Generation g = generate();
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
// failure ends the writer with the pack written and counted. The view stays
// on the user's record.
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
    EXPECT_THAT(fileNames(g), ElementsAre("00001.txt"));
    EXPECT_EQ(g.registry.size(), 1u);
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(documents.state(), State::Browse);
    EXPECT_EQ(documents.value("IPU").asInteger(), first);
    const auto unmarked = [&] { return t(TableId::OPU1).count(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows) == 0; };
    EXPECT_TRUE(unmarked());
    EXPECT_EQ(column(TableId::OPU1, first, "NOMPACH"), "");
    module.reset();
    open();
    EXPECT_TRUE(unmarked());
}

}  // namespace
}  // namespace pack_test
