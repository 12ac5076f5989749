// "Пересчёт" of the contributions on the month rows of a real ПУ-3: its
// question, exact results, the rows it leaves alone, the archive's refusal,
// the operational control it releases, and what a failure leaves.
#include "datamodule_fixture.h"
#include "pick_lists/recalculation.h"

namespace {

using namespace datamodule_test;
using ambrel::pick_lists::recalculateContributions;

class RecalculationTest : public DataModuleTest {
protected:
    // A ПУ-3 of the first half-year with payments in its month rows (null:
    // no payment); returns its IPU.
    std::int64_t individual(std::vector<std::optional<std::int64_t>> payments, const char* period = "12") {
        const std::int64_t ipu = addDocument(
            TableId::OPU3, {{"CTIPF", text("И")}, {"CFZL", text("ИВАНОВ")}, {"PERIOD", Value::text(period)}});
        EXPECT_OK(module->filterMonthsByPeriod(period));
        Table& months = t(TableId::OVznosy);
        EXPECT_OK(months.first());
        for (const auto& payment : payments) {
            EXPECT_OK(months.edit());
            EXPECT_OK(months.setValue("VYPLAT", payment ? Value::integer(*payment) : Value()));
            EXPECT_OK(months.setValue("STVZNOS", Value()));
            EXPECT_OK(months.post());
            EXPECT_OK(months.next());
        }
        EXPECT_OK(months.first());
        return ipu;
    }
    void rate(double percent) { payer({{"PERCENT", Value::real(percent)}}); }

    std::vector<Value> contributions(std::int64_t ipu) {
        std::vector<Value> out;
        t(TableId::OVznosy).forEach(whereEqual("IPU3", Value::integer(ipu)), Scope::AllRows,
                                    [&](const RowRef& row) { out.push_back(row.value("STVZNOS")); });
        return out;
    }
    // The month rows as their file holds them: the tables closed, whatever
    // is still in edit dropped, and opened again.
    std::vector<Value> storedContributions(std::int64_t ipu) {
        module.reset();
        open();
        return contributions(ipu);
    }
};

Value n(std::int64_t v) { return Value::integer(v); }

TEST_F(RecalculationTest, YesComputesEveryShownPaymentExactly) {
    rate(36);
    const auto ipu = individual({1000, std::nullopt, 125, 1001, 0, 7});
    // An earlier contribution that is already right, and one that is wrong.
    Table& months = t(TableId::OVznosy);
    ASSERT_OK(months.moveTo(3));
    ASSERT_OK(months.edit());
    ASSERT_OK(months.setValue("STVZNOS", n(360)));
    ASSERT_OK(months.post());
    ASSERT_OK(months.moveTo(2));

    frontend.shown.clear();
    ASSERT_OK(recalculateContributions(*module));
    ASSERT_EQ(frontend.shown.size(), 1u);
    EXPECT_EQ(frontend.shown[0].text, "Пересчитать страховые взносы по тарифу 36% ?");
    EXPECT_EQ(frontend.shown[0].caption, "Вопрос");
    EXPECT_EQ(frontend.shown[0].icon, Icon::Question);
    EXPECT_EQ(frontend.shown[0].buttons, Buttons::YesNo);

    // 1001 × 36 % = 360,36; 7 × 36 % = 2,52. The months after June are not shown.
    const std::vector<Value> expected = {n(360), Value(), n(45), n(360), Value(), n(3),
                                         Value(), Value(), Value(), Value(), Value(), Value()};
    EXPECT_EQ(contributions(ipu), expected);
    EXPECT_EQ(months.state(), State::Browse);
    EXPECT_EQ(months.recNo(), 2);  // the user's row again
    EXPECT_EQ(storedContributions(ipu), expected);  // the last changed row posted too
}

TEST_F(RecalculationTest, HalvesGoToTheEvenNeighbourAtAFractionalRate) {
    rate(2);
    const auto ipu = individual({125, 175, 25});
    ASSERT_OK(recalculateContributions(*module));
    EXPECT_EQ(contributions(ipu)[0], n(2));
    EXPECT_EQ(contributions(ipu)[1], n(4));
    EXPECT_EQ(contributions(ipu)[2], Value());  // 0,5 gives 0, which an empty contribution already counts as

    rate(34.5);
    frontend.shown.clear();
    ASSERT_OK(recalculateContributions(*module));
    EXPECT_EQ(frontend.shown.at(0).text, "Пересчитать страховые взносы по тарифу 34,5% ?");
    EXPECT_EQ(contributions(ipu)[0], n(43));  // 43,125
    EXPECT_EQ(contributions(ipu)[1], n(60));  // 60,375
}

TEST_F(RecalculationTest, NoChangesNothing) {
    rate(36);
    const auto ipu = individual({1000, 125});
    frontend.answers = {Answer::No};
    ASSERT_OK(recalculateContributions(*module));
    EXPECT_EQ(contributions(ipu)[0], Value());
    EXPECT_EQ(contributions(ipu)[1], Value());
    EXPECT_EQ(t(TableId::OVznosy).state(), State::Browse);
}

TEST_F(RecalculationTest, WithoutARateNothingIsAskedAndTheUserIsTold) {
    const auto ipu = individual({1000});
    payer({{"PERCENT", Value()}});
    frontend.shown.clear();
    ASSERT_OK(recalculateContributions(*module));
    ASSERT_EQ(frontend.shown.size(), 1u);
    EXPECT_EQ(frontend.shown[0].caption, "Информация");
    EXPECT_EQ(frontend.shown[0].buttons, Buttons::Ok);
    EXPECT_EQ(contributions(ipu)[0], Value());
}

TEST_F(RecalculationTest, TheArchiveWithoutEditPermissionIsRefused) {
    rate(36);
    addPack();
    Table& archived = t(TableId::APU3);
    archived.setReadOnly(false);
    ASSERT_OK(archived.append());
    ASSERT_OK(archived.setValue("CFZL", text("АРХИВОВ")));
    ASSERT_OK(archived.post());
    const std::int64_t ipu = archived.value("IPU").asInteger();
    Table& months = t(TableId::AVznosy);
    months.setReadOnly(false);
    ASSERT_OK(months.first());
    ASSERT_OK(months.edit());
    ASSERT_OK(months.setValue("VYPLAT", n(1000)));
    ASSERT_OK(months.post());
    ASSERT_OK(module->tables().showArchive());

    frontend.shown.clear();
    ASSERT_OK(recalculateContributions(*module));
    ASSERT_EQ(frontend.shown.size(), 1u);
    EXPECT_EQ(frontend.shown[0].text,
              "Редактирование запрещено. Если вы хотите редактировать документ, установите соответствующий флажок на "
              "закладке \"Пачки архива\"");
    EXPECT_EQ(frontend.shown[0].caption, "Предупреждение");
    EXPECT_EQ(frontend.shown[0].icon, Icon::Warning);
    std::vector<Value> stored;
    months.forEach(whereEqual("IPU3", Value::integer(ipu)), Scope::AllRows,
                   [&](const RowRef& row) { stored.push_back(row.value("STVZNOS")); });
    EXPECT_EQ(stored.at(0), Value());

    // With the permission the archive's rows are recalculated like any other.
    module->tables().setArchiveReadOnly(false);
    ASSERT_OK(recalculateContributions(*module));
    ASSERT_OK(months.first());
    EXPECT_EQ(months.value("STVZNOS"), n(360));
}

// Operational control is released while the rows are walked, so that a row
// check, which runs only while it is down, cannot hold the walk; it is down
// again afterwards. A row check stands here as a scroll guard.
TEST_F(RecalculationTest, RowChecksAreSuspendedWhileTheRowsAreWalked) {
    rate(36);
    const auto ipu = individual({1000, 2000, 3000});
    Table& months = t(TableId::OVznosy);
    int heldMoves = 0;
    months.events().beforeScroll = [&](Table&) {
        if (!frontend.operDown) return Status::done();
        ++heldMoves;
        return Status::refused();
    };
    frontend.operDown = true;
    ASSERT_OK(recalculateContributions(*module));
    EXPECT_EQ(heldMoves, 0);
    EXPECT_TRUE(frontend.operDown);
    EXPECT_EQ(contributions(ipu)[2], n(1080));
    months.events().beforeScroll = nullptr;
}

TEST_F(RecalculationTest, AFailedWriteStopsTheWalkAndKeepsWhatWasPosted) {
    rate(36);
    const auto ipu = individual({1000, 2000, 3000});
    Table& months = t(TableId::OVznosy);
    int posts = 0;
    months.events().beforePost = [&](Table&) {
        // The second row's write fails.
        if (++posts == 2) faulty_vfs::failWrites(true);
        return Status::done();
    };
    frontend.operDown = true;
    const Status s = recalculateContributions(*module);
    faulty_vfs::failWrites(false);
    months.events().beforePost = nullptr;
    EXPECT_TRUE(s.isFailed());
    EXPECT_TRUE(frontend.operDown);
    EXPECT_EQ(months.state(), State::Browse);
    const std::vector<Value> stored = storedContributions(ipu);
    EXPECT_EQ(stored[0], n(360));
    EXPECT_EQ(stored[1], Value());
    EXPECT_EQ(stored[2], Value());
}

TEST_F(RecalculationTest, AContributionTooBigForItsColumnStopsTheWalk) {
    const auto ipu = individual({1000, 2000000000, 1000});
    // A rate beyond the field's bounds, as an old file may hold it.
    Table& osv = t(TableId::OSV);
    osv.column(osv.columnIndex("PERCENT")).bounds.reset();
    rate(500);
    const Status s = recalculateContributions(*module);
    EXPECT_TRUE(s.isFailed());
    EXPECT_NE(s.message().find("слишком велико"), std::string::npos) << s.message();
    EXPECT_EQ(contributions(ipu)[0], n(5000));
    EXPECT_EQ(contributions(ipu)[1], Value());
    EXPECT_EQ(contributions(ipu)[2], Value());
    EXPECT_EQ(t(TableId::OVznosy).state(), State::Browse);
}

}  // namespace
