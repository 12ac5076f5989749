// The pack writer on real tables: the pack files of each form byte for
// byte, the order of documents and rows, what is left out, the statuses,
// numbers and counter afterwards, the registry and the statistics lines.
#include <gmock/gmock.h>

#include "pack_fixture.h"

namespace pack_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each FormChoice turns on one form, with the flags in the order ПУ-1, ПУ-2, ПУ-3; the two-flag
// choice in the initials test below relies on that order and gets the ПУ-2 pack before the ПУ-3
// pack.
const FormChoice kPu1Only{true, false, false};
const FormChoice kPu2Only{false, true, false};
const FormChoice kPu3Only{false, false, true};

// Every expected pack file opens with this header line, whatever its form.
constexpr std::string_view kHeader = "ЗГЛВ=1.3=";

std::string packLine(int number) { return "<ПАЧК=100000007=123456789=ООО РОМАШКА=" + std::to_string(number) + "= = =1="; }

// The documents are added out of order (В, Р, Р, И, Р), but the pack holds Р, Р, И, В. Within Р,
// АНКЕТОВ is written before ЖУКОВ even though it was added last, so the order is by type and then
// by surname, not by insertion.
TEST_F(PackTest, Pu1PackTakesTheTypesInTurnAndLeavesOutErroneousDocuments) {
    // A restored "В" document carries the former number, surname, first name, patronymic and birth
    // date, which appear after the address fields at the end of its line.
    const std::int64_t restored = pu1("В", "ВОРОНОВ",
                                      {{"CSSSNZL", Value::text("3010180A001PB8")},
                                       {"CSSSFZL", text("ВОРОНОВА")},
                                       {"CSSSIZL", text("ИВАН")},
                                       {"CSSSOZL", text("ИВАНОВИЧ")},
                                       {"DSSSRZL", date(1980, 1, 1)}});
    const std::int64_t second = pu1("Р", "ЖУКОВ", {{"CSTATUS", Value::text("O")}});
    // CSTATUS "E" marks the document as erroneous. It is left out of the pack, and its status and
    // pack number stay as they were.
    const std::int64_t erroneous = pu1("Р", "ЯКОВЛЕВ", {{"CSTATUS", Value::text("E")}});
    // A null NPINDEX is written as the blank " " where the other lines have 220000. The number set
    // here appears later in the line.
    const std::int64_t changed = pu1("И", "БОРИСОВ", {{"CSSSNZL", Value::text("3010180A001PB8")}, {"NPINDEX", Value()}});
    // A document that already has status "D" and pack number 9 is still written and is numbered
    // again into pack 1, so neither field keeps it out.
    const std::int64_t first = pu1("Р", "АНКЕТОВ", {{"CSTATUS", Value::text("D")}, {"NOMPACH", Value::text("9")}});

    const Generation g = generate(kPu1Only);
    ASSERT_OK(g.failure);
    ASSERT_THAT(fileNames(g), ElementsAre("00001.txt"));
    // The fixture's defaults give all four documents the same run of fields from the city to the
    // number.
    const std::string tail = "=МИНСК= = =БЕЛАРУСЬ=МР=1234567=01/01/2000=РУВД=3010180A001PB8=";
    // The ТИПД line counts 4 documents, the ones written, which excludes the erroneous one.
    EXPECT_EQ(packFile("00001.txt"),
              packText({kHeader, packLine(1), "ТИПД=ПУ-1=4= = = =>",
                        "<ПУ-1=Р=123456789=АНКЕТОВ=ИВАН=ИВАНОВИЧ=М=1=01/01/1980" + tail +
                            "220000=УЛ.ЛЕНИНА 1=2222222=3333333=15/01/2003= = = = = =>",
                        "<ПУ-1=Р=123456789=ЖУКОВ=ИВАН=ИВАНОВИЧ=М=1=01/01/1980" + tail +
                            "220000=УЛ.ЛЕНИНА 1=2222222=3333333=15/01/2003= = = = = =>",
                        "<ПУ-1=И=123456789=БОРИСОВ=ИВАН=ИВАНОВИЧ=М=1=01/01/1980" + tail +
                            " =УЛ.ЛЕНИНА 1=2222222=3333333=15/01/2003=3010180A001PB8= = = = =>",
                        "<ПУ-1=В=123456789=ВОРОНОВ=ИВАН=ИВАНОВИЧ=М=1=01/01/1980" + tail +
                            "220000=УЛ.ЛЕНИНА 1=2222222=3333333=15/01/2003=3010180A001PB8=ВОРОНОВА=ИВАН=ИВАНОВИЧ="
                            "01/01/1980=>"}));

    // The documents written carry the pack's number and year and "D"; the
    // erroneous one is untouched; the counter has moved on.
    for (const std::int64_t key : {first, second, changed, restored}) {
        EXPECT_EQ(column(TableId::OPU1, key, "CSTATUS"), "D") << key;
        EXPECT_EQ(column(TableId::OPU1, key, "NOMPACH"), "1") << key;
        EXPECT_EQ(column(TableId::OPU1, key, "GODPACH"), "2003") << key;
    }
    EXPECT_EQ(column(TableId::OPU1, erroneous, "CSTATUS"), "E");
    EXPECT_EQ(column(TableId::OPU1, erroneous, "NOMPACH"), "");
    // The counter holds the next pack number: it started at 1, and one pack was written.
    EXPECT_EQ(counter(), 2);
    ASSERT_EQ(g.registry.size(), 1u);
    // The registry has one entry for each pack written.
    EXPECT_EQ(g.registry[0].text(), "200311");
    EXPECT_EQ(g.packs[0].statistics, "1000040000200001000010000000000");
}

// Each ПУ-2 document gets its own pack, ordered by type И, К, О rather than by insertion. Movement
// rows belong to the ПУ-2 added just before them, so only the "И" document has rows; its line
// counts 2 where К and О show 0.
TEST_F(PackTest, Pu2DocumentsGoOneToAPackWithTheirRowsAndThoseWithoutRowsAreWrittenWhole) {
    const std::int64_t cancelling = pu2("О");
    const std::int64_t original = pu2("И");
    // DUVOL, NKVDU and NKPU show up as the leave date, the code and the trailing 1 of СМИРНОВ's
    // movement line.
    movement("СМИРНОВ", {{"DUVOL", date(2002, 12, 31)}, {"NKVDU", Value::text("01")}, {"NKPU", Value::text("1")}});
    // The first name is written as its initial "П" and the null patronymic as a blank. АНТОНОВ
    // comes before СМИРНОВ in the pack although it was added second.
    movement("АНТОНОВ", {{"CIZL", text("ПАВЕЛ")}, {"COZL", Value()}});
    const std::int64_t correcting = pu2("К");

    const Generation g = generate(kPu2Only);
    ASSERT_OK(g.failure);
    ASSERT_THAT(fileNames(g), ElementsAre("00001.txt", "00002.txt", "00003.txt"));
    EXPECT_EQ(packFile("00001.txt"),
              packText({kHeader, packLine(1), "ТИПД=ПУ-2=1= = = =>",
                        "<ПУ-2=И=123456789= = =2=2001122=15/01/2003=4=2002=",
                        "ДВИЖ=АНТОНОВ=П= =3010170A001PB7=01/11/2002=01= = = =",
                        "ДВИЖ=СМИРНОВ=П=П=3010170A001PB7=01/11/2002=01=31/12/2002= =1=>"}));
    EXPECT_EQ(packFile("00002.txt"), packText({kHeader, packLine(2), "ТИПД=ПУ-2=1= = = =>",
                                               "<ПУ-2=К=123456789= = =0=2001122=15/01/2003=4=2002=>"}));
    EXPECT_EQ(packFile("00003.txt"), packText({kHeader, packLine(3), "ТИПД=ПУ-2=1= = = =>",
                                               "<ПУ-2=О=123456789= = =0=2001122=15/01/2003=4=2002=>"}));
    EXPECT_EQ(column(TableId::OPU2, original, "NOMPACH"), "1");
    EXPECT_EQ(column(TableId::OPU2, correcting, "NOMPACH"), "2");
    EXPECT_EQ(column(TableId::OPU2, cancelling, "NOMPACH"), "3");
    // Three packs written from a starting counter of 1 leave the counter at 4.
    EXPECT_EQ(counter(), 4);
    EXPECT_EQ(g.packs[0].statistics, "2000010000100000000000000000002");
    EXPECT_EQ(g.packs[2].statistics, "2000010000000000000010000000000");
}

// The two "И" documents share pack 1, with АБРАМОВ before ПЕТРОВ. "К" gets its own pack, and the
// erroneous "О" gets none.
TEST_F(PackTest, Pu3PacksHoldOneTypeWithTheMonthsOfThePeriodThatHoldAnAmountAndTheServiceRows) {
    const std::int64_t filled = pu3("И", "ПЕТРОВ");
    // The second amount is null, so the month row shows a blank there.
    month(1, Value::integer(1000), Value(), Value::integer(100));
    // An all-zero month is still written as a month row, "НЧСЛ=3=0=0=0=".
    month(3, Value::integer(0), Value::integer(0), Value::integer(0));
    month(4, Value::integer(777), Value(), Value());
    // With PERIOD "1", month 4 (777) falls outside the period and is written neither as a row nor
    // into any sum. PERIOD also shows as "1" in ПЕТРОВ's line, where the others keep the fixture's
    // value.
    Table& document = t(TableId::OPU3);  // the first quarter: month 4 is left out
    ASSERT_OK(document.edit());
    ASSERT_OK(document.setValue("PERIOD", Value::text("1")));
    ASSERT_OK(document.post());
    // Service rows are written by start date: this February row comes after the January row added
    // next.
    service(date(2002, 2, 1), date(2002, 3, 31),
            {{"KOKPD", Value::text("2411")}, {"POKAZ", Value::text("12")}, {"RDN", Value::text("5")}});
    service(date(2002, 1, 1), date(2002, 1, 31));
    // A document with no months is written with blank amounts and blank counts.
    const std::int64_t empty = pu3("И", "АБРАМОВ");
    pu3("О", "ЕГОРОВ", {{"CSTATUS", Value::text("E")}});
    // The null CIZL gives a blank initial. CNDOG and DDOG appear as "15=10/01/2002" in КОЗЛОВ's
    // line.
    const std::int64_t correcting = pu3("К", "КОЗЛОВ", {{"CIZL", Value()}, {"CNDOG", Value::text("15")},
                                                         {"DDOG", date(2002, 1, 10)}});
    // This month row follows КОЗЛОВ, so it belongs to that document.
    month(2, Value::integer(300), Value::integer(20), Value::integer(30));

    const Generation g = generate(kPu3Only);
    ASSERT_OK(g.failure);
    ASSERT_THAT(fileNames(g), ElementsAre("00001.txt", "00002.txt"));
    // The ТИПД sums add up ПЕТРОВ's months 1 and 3: 1000+0, null+0 gives 0, and 100+0. In ПЕТРОВ's
    // own line the null-summed amount stays blank. The "2=2" after the amounts matches the two
    // month rows and the two service rows.
    EXPECT_EQ(packFile("00001.txt"),
              packText({kHeader, packLine(1), "ТИПД=ПУ-3=2=1000=0=100=>",
                        "<ПУ-3=И=123456789=3010170A001PB7=АБРАМОВ=С=С=01= = = = = = = = = =15/01/2003=1234=2002=>",
                        "<ПУ-3=И=123456789=3010170A001PB7=ПЕТРОВ=С=С=01= = = = =1000= =100=2=2=15/01/2003=1=2002=",
                        "НЧСЛ=1=1000= =100=", "НЧСЛ=3=0=0=0=", "СТАЖ=01/01/2002=31/01/2002= =ТРУДУВ= = =",
                        "СТАЖ=01/02/2002=31/03/2002=2411=ТРУДУВ=12=5=>"}));
    EXPECT_EQ(packFile("00002.txt"),
              packText({kHeader, packLine(2), "ТИПД=ПУ-3=1=300=20=30=>",
                        "<ПУ-3=К=123456789=3010170A001PB7=КОЗЛОВ= =С=01=15=10/01/2002= = =300=20=30=1= =15/01/2003=1234=2002=",
                        "НЧСЛ=2=300=20=30=>"}));
    EXPECT_EQ(column(TableId::OPU3, filled, "NOMPACH"), "1");
    EXPECT_EQ(column(TableId::OPU3, empty, "NOMPACH"), "1");
    EXPECT_EQ(column(TableId::OPU3, correcting, "NOMPACH"), "2");
    EXPECT_EQ(g.packs[0].statistics, "3000020000200000000000000000002");
    EXPECT_EQ(g.packs[1].statistics, "3000010000000001000000000000001");
}

// ПЕТРОВ gets 12×2'000'000'000 = 24'000'000'000 and 12×1'000'000'000 = 12'000'000'000. Adding
// СИДОРОВ's 2'000'000'000 brings the pack total to 26'000'000'000. Each value passes 2^31, so a
// truncated sum would show.
TEST_F(PackTest, SumsOfAmountsBeyondThirtyTwoBitsAreWrittenWhole) {
    pu3("И", "ПЕТРОВ");
    for (int m = 1; m <= 12; ++m) month(m, Value::integer(2'000'000'000), Value(), Value::integer(1'000'000'000));
    pu3("И", "СИДОРОВ");
    month(1, Value::integer(2'000'000'000), Value(), Value());

    const Generation g = generate(kPu3Only);
    ASSERT_OK(g.failure);
    const std::vector<std::string> lines = packLines("00001.txt");
    EXPECT_EQ(lines[2], "ТИПД=ПУ-3=2=26000000000=0=12000000000=>");
    EXPECT_EQ(field(lines[3], 13), "24000000000");
    EXPECT_EQ(field(lines[3], 15), "12000000000");
}

// The documents are added ПУ-3, ПУ-2, ПУ-1, yet the files come out ПУ-1, ПУ-2, ПУ-3 with
// consecutive numbers. 00002.txt is therefore the ПУ-2 pack.
TEST_F(PackTest, FormsAreWrittenInTurnWithNumbersFollowingEachOther) {
    pu3("И", "ПЕТРОВ");
    pu2("И");
    pu1("Р", "АНКЕТОВ");
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00001.txt", "00002.txt", "00003.txt"));
    EXPECT_EQ(packLines("00002.txt")[2], "ТИПД=ПУ-2=1= = = =>");
    std::vector<std::string> registry;
    for (const RegisteredPack& p : g.registry) registry.push_back(p.text());
    EXPECT_THAT(registry, ElementsAre("200311", "200322", "200333"));
    EXPECT_EQ(counter(), 4);
}

TEST_F(PackTest, NothingToWriteWritesNoFileAndLeavesTheCounter) {
    pu1("Р", "АНКЕТОВ", {{"CSTATUS", Value::text("E")}});
    // "Х" is a type no pack takes, so this document is skipped just like the erroneous one.
    pu1("Р", "БОРИСОВ", {{"CTIPF", text("Х")}});  // no type the packs take
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(g.packs, IsEmpty());
    EXPECT_THAT(g.registry, IsEmpty());
    EXPECT_THAT(packFiles(), IsEmpty());
    // When nothing is written, the counter keeps its starting value of 1.
    EXPECT_EQ(counter(), 1);
}

TEST_F(PackTest, AnEmptyCounterStartsAtOne) {
    ASSERT_OK(t(TableId::OSV).edit());
    // A null NPACH is treated as 1: the first file is 00001, and the counter then reads 2.
    ASSERT_OK(t(TableId::OSV).setValue("NPACH", Value()));
    ASSERT_OK(t(TableId::OSV).post());
    pu1("Р", "АНКЕТОВ");
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00001.txt"));
    EXPECT_EQ(counter(), 2);
}

TEST_F(PackTest, FirstNamesAreWrittenAsTheirInitialAndAnEmptyPatronymicAsABlank) {
    pu2("И");
    movement("ИВАНОВ", {{"CIZL", text("АЛЕКСАНДР")}, {"COZL", Value()}});
    pu3("И", "ПЕТРОВ", {{"CIZL", text("ЮРИЙ")}, {"COZL", Value()}});
    ASSERT_OK(generate(FormChoice{false, true, true}).failure);
    const std::string movementLine = packLines("00001.txt")[4];
    EXPECT_EQ(field(movementLine, 3), "А");
    EXPECT_EQ(field(movementLine, 4), " ");
    const std::string pu3Line = packLines("00002.txt")[3];
    EXPECT_EQ(field(pu3Line, 6), "Ю");
    EXPECT_EQ(field(pu3Line, 7), " ");
}

TEST_F(PackTest, ThePacksOfTheNoPersonalNumberModeAreVerFiles) {
    // The module is dropped and opened again in the no-personal-number mode, which is why the
    // payer has to be added again.
    module.reset();
    open(true);
    addPayer();
    pu1("Р", "АНКЕТОВ", {{"CPASLNOM", Value::text("00000000000000")}});
    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_THAT(fileNames(g), ElementsAre("00001.ver"));
    EXPECT_THAT(packFiles(), ElementsAre("00001.ver"));
}

// The views keep the record the user was on, and the quick search's filter
// is gone, so that every document is written.
TEST_F(PackTest, TheViewsKeepTheirCurrentRecordAndLoseTheirSearchFilter) {
    pu1("Р", "АНКЕТОВ");
    const std::int64_t shown = pu1("Р", "БОРИСОВ");
    pu1("Р", "ВОРОНОВ");
    Table& view = t(TableId::OPU1);
    // This filter hides two of the three ПУ-1 documents. Generation must still write all three, as
    // the ТИПД count of 3 shows.
    ASSERT_OK(view.setFilter(Filter().where("CFZL", Op::StartsWith, text("Б"))));
    ASSERT_OK(view.setFiltered(true));
    ASSERT_EQ(view.recordCount(), 1);
    pu3("И", "ПЕТРОВ");
    const std::int64_t shownPu3 = pu3("И", "СИДОРОВ");

    const Generation g = generate();
    ASSERT_OK(g.failure);
    EXPECT_EQ(packLines("00001.txt")[2], "ТИПД=ПУ-1=3= = = =>");
    EXPECT_FALSE(view.filtered());
    EXPECT_EQ(view.recordCount(), 3);
    // The view comes back on БОРИСОВ, the record it was showing. The ПУ-3 view likewise stays on
    // СИДОРОВ.
    EXPECT_EQ(view.value("IPU").asInteger(), shown);
    EXPECT_EQ(view.state(), State::Browse);
    EXPECT_EQ(t(TableId::OPU3).value("IPU").asInteger(), shownPu3);
}

TEST_F(PackTest, AChangeLeftPendingIsPostedBeforeItIsWritten) {
    pu1("Р", "АНКЕТОВ");
    Table& view = t(TableId::OPU1);
    // The edit is left unposted. Generation posts it, so the pack carries the new surname.
    ASSERT_OK(view.edit());
    ASSERT_OK(view.setValue("CFZL", text("АНДРЕЕВ")));
    ASSERT_OK(generate().failure);
    EXPECT_EQ(field(packLines("00001.txt")[3], 4), "АНДРЕЕВ");
}

TEST_F(PackTest, TheRegisterHooksSeeEveryWrittenPu1AndMovementRow) {
    pu1("Р", "АНКЕТОВ");
    pu1("В", "БОРИСОВ");
    pu1("Р", "ЯКОВЛЕВ", {{"CSTATUS", Value::text("E")}});
    pu2("И");
    movement("СМИРНОВ");
    movement("АНТОНОВ");
    std::vector<std::string> seen;
    RegisterHooks hooks;
    // Each hook gets the row as written and returns done. The expected order shows the hooks are
    // called in writing order: ПУ-1 by type and then movement rows by surname, with the erroneous
    // ЯКОВЛЕВ never reaching a hook.
    hooks.pu1Written = [&](const RowRef& row) {
        seen.push_back("ПУ-1 " + codec::toUtf8(row.text("CFZL")));
        return Status::done();
    };
    hooks.movementWritten = [&](const RowRef& row) {
        seen.push_back("ДВИЖ " + codec::toUtf8(row.text("CFZL")));
        return Status::done();
    };
    ASSERT_OK(generate({}, hooks).failure);
    EXPECT_THAT(seen, ElementsAre("ПУ-1 АНКЕТОВ", "ПУ-1 БОРИСОВ", "ДВИЖ АНТОНОВ", "ДВИЖ СМИРНОВ"));
}

}  // namespace
}  // namespace pack_test
