// Moving written packs into the archive on real tables: the pack rows, the
// documents with their rows and the month amounts of their periods, what
// stays in the working set, and failures anywhere in a pack's move.
#include <gmock/gmock.h>

#include "archive/pack_mover.h"
#include "pack_fixture.h"

namespace pack_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ambrel::archive::movePacksToArchive;

const FormChoice kPu1Only{true, false, false};
const FormChoice kPu3Only{false, false, true};

class ArchiveMoverTest : public PackTest {
protected:
    void TearDown() override {
        faulty_vfs::failWritesTo("");
        faulty_vfs::failSyncsTo("");
        faulty_vfs::failReads(false);
        faulty_vfs::failJournalClosing("");
        PackTest::TearDown();
    }

    // Writes files of one table fail from now on, as on a failing disk: the
    // tables are opened again so that the failure reaches the table's file.
    void failWritesTo(const std::string& file) {
        module.reset();
        faulty_vfs::failWritesTo(file);
        open();
    }

    int all(TableId id) { return t(id).count({}, Scope::AllRows); }

    // The archived rows of a column, in the table's order, in UTF-8.
    std::vector<std::string> archived(TableId id, const char* column) {
        std::vector<std::string> out;
        t(id).forEach({}, Scope::AllRows, [&](const RowRef& row) { out.push_back(codec::toUtf8(row.text(column))); });
        return out;
    }

    RowRef packRow(const char* number) {
        return t(TableId::APach).lookup(whereEqual("NOMPACH", Value::text(number)), Scope::AllRows);
    }

    Value amount(TableId months, std::int64_t document, int month, const char* column) {
        return t(months)
            .lookup(whereEqual("IPU3", Value::integer(document)).where("MONTH", Op::Equal, Value::integer(month)),
                    Scope::AllRows)
            .value(column);
    }
};

TEST_F(ArchiveMoverTest, WrittenPacksOfEachFormMoveWithTheirRowsAndLeaveTheWorkingSet) {
    pu1("Р", "АНКЕТОВ", {{"CPASLNOM", Value::text("3010180A001PB8")}});
    pu1("И", "БОРИСОВ", {{"CSSSNZL", Value::text("3010180A001PB8")}, {"CSSSFZL", text("БОРИСОВА")}});
    const std::int64_t hiring = pu2("И");
    movement("СМИРНОВ", {{"DUVOL", date(2002, 12, 31)}, {"NKPU", Value::text("1")}});
    movement("АНТОНОВ");
    const std::int64_t individual = pu3("И", "ПЕТРОВ", {{"PERIOD", Value::text("1")}});
    month(1, Value::integer(100), Value(), Value::integer(35));
    month(3, Value::integer(300), Value::integer(7), Value::integer(105));
    service(date(2002, 1, 1), date(2002, 3, 31));
    // Outside the reporting period: not written, and not archived.
    {
        ASSERT_OK(t(TableId::OVznosy).setFiltered(false));
        const Located may = t(TableId::OVznosy).locate(
            whereEqual("IPU3", Value::integer(individual)).where("MONTH", Op::Equal, Value::integer(5)));
        ASSERT_TRUE(may.found);
        ASSERT_OK(t(TableId::OVznosy).edit());
        ASSERT_OK(t(TableId::OVznosy).setValue("VYPLAT", Value::integer(555)));
        ASSERT_OK(t(TableId::OVznosy).post());
        ASSERT_OK(t(TableId::OVznosy).setFiltered(true));
    }
    payer({{"NPACH", Value::integer(17)}});

    const Generation g = generate();
    ASSERT_OK(g.failure);
    ASSERT_EQ(g.registry.size(), 3u);
    ASSERT_OK(movePacksToArchive(*module, g.registry));

    // One pack row per file, the number in five digits.
    EXPECT_THAT(archived(TableId::APach, "NOMPACH"), ElementsAre("00017", "00018", "00019"));
    EXPECT_THAT(archived(TableId::APach, "TYPD"), ElementsAre("ПУ-1", "ПУ-2", "ПУ-3"));
    EXPECT_THAT(archived(TableId::APach, "GODPACH"), ElementsAre("2003", "2003", "2003"));
    const RowRef questionnaires = packRow("00017"), hirings = packRow("00018"), individuals = packRow("00019");

    // The documents with their own fields, in their pack, without the
    // working set's marks.
    EXPECT_THAT(archived(TableId::APU1, "CFZL"), ElementsAre("АНКЕТОВ", "БОРИСОВ"));
    t(TableId::APU1).forEach({}, Scope::AllRows, [&](const RowRef& row) {
        EXPECT_EQ(row.value("IPACH"), questionnaires.value("IPACH"));
        EXPECT_TRUE(row.value("CSTATUS").isNull());
        EXPECT_EQ(row.value("DRZL"), date(1980, 1, 1));
        EXPECT_EQ(codec::toUtf8(row.text("CPADRES")), "УЛ.ЛЕНИНА 1");
    });
    EXPECT_THAT(archived(TableId::APU1, "CSSSFZL"), ElementsAre("", "БОРИСОВА"));

    ASSERT_EQ(all(TableId::APU2), 1);
    const RowRef movementDocument = t(TableId::APU2).lookup({}, Scope::AllRows);
    EXPECT_EQ(movementDocument.value("IPACH"), hirings.value("IPACH"));
    EXPECT_EQ(movementDocument.text("PERIOD"), "4");
    EXPECT_EQ(movementDocument.text("GOD"), "2002");
    EXPECT_THAT(archived(TableId::ADvig, "CFZL"), ElementsAre("АНТОНОВ", "СМИРНОВ"));
    t(TableId::ADvig).forEach({}, Scope::AllRows, [&](const RowRef& row) {
        EXPECT_EQ(row.value("IPU2"), movementDocument.value("IPU"));
    });
    EXPECT_EQ(t(TableId::ADvig).lookup(whereEqual("CFZL", text("СМИРНОВ")), Scope::AllRows).value("DUVOL"),
              date(2002, 12, 31));

    ASSERT_EQ(all(TableId::APU3), 1);
    const RowRef document = t(TableId::APU3).lookup({}, Scope::AllRows);
    const std::int64_t copy = document.value("IPU").asInteger();
    EXPECT_EQ(document.value("IPACH"), individuals.value("IPACH"));
    EXPECT_EQ(codec::toUtf8(document.text("CFZL")), "ПЕТРОВ");
    EXPECT_EQ(rowsOf(TableId::AVznosy, "IPU3", copy), 12);
    EXPECT_EQ(amount(TableId::AVznosy, copy, 1, "VYPLAT"), Value::integer(100));
    EXPECT_EQ(amount(TableId::AVznosy, copy, 1, "BOLNICH"), Value());
    EXPECT_EQ(amount(TableId::AVznosy, copy, 3, "STVZNOS"), Value::integer(105));
    EXPECT_EQ(amount(TableId::AVznosy, copy, 5, "VYPLAT"), Value()) << "a month outside the period stays out";
    EXPECT_EQ(rowsOf(TableId::AStaj, "IPU3", copy), 1);
    EXPECT_EQ(t(TableId::AStaj).lookup({}, Scope::AllRows).value("DNKRAB"), date(2002, 3, 31));

    // Nothing of them is left in the working set.
    for (const TableId id : {TableId::OPU1, TableId::OPU2, TableId::ODvig, TableId::OPU3, TableId::OStaj,
                             TableId::OVznosy})
        EXPECT_EQ(all(id), 0) << ambrel::tables::tableName(id);
    EXPECT_GT(frontend.errorPanelClosings, 0);
    (void)hiring;
}

TEST_F(ArchiveMoverTest, OnlyTheDocumentsWrittenInThisRunAreMoved) {
    // An earlier pack of the same number and year whose move was declined;
    // the document has been found erroneous since and is not written again.
    const std::int64_t left = pu1("Р", "ОСТАВЛЕННЫЙ",
                                  {{"CSTATUS", Value::text("E")}, {"NOMPACH", Value::text("17")}, {"GODPACH", Value::text("2003")}});
    const std::int64_t written = pu1("Р", "ЗАПИСАННЫЙ");
    payer({{"NPACH", Value::integer(17)}});

    const Generation g = generate(kPu1Only);
    ASSERT_OK(g.failure);
    ASSERT_OK(movePacksToArchive(*module, g.registry));
    EXPECT_THAT(archived(TableId::APU1, "CFZL"), ElementsAre("ЗАПИСАННЫЙ"));
    EXPECT_THAT(archived(TableId::OPU1, "CFZL"), ElementsAre("ОСТАВЛЕННЫЙ"));
    EXPECT_EQ(column(TableId::OPU1, left, "CSTATUS"), "E");
    (void)written;
}

TEST_F(ArchiveMoverTest, AMovedDocumentIsFoundWhateverTheViewsShow) {
    pu1("Р", "ПЕРВЫЙ");
    pu1("Р", "ВТОРОЙ");
    const Generation g = generate(kPu1Only);
    ASSERT_OK(g.failure);
    // A filter on the working set and on the archive's documents.
    for (const TableId id : {TableId::OPU1, TableId::APU1}) {
        ASSERT_OK(t(id).setFilter(whereEqual("CFZL", text("НИКТО"))));
        ASSERT_OK(t(id).setFiltered(true));
    }
    ASSERT_OK(movePacksToArchive(*module, g.registry));
    EXPECT_EQ(all(TableId::OPU1), 0);
    EXPECT_THAT(archived(TableId::APU1, "CFZL"), ElementsAre("ВТОРОЙ", "ПЕРВЫЙ"));
    EXPECT_TRUE(t(TableId::APU1).filtered()) << "the archive's filter is given back";
}

// Wherever a pack's move fails, in the archive's pack row, its copies or
// the deletion from the working set, in a write or in the commit, the pack
// stays whole in the working set and nothing of it reaches the archive.
struct FailingFile {
    const char* file;
    bool syncs;  // only the commit fails, not the writes before it
};

void PrintTo(const FailingFile& failing, std::ostream* out) { *out << failing.file << (failing.syncs ? ", commit" : ", writes"); }

class ArchiveMoveFailureTest : public ArchiveMoverTest, public ::testing::WithParamInterface<FailingFile> {};

INSTANTIATE_TEST_SUITE_P(Files, ArchiveMoveFailureTest,
                         ::testing::Values(FailingFile{"ARXIV/TableAPach", false}, FailingFile{"ARXIV/TableAPU1", false},
                                           FailingFile{"OPER/TableOPU1", false}, FailingFile{"OPER/TableOPU3", false},
                                           FailingFile{"OPER/TableOStaj", true}, FailingFile{"ARXIV/TableAVznosy", true}),
                         [](const ::testing::TestParamInfo<FailingFile>& info) {
                             std::string name = info.param.file;
                             name.replace(name.find('/'), 1, "_");
                             return name + (info.param.syncs ? "_Commit" : "_Writes");
                         });

TEST_P(ArchiveMoveFailureTest, APackWhoseMoveFailsAnywhereStaysWholeInTheWorkingSet) {
    const FailingFile c = GetParam();
    {
        const std::int64_t individual = twoPacks();
        const Generation g = generate();
        ASSERT_OK(g.failure);
        ASSERT_EQ(g.registry.size(), 2u);
        const bool pu1Fails = std::string_view(c.file).find("PU1") != std::string_view::npos ||
                              std::string_view(c.file).find("APach") != std::string_view::npos;

        if (c.syncs) faulty_vfs::failSyncsTo(c.file);
        else failWritesTo(c.file);
        const Status s = movePacksToArchive(*module, g.registry);
        faulty_vfs::failSyncsTo("");
        ASSERT_TRUE(s.isFailed());
        EXPECT_THAT(s.message(), HasSubstr("Перенос пачек в архив прерван."));
        EXPECT_THAT(s.message(), HasSubstr(pu1Fails ? "документы пачек 00017, 00018 остались в оперативных данных."
                                                    : "документы пачек 00018 остались в оперативных данных."));

        // As the files hold it: each pack whole on one side.
        module.reset();
        faulty_vfs::failWritesTo("");
        open();
        const std::vector<std::string> pu1Left = pu1Fails ? std::vector<std::string>{"АНКЕТОВ", "БОРИСОВ"} : std::vector<std::string>{};
        EXPECT_EQ(archived(TableId::OPU1, "CFZL"), pu1Left);
        EXPECT_EQ(all(TableId::APU1), pu1Fails ? 0 : 2);
        EXPECT_EQ(all(TableId::APach), pu1Fails ? 0 : 1);
        EXPECT_EQ(all(TableId::OPU3), 1);
        EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", individual), 12);
        EXPECT_EQ(rowsOf(TableId::OStaj, "IPU3", individual), 1);
        EXPECT_EQ(amount(TableId::OVznosy, individual, 2, "VYPLAT"), Value::integer(200));
        EXPECT_EQ(all(TableId::APU3), 0);
        EXPECT_EQ(all(TableId::AStaj), 0);
        EXPECT_EQ(all(TableId::AVznosy), 0);
    }
}

TEST_F(ArchiveMoverTest, ACopyThatFailsDeletesNothingAndTakesItsPartOutOfTheArchive) {
    const std::int64_t individual = pu3("И", "ПЕТРОВ");
    month(2, Value::integer(200), Value(), Value::integer(70));
    service(date(2002, 1, 1), date(2002, 3, 31));
    const Generation g = generate(kPu3Only);
    ASSERT_OK(g.failure);

    // The document and its months reach the archive, its period of service
    // does not.
    failWritesTo("ARXIV/TableAStaj");
    const Status s = movePacksToArchive(*module, g.registry);
    ASSERT_TRUE(s.isFailed());
    EXPECT_THAT(s.message(), ::testing::Not(HasSubstr("и там, и там")));
    EXPECT_THAT(s.message(), ::testing::Not(HasSubstr("неполные копии")));

    module.reset();
    faulty_vfs::failWritesTo("");
    open();
    EXPECT_EQ(all(TableId::APU3), 0);
    EXPECT_EQ(all(TableId::AVznosy), 0);
    EXPECT_EQ(all(TableId::APach), 0) << "no pack without its documents";
    EXPECT_EQ(all(TableId::OPU3), 1);
    EXPECT_EQ(rowsOf(TableId::OVznosy, "IPU3", individual), 12);
    EXPECT_EQ(rowsOf(TableId::OStaj, "IPU3", individual), 1);
    EXPECT_EQ(amount(TableId::OVznosy, individual, 2, "VYPLAT"), Value::integer(200));
    EXPECT_EQ(column(TableId::OPU3, individual, "CSTATUS"), "D");
}

// Closing a journal fails after the commit point of the pack's batch: the
// pack is in the archive whole, and nothing of it in the working set.
TEST_F(ArchiveMoverTest, AFailureAfterTheCommitPointLeavesThePackWholeInTheArchive) {
    pu1("Р", "АНКЕТОВ");
    payer({{"NPACH", Value::integer(17)}});
    const Generation g = generate(kPu1Only);
    ASSERT_OK(g.failure);
    faulty_vfs::failJournalClosing("ARXIV/TableAPach");
    const Status s = movePacksToArchive(*module, g.registry);
    faulty_vfs::failJournalClosing("");
    if (!s.ok()) {
        EXPECT_THAT(s.message(), HasSubstr("Пачка 00017 перенесена в архив."));
    }

    module.reset();
    open();
    EXPECT_EQ(all(TableId::APach), 1);
    EXPECT_THAT(archived(TableId::APU1, "CFZL"), ElementsAre("АНКЕТОВ"));
    EXPECT_EQ(all(TableId::OPU1), 0);
}

}  // namespace
}  // namespace pack_test
