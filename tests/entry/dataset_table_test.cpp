// The table layer without files: states, events and their order, refusals
// and failures, field rules, views, master-detail, sums, cursor tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "dataset/table.h"
#include "test_status.h"

using namespace ambrel::dataset;
using namespace codec::literals;
using ::testing::ElementsAre;

namespace {

Schema docSchema(bool keepBlanks = false) {
    ColumnDef amount = int32Column("AMOUNT", "Сумма");
    amount.bounds = Bounds{0, 1000};
    return {"Docs",
            {textColumn("TYP", 1, "Тип"), textColumn("NAME", 10, "Имя"), dateColumn("DDOC"), amount, autoIncColumn("IPU")},
            keepBlanks};
}

Schema rowSchema() {
    return {"Rows", {int16Column("MONTH"), int32Column("PAID"), int32Column("IPU3"), autoIncColumn("IPU")}};
}

// Adds and posts one record with the given name and type.
void add(Table& t, std::string_view name, std::string_view type = "A") {
    ASSERT_OK(t.append());
    ASSERT_OK(t.setValue("NAME", Value::text(name)));
    ASSERT_OK(t.setValue("TYP", Value::text(type)));
    ASSERT_OK(t.post());
}

std::vector<std::string> names(Table& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.shownRowCount(); ++i) out.push_back(t.shownRow(i).text("NAME"));
    return out;
}

struct Recorder {
    std::vector<std::string> log;
    void hook(Table& t) {
        Events& e = t.events();
        const auto rec = [this](std::string name) {
            return [this, name](Table&) {
                log.push_back(name);
                return Status::done();
            };
        };
        e.beforeInsert = rec("beforeInsert");
        e.onNewRecord = rec("onNewRecord");
        e.afterInsert = rec("afterInsert");
        e.beforeEdit = rec("beforeEdit");
        e.afterEdit = rec("afterEdit");
        e.beforePost = rec("beforePost");
        e.afterPost = rec("afterPost");
        e.beforeCancel = rec("beforeCancel");
        e.afterCancel = rec("afterCancel");
        e.beforeDelete = rec("beforeDelete");
        e.afterDelete = rec("afterDelete");
        e.beforeScroll = rec("beforeScroll");
        e.afterScroll = rec("afterScroll");
    }
};

class TableTest : public ::testing::Test {
protected:
    Table docs{docSchema()};
    void SetUp() override { docs.openInMemory(); }
};

TEST_F(TableTest, EventsComeInTheOrderTheProgramReliesOn) {
    Recorder r;
    r.hook(docs);
    ASSERT_OK(docs.insert());
    EXPECT_THAT(r.log, ElementsAre("beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"));
    r.log.clear();
    ASSERT_OK(docs.setValue("NAME", Value::text("A")));
    ASSERT_OK(docs.post());
    EXPECT_THAT(r.log, ElementsAre("beforePost", "afterPost"));
    r.log.clear();
    ASSERT_OK(docs.edit());
    ASSERT_OK(docs.setValue("NAME", Value::text("B")));
    ASSERT_OK(docs.cancel());
    EXPECT_THAT(r.log, ElementsAre("beforeEdit", "afterEdit", "beforeCancel", "afterCancel"));
    r.log.clear();
    ASSERT_OK(docs.remove());
    EXPECT_THAT(r.log, ElementsAre("beforeDelete", "beforeScroll", "afterDelete", "afterScroll"));
}

TEST_F(TableTest, LeavingARecordPostsItsEditFirstEvenOnTheLastRow) {
    add(docs, "A");
    add(docs, "B");
    Recorder r;
    r.hook(docs);
    ASSERT_OK(docs.last());
    ASSERT_OK(docs.edit());
    ASSERT_OK(docs.setValue("NAME", Value::text("C")));
    r.log.clear();
    ASSERT_OK(docs.next());
    EXPECT_THAT(r.log, ElementsAre("beforePost", "afterPost", "beforeScroll", "afterScroll"));
    EXPECT_TRUE(docs.eof());
    EXPECT_EQ(docs.state(), State::Browse);
    EXPECT_EQ(docs.text("NAME"), "C");
}

TEST_F(TableTest, AnUntouchedNewRecordIsCancelledWhenLeft) {
    add(docs, "A");
    ASSERT_OK(docs.insert());
    EXPECT_FALSE(docs.modified());
    ASSERT_OK(docs.first());
    EXPECT_EQ(docs.recordCount(), 1);
}

TEST_F(TableTest, ValuesSetByTheNewRecordHandlerDoNotCountAsChanges) {
    docs.events().onNewRecord = [](Table& t) { return t.setValue("TYP", Value::text("Z")); };
    ASSERT_OK(docs.insert());
    EXPECT_EQ(docs.text("TYP"), "Z");
    EXPECT_FALSE(docs.modified());
    EXPECT_EQ(docs.state(), State::Insert);
}

TEST_F(TableTest, ARefusalIsToldApartFromAFailure) {
    docs.events().beforePost = [](Table& t) {
        return t.text("NAME") == "NO" ? Status::refused() : t.text("NAME") == "BAD" ? Status::failed("плохо") : Status::done();
    };
    ASSERT_OK(docs.insert());
    ASSERT_OK(docs.setValue("NAME", Value::text("NO")));
    const Status refused = docs.post();
    EXPECT_TRUE(refused.isRefused());
    EXPECT_TRUE(refused.message().empty());
    EXPECT_EQ(docs.state(), State::Insert);
    ASSERT_OK(docs.setValue("NAME", Value::text("BAD")));
    const Status failed = docs.post();
    EXPECT_TRUE(failed.isFailed());
    EXPECT_EQ(failed.message(), "плохо");
    EXPECT_EQ(docs.state(), State::Insert);
    EXPECT_EQ(docs.recordCount(), 0);
}

TEST_F(TableTest, AHandlerThatThrowsFailsTheOperationAndLeavesTheTableSound) {
    docs.events().beforeInsert = [](Table&) -> Status { throw std::runtime_error("сбой"); };
    const Status s = docs.insert();
    EXPECT_TRUE(s.isFailed());
    EXPECT_EQ(s.message(), "сбой");
    EXPECT_EQ(docs.state(), State::Browse);
}

TEST_F(TableTest, RunningOutOfMemoryInAHandlerIsToldInRussian) {
    docs.events().beforeInsert = [](Table&) -> Status { throw std::bad_alloc(); };
    const Status s = docs.insert();
    EXPECT_TRUE(s.isFailed());
    EXPECT_EQ(s.message(), "Недостаточно памяти для выполнения операции.");
    EXPECT_EQ(docs.state(), State::Browse);
}

TEST_F(TableTest, ANewRecordRefusedByItsHandlerIsNotStarted) {
    docs.events().onNewRecord = [](Table&) { return Status::refused(); };
    EXPECT_TRUE(docs.insert().isRefused());
    EXPECT_EQ(docs.state(), State::Browse);
    EXPECT_EQ(docs.shownRowCount(), 0);
}

TEST_F(TableTest, ARefusedScrollKeepsTheCursorAfterThePendingEditWasPosted) {
    add(docs, "A");
    add(docs, "B");
    ASSERT_OK(docs.first());
    docs.events().beforeScroll = [](Table&) { return Status::refused(); };
    ASSERT_OK(docs.edit());
    ASSERT_OK(docs.setValue("NAME", Value::text("AA")));
    EXPECT_TRUE(docs.next().isRefused());
    EXPECT_EQ(docs.state(), State::Browse);  // posted before the refusal
    EXPECT_EQ(docs.text("NAME"), "AA");
}

// Every way of leaving a record asks beforeLeave, after beforeScroll and the
// pending edit's post, and tells whether the record left was a new one.
TEST_F(TableTest, LeavingARecordAsksBeforeLeaveWhichCanRefuse) {
    add(docs, "A");
    add(docs, "B");
    ASSERT_OK(docs.first());
    std::vector<std::string> log;
    bool refuse = false;
    docs.events().beforeScroll = [&](Table&) {
        log.push_back("beforeScroll");
        return Status::done();
    };
    docs.events().beforeLeave = [&](Table& t, bool newRecord) {
        log.push_back(std::string(newRecord ? "new " : "stored ") + (t.state() == State::Browse ? "settled" : "pending"));
        return refuse ? Status::refused() : Status::done();
    };
    const std::pair<const char*, std::function<Status()>> moves[] = {
        {"next", [&] { return docs.next(); }},
        {"prior", [&] { return docs.prior(); }},
        {"last", [&] { return docs.last(); }},
        {"first", [&] { return docs.first(); }},
        {"moveTo", [&] { return docs.moveTo(1); }},
        {"moveToShown", [&] { return docs.moveToShown(0); }},
        {"locate", [&] { return docs.locate(whereEqual("NAME", Value::text("B"))).status; }},
        {"bookmark", [&, mark = Bookmark{}]() mutable {
             if (!mark.valid()) mark = docs.bookmark();
             return docs.gotoBookmark(mark);
         }},
        {"insert", [&] { return docs.insert(); }},
    };
    for (const auto& [name, move] : moves) {
        SCOPED_TRACE(name);
        log.clear();
        ASSERT_OK(move());
        EXPECT_THAT(log, ElementsAre("beforeScroll", "stored settled"));
        if (docs.state() == State::Insert) ASSERT_OK(docs.cancel());
    }

    // A new record left, posted or cancelled on the way, says so.
    ASSERT_OK(docs.insert());
    ASSERT_OK(docs.setValue("NAME", Value::text("C")));
    log.clear();
    ASSERT_OK(docs.first());
    EXPECT_THAT(log, ElementsAre("beforeScroll", "new settled"));
    EXPECT_EQ(docs.recordCount(), 3);
    ASSERT_OK(docs.append());
    log.clear();
    ASSERT_OK(docs.moveToShown(1));
    EXPECT_THAT(log, ElementsAre("beforeScroll", "new settled"));

    refuse = true;
    const int at = docs.recNo();
    EXPECT_TRUE(docs.next().isRefused());
    EXPECT_TRUE(docs.insert().isRefused());
    EXPECT_EQ(docs.state(), State::Browse);
    EXPECT_TRUE(docs.remove().isRefused());
    EXPECT_EQ(docs.recordCount(), 3);
    EXPECT_EQ(docs.recNo(), at);
}

TEST_F(TableTest, EditOnAnEmptyTableInserts) {
    ASSERT_OK(docs.edit());
    EXPECT_EQ(docs.state(), State::Insert);
}

TEST_F(TableTest, TextIsCutToWidthAndTrailingBlanksDroppedUnlessTheTableKeepsThem) {
    ASSERT_OK(docs.insert());
    ASSERT_OK(docs.setValue("TYP", Value::text("Р - Регистрация "_w)));
    EXPECT_EQ(docs.text("TYP"), "Р"_w);
    ASSERT_OK(docs.setValue("NAME", Value::text("ИВАНОВ    ИВАН"_w)));
    EXPECT_EQ(docs.text("NAME"), "ИВАНОВ"_w);
    ASSERT_OK(docs.setValue("NAME", Value::text("   ")));
    EXPECT_TRUE(docs.isNull(docs.columnIndex("NAME")));

    Table kept(docSchema(true));
    kept.openInMemory();
    ASSERT_OK(kept.insert());
    ASSERT_OK(kept.setValue("NAME", Value::text("AB  ")));
    EXPECT_EQ(kept.text("NAME"), "AB  ");
}

TEST_F(TableTest, EmptyIsKeptApartFromZero) {
    ASSERT_OK(docs.insert());
    ASSERT_OK(docs.setText("AMOUNT", "0"));
    EXPECT_EQ(docs.value("AMOUNT"), Value::integer(0));
    ASSERT_OK(docs.setText("AMOUNT", ""));
    EXPECT_TRUE(docs.value("AMOUNT").isNull());
    EXPECT_EQ(docs.text("AMOUNT"), "");
}

TEST_F(TableTest, ColumnsRefuseTextsTheyCannotHold) {
    ASSERT_OK(docs.insert());
    struct Case {
        const char* column;
        const char* text;
    } cases[] = {{"AMOUNT", "12a"}, {"AMOUNT", "1001"}, {"AMOUNT", "-1"}, {"DDOC", "31/02/2003"}, {"DDOC", "1.2.2003"}};
    for (const auto& c : cases) {
        const Status s = docs.setText(c.column, c.text);
        EXPECT_TRUE(s.isFailed()) << c.column << " " << c.text;
        EXPECT_FALSE(s.message().empty());
    }
    EXPECT_OK(docs.setText("AMOUNT", " 1000 "));
    EXPECT_OK(docs.setText("DDOC", "5/3/2003"));
    EXPECT_EQ(docs.text("DDOC"), "05/03/2003");
    EXPECT_OK(docs.setText("DDOC", "  /  /    "));
    EXPECT_TRUE(docs.value("DDOC").isNull());
}

TEST_F(TableTest, SetTextGoesThroughTheColumnRuleAndSetValueSkipsIt) {
    docs.setSetTextRule("NAME", [](Table& t, int column, std::string_view text) {
        return t.assignText(column, std::string(text) + "!");
    });
    ASSERT_OK(docs.insert());
    ASSERT_OK(docs.setText("NAME", "A"));
    EXPECT_EQ(docs.text("NAME"), "A!");
    ASSERT_OK(docs.setValue("NAME", Value::text("B")));
    EXPECT_EQ(docs.text("NAME"), "B");
}

TEST_F(TableTest, FieldsCannotBeWrittenOutsideEditNorTheAutomaticNumber) {
    add(docs, "A");
    EXPECT_TRUE(docs.setValue("NAME", Value::text("B")).isFailed());
    ASSERT_OK(docs.edit());
    EXPECT_TRUE(docs.setValue("IPU", Value::integer(5)).isFailed());
}

TEST_F(TableTest, AutomaticNumbersComeWithThePostAndAreNeverReused) {
    ASSERT_OK(docs.insert());
    EXPECT_TRUE(docs.value("IPU").isNull());
    ASSERT_OK(docs.setValue("NAME", Value::text("A")));
    ASSERT_OK(docs.post());
    EXPECT_EQ(docs.value("IPU"), Value::integer(1));
    ASSERT_OK(docs.remove());
    add(docs, "B");
    EXPECT_EQ(docs.value("IPU"), Value::integer(2));
}

TEST_F(TableTest, OrdersOnSeveralColumnsKeepInsertionOrderOnTies) {
    add(docs, "Б"_w, "2");
    add(docs, "А"_w, "2");
    add(docs, "Ё"_w, "1");
    add(docs, "Ж"_w, "1");
    add(docs, "Е"_w, "1");
    add(docs, "А"_w, "2");
    ASSERT_OK(docs.setOrder({"TYP", "NAME"}));
    EXPECT_THAT(names(docs), ElementsAre("Е"_w, "Ё"_w, "Ж"_w, "А"_w, "А"_w, "Б"_w));
    EXPECT_EQ(docs.shownRow(3).value("IPU"), Value::integer(2));
    EXPECT_EQ(docs.shownRow(4).value("IPU"), Value::integer(6));
    ASSERT_OK(docs.setOrder({}));
    EXPECT_THAT(names(docs), ElementsAre("Б"_w, "А"_w, "Ё"_w, "Ж"_w, "Е"_w, "А"_w));
}

TEST_F(TableTest, APostedRowTakesItsPlaceInTheOrderAndTheCursorFollowsIt) {
    ASSERT_OK(docs.setOrder({"NAME"}));
    add(docs, "C");
    add(docs, "A");
    EXPECT_EQ(docs.recNo(), 0);
    ASSERT_OK(docs.edit());
    ASSERT_OK(docs.setValue("NAME", Value::text("D")));
    ASSERT_OK(docs.post());
    EXPECT_THAT(names(docs), ElementsAre("C", "D"));
    EXPECT_EQ(docs.recNo(), 1);
}

TEST_F(TableTest, FiltersSelectRowsAndARowThatNoLongerPassesLeavesTheView) {
    add(docs, "ИВАНОВ"_w, "Р"_w);
    add(docs, "ИВАШКО"_w, "И"_w);
    add(docs, "ПЕТРОВ"_w, "Р"_w);
    ASSERT_OK(docs.setFilter(Filter().where("NAME", Op::StartsWith, Value::text("ИВ"_w))));
    ASSERT_OK(docs.setFiltered(true));
    EXPECT_EQ(docs.recordCount(), 2);
    ASSERT_OK(docs.setFilter(whereEqual("TYP", Value::text("Р"_w))));
    EXPECT_THAT(names(docs), ElementsAre("ИВАНОВ"_w, "ПЕТРОВ"_w));
    ASSERT_OK(docs.first());
    ASSERT_OK(docs.edit());
    ASSERT_OK(docs.setValue("TYP", Value::text("И"_w)));
    ASSERT_OK(docs.post());
    EXPECT_THAT(names(docs), ElementsAre("ПЕТРОВ"_w));
    EXPECT_EQ(docs.text("NAME"), "ПЕТРОВ"_w);
    ASSERT_OK(docs.setFiltered(false));
    EXPECT_EQ(docs.recordCount(), 3);
}

// A record that the post made on the way out of it takes out of the filter
// is still shown, and current, while leaving it is asked, so that a refusal
// leaves the cursor on it. Once the cursor stands on another record, the
// filter takes it out, and the cursor is where the move meant it to be.
TEST(TableLeavingAFilter, ARecordPostedOutOfTheFilterStaysShownUntilTheCursorLeavesIt) {
    const struct {
        const char* move;
        std::function<Status(Table&)> go;
        std::vector<std::string> after;  // UTF-8
        std::string current;
    } cases[] = {
        {"next", [](Table& t) { return t.next(); }, {"ИВАНОВ", "ИВЛЕВ"}, "ИВЛЕВ"},
        {"prior", [](Table& t) { return t.prior(); }, {"ИВАНОВ", "ИВЛЕВ"}, "ИВАНОВ"},
        {"first", [](Table& t) { return t.first(); }, {"ИВАНОВ", "ИВЛЕВ"}, "ИВАНОВ"},
        {"last", [](Table& t) { return t.last(); }, {"ИВАНОВ", "ИВЛЕВ"}, "ИВЛЕВ"},
        {"moveToShown", [](Table& t) { return t.moveToShown(2); }, {"ИВАНОВ", "ИВЛЕВ"}, "ИВЛЕВ"},
        {"locate", [](Table& t) { return t.locate(whereEqual("NAME", Value::text("ИВЛЕВ"_w))).status; },
         {"ИВАНОВ", "ИВЛЕВ"}, "ИВЛЕВ"},
        {"insert", [](Table& t) { return t.insert(); }, {"ИВАНОВ", "", "ИВЛЕВ"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        Table docs{docSchema()};
        docs.openInMemory();
        for (const char* name : {"ИВАНОВ", "ИВАШКО", "ПЕТРОВ", "ИВЛЕВ"}) add(docs, codec::fromUtf8(name));
        ASSERT_OK(docs.setFilter(Filter().where("NAME", Op::StartsWith, Value::text("ИВ"_w))));
        ASSERT_OK(docs.setFiltered(true));
        ASSERT_OK(docs.moveTo(1));
        bool refuse = true;
        std::string judged;
        docs.events().beforeLeave = [&](Table& t, bool) {
            judged = t.text("NAME");
            return refuse ? Status::refused() : Status::done();
        };
        ASSERT_OK(docs.edit());
        ASSERT_OK(docs.setValue("NAME", Value::text("А"_w)));

        EXPECT_TRUE(c.go(docs).isRefused());
        EXPECT_EQ(judged, "А"_w);
        EXPECT_EQ(docs.state(), State::Browse);
        EXPECT_THAT(names(docs), ElementsAre("ИВАНОВ"_w, "А"_w, "ИВЛЕВ"_w));
        EXPECT_EQ(docs.recNo(), 1);
        EXPECT_EQ(docs.text("NAME"), "А"_w);

        refuse = false;
        ASSERT_OK(c.go(docs));
        std::vector<std::string> shown;
        for (const std::string& name : names(docs)) shown.push_back(codec::toUtf8(name));
        EXPECT_EQ(shown, c.after);
        EXPECT_EQ(codec::toUtf8(docs.shownRow(docs.shownCurrentRow()).text("NAME")), c.current);
    }
}

// From the last row there is nowhere to go: the record stays current, and
// shown, until the cursor does leave it; a new filter shows what it passes.
TEST(TableLeavingAFilter, ARecordThatTheCursorCannotLeaveStaysShownUntilTheViewChanges) {
    Table docs{docSchema()};
    docs.openInMemory();
    add(docs, "ИВАНОВ"_w);
    add(docs, "ИВЛЕВ"_w);
    ASSERT_OK(docs.setFilter(Filter().where("NAME", Op::StartsWith, Value::text("ИВ"_w))));
    ASSERT_OK(docs.setFiltered(true));
    ASSERT_OK(docs.last());
    ASSERT_OK(docs.edit());
    ASSERT_OK(docs.setValue("NAME", Value::text("А"_w)));
    ASSERT_OK(docs.next());
    EXPECT_TRUE(docs.eof());
    EXPECT_THAT(names(docs), ElementsAre("ИВАНОВ"_w, "А"_w));
    EXPECT_EQ(docs.text("NAME"), "А"_w);
    ASSERT_OK(docs.setFilter(Filter().where("NAME", Op::StartsWith, Value::text("И"_w))));
    EXPECT_THAT(names(docs), ElementsAre("ИВАНОВ"_w));
}

TEST_F(TableTest, FiltersOnRangesNumbersDatesAndEmptiness) {
    Table rows(rowSchema());
    rows.openInMemory();
    for (int m = 1; m <= 12; ++m) {
        ASSERT_OK(rows.append());
        ASSERT_OK(rows.setValue("MONTH", Value::integer(m)));
        ASSERT_OK(rows.setValue("IPU3", Value::integer(m % 2 + 7)));
        if (m > 6) {
            ASSERT_OK(rows.setValue("PAID", Value::integer(m)));
        }
        ASSERT_OK(rows.post());
    }
    ASSERT_OK(rows.setFiltered(true));
    ASSERT_OK(rows.setFilter(Filter()
                                   .where("MONTH", Op::GreaterOrEqual, Value::integer(4))
                                   .where("MONTH", Op::LessOrEqual, Value::integer(9))
                                   .where("IPU3", Op::Equal, Value::integer(7)))
                    );
    EXPECT_EQ(rows.recordCount(), 3);  // 4, 6, 8
    ASSERT_OK(rows.setFilter(Filter().where("PAID", Op::NotNull)));
    EXPECT_EQ(rows.recordCount(), 6);
    ASSERT_OK(rows.setFilter(Filter().where("PAID", Op::IsNull)));
    EXPECT_EQ(rows.recordCount(), 6);
    EXPECT_TRUE(rows.setFilter(Filter().where("MONTH", Op::Equal, Value::text("x"))).isFailed());
    EXPECT_TRUE(rows.setFilter(Filter().where("NOPE", Op::IsNull)).isFailed());

    add(docs, "A");
    ASSERT_OK(docs.edit());
    ASSERT_OK(docs.setText("DDOC", "15/04/2003"));
    ASSERT_OK(docs.post());
    add(docs, "B");
    ASSERT_OK(docs.setFilter(whereEqual("DDOC", Value::text("15/04/2003"))));
    ASSERT_OK(docs.setFiltered(true));
    EXPECT_THAT(names(docs), ElementsAre("A"));
}

TEST_F(TableTest, LocateMovesTheCursorAndLookupDoesNot) {
    add(docs, "A");
    add(docs, "B");
    add(docs, "C");
    ASSERT_OK(docs.first());
    const RowRef found = docs.lookup(whereEqual("NAME", Value::text("C")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found.value("IPU"), Value::integer(3));
    EXPECT_EQ(docs.recNo(), 0);
    const Located located = docs.locate(Filter().where("NAME", Op::StartsWith, Value::text("b"), true));
    ASSERT_OK(located.status);
    EXPECT_TRUE(located.found);
    EXPECT_EQ(docs.text("NAME"), "B");
    EXPECT_FALSE(docs.locate(whereEqual("NAME", Value::text("Z"))).found);
    EXPECT_EQ(docs.text("NAME"), "B");
}

// A name that is not a column gives -1; reading at it, or past the last
// column, gives nothing, from a stored row and from the record in edit.
TEST_F(TableTest, AColumnThatIsNotThereReadsAsEmptyAndCannotBeWritten) {
    add(docs, "A");
    const int missing = docs.columnIndex("NOSUCH");
    ASSERT_EQ(missing, -1);
    for (const bool editing : {false, true}) {
        if (editing) ASSERT_OK(docs.edit());
        for (const RowRef& row : {docs.current(), docs.shownRow(0), docs.lookup({}, Scope::AllRows)})
            for (const int column : {missing, docs.columnCount()}) {
                EXPECT_TRUE(row.value(column).isNull()) << column;
                EXPECT_EQ(row.text(column), "") << column;
                EXPECT_EQ(row.text(column, TextForm::Display), "") << column;
                EXPECT_EQ(docs.text(column, TextForm::Edit), "") << column;
                EXPECT_TRUE(docs.isNull(column)) << column;
                Value converted = Value::text("X");
                EXPECT_EQ(docs.convert(column, Value::text("1"), converted).message(), "Нет такого поля.") << column;
                EXPECT_TRUE(converted.isNull()) << column;
                EXPECT_TRUE(docs.setValue(column, Value::text("1")).isFailed()) << column;
            }
        EXPECT_TRUE(docs.current().value("NOSUCH").isNull());
        EXPECT_EQ(docs.current().text("NOSUCH"), "");
    }
    ASSERT_OK(docs.cancel());
    EXPECT_EQ(docs.text("NAME"), "A");
}

// With the text column leading the order, an exact text is looked for in
// its run of rows only: every row of it is found, and none that differs by
// case, by a letter sorted as its neighbour or by length; ignoring case
// still finds the others.
TEST_F(TableTest, ConditionsOnTheLeadingTextColumnFindExactlyTheirRows) {
    ASSERT_OK(docs.setOrder({"NAME"}));
    for (const std::string_view name : std::vector<std::string_view>{"b", "Bb", "B", "BA", "Е"_w, "Ё"_w, "е"_w, "B", "A"}) add(docs, name, "1");
    ASSERT_OK(docs.append());
    ASSERT_OK(docs.setValue("TYP", Value::text("2")));
    ASSERT_OK(docs.post());  // a row without a name
    add(docs, "B", "2");
    const struct {
        const char* what;
        Filter condition;
        int inView, inAll;
    } cases[] = {
        {"B", whereEqual("NAME", Value::text("B")), 2, 3},
        {"b", whereEqual("NAME", Value::text("b")), 1, 1},
        {"Bb", whereEqual("NAME", Value::text("Bb")), 1, 1},
        {"Е", whereEqual("NAME", Value::text("Е"_w)), 1, 1},
        {"Z", whereEqual("NAME", Value::text("Z")), 0, 0},
        {"b in any case", Filter().where("NAME", Op::Equal, Value::text("b"), true), 3, 4},
        {"no name", Filter().where("NAME", Op::IsNull), 0, 1},
    };
    ASSERT_OK(docs.setFilter(whereEqual("TYP", Value::text("1"))));
    ASSERT_OK(docs.setFiltered(true));
    for (const auto& c : cases) {
        EXPECT_EQ(docs.count(c.condition), c.inView) << c.what;
        EXPECT_EQ(docs.count(c.condition, Scope::AllRows), c.inAll) << c.what;
        EXPECT_EQ(bool(docs.lookup(c.condition, Scope::AllRows)), c.inAll > 0) << c.what;
    }
    ASSERT_OK(docs.last());
    ASSERT_TRUE(docs.locate(whereEqual("NAME", Value::text("Ё"_w))).found);
    EXPECT_EQ(docs.text("NAME"), "Ё"_w);
    ASSERT_TRUE(docs.locate(whereEqual("NAME", Value::text("B"))).found);
    EXPECT_EQ(docs.text("NAME"), "B");
    EXPECT_EQ(docs.value("IPU"), Value::integer(3));  // the first B of the view
    EXPECT_FALSE(docs.locate(Filter().where("NAME", Op::Equal, Value::text("B")).where("TYP", Op::Equal, Value::text("2"))).found);
    EXPECT_EQ(docs.value("IPU"), Value::integer(3));
}

// The automatic number finds its one row, through deletions of single rows
// and by condition and rows added after them, within the view or past it.
TEST_F(TableTest, TheAutomaticNumberFindsItsRowAfterDeletionsAndAdditions) {
    ASSERT_OK(docs.setOrder({"NAME"}));
    for (const char* name : {"C", "A", "B"}) add(docs, name, "1");
    ASSERT_TRUE(docs.locate(whereEqual("IPU", Value::integer(3))).found);
    ASSERT_OK(docs.remove());
    add(docs, "D", "1");
    ASSERT_OK(docs.removeWhere(whereEqual("NAME", Value::text("A"))));
    add(docs, "E", "2");
    ASSERT_OK(docs.setFilter(whereEqual("TYP", Value::text("1"))));
    ASSERT_OK(docs.setFiltered(true));
    const struct {
        std::int64_t ipu;
        const char* name;  // empty: no such row
        bool shown;
    } cases[] = {{1, "C", true}, {2, "", false}, {3, "", false}, {4, "D", true}, {5, "E", false}, {99, "", false}};
    for (const auto& c : cases) {
        const Filter byNumber = whereEqual("IPU", Value::integer(c.ipu));
        const RowRef row = docs.lookup(byNumber, Scope::AllRows);
        EXPECT_EQ(row ? row.text("NAME") : "", c.name) << c.ipu;
        EXPECT_EQ(docs.count(byNumber), c.shown ? 1 : 0) << c.ipu;
        ASSERT_OK(docs.first());
        EXPECT_EQ(docs.locate(byNumber).found, c.shown) << c.ipu;
        EXPECT_EQ(docs.text("NAME"), c.shown ? c.name : "C") << c.ipu;
    }
}

TEST_F(TableTest, OneLookupLooksPastTheFilter) {
    add(docs, "A", "1");
    add(docs, "B", "2");
    ASSERT_OK(docs.setFilter(whereEqual("TYP", Value::text("1"))));
    ASSERT_OK(docs.setFiltered(true));
    EXPECT_FALSE(docs.lookup(whereEqual("NAME", Value::text("B"))));
    EXPECT_TRUE(docs.lookup(whereEqual("NAME", Value::text("B")), Scope::AllRows));
}

TEST_F(TableTest, BookmarksFindTheirRowAfterReorderingAndLapseWithIt) {
    add(docs, "B");
    add(docs, "A");
    add(docs, "C");
    ASSERT_OK(docs.first());
    const Bookmark b = docs.bookmark();
    ASSERT_OK(docs.setOrder({"NAME"}));
    ASSERT_OK(docs.last());
    ASSERT_OK(docs.gotoBookmark(b));
    EXPECT_EQ(docs.text("NAME"), "B");
    ASSERT_OK(docs.remove());
    EXPECT_FALSE(docs.bookmarkValid(b));
    EXPECT_TRUE(docs.gotoBookmark(b).isFailed());
}

TEST_F(TableTest, ReadOnlyRefusesEveryChangeWithAMessage) {
    add(docs, "A");
    docs.setReadOnly(true);
    EXPECT_TRUE(docs.edit().isFailed());
    EXPECT_TRUE(docs.insert().isFailed());
    EXPECT_TRUE(docs.remove().isFailed());
    docs.setReadOnly(false);
    EXPECT_OK(docs.edit());
}

TEST_F(TableTest, DeletingTheLastRowLeavesTheCursorOnTheNewLast) {
    add(docs, "A");
    add(docs, "B");
    ASSERT_OK(docs.last());
    ASSERT_OK(docs.remove());
    EXPECT_EQ(docs.text("NAME"), "A");
    ASSERT_OK(docs.remove());
    EXPECT_TRUE(docs.isEmpty());
    EXPECT_TRUE(docs.bof() && docs.eof());
    EXPECT_TRUE(docs.remove().isFailed());
}

TEST_F(TableTest, CalculatedColumnsFollowTheRecord) {
    Schema s = rowSchema();
    ColumnDef name = textColumn("MON", 10);
    name.calculated = true;
    s.columns.insert(s.columns.begin(), name);
    Table rows(s);
    rows.setCalculation("MON", [](const RowRef& r) {
        return r.value("MONTH") == Value::integer(1) ? Value::text("Январь"_w) : Value();
    });
    rows.openInMemory();
    ASSERT_OK(rows.insert());
    ASSERT_OK(rows.setValue("MONTH", Value::integer(1)));
    EXPECT_EQ(rows.text("MON"), "Январь"_w);
    ASSERT_OK(rows.post());
    EXPECT_EQ(rows.shownRow(0).text("MON"), "Январь"_w);
    EXPECT_TRUE(rows.setValue("MON", Value::text("x")).isFailed());
}

// ---- master and detail -----------------------------------------------------

class MasterDetailTest : public ::testing::Test {
protected:
    Table docs{docSchema()};
    Table rows{rowSchema()};
    void SetUp() override {
        docs.openInMemory();
        rows.openInMemory();
        ASSERT_OK(rows.setOrder({"IPU3", "MONTH"}));
        ASSERT_OK(rows.setMaster(docs, "IPU", "IPU3"));
    }
    void addRow(int month, int paid) {
        ASSERT_OK(rows.append());
        ASSERT_OK(rows.setValue("MONTH", Value::integer(month)));
        ASSERT_OK(rows.setValue("PAID", Value::integer(paid)));
        ASSERT_OK(rows.post());
    }
};

TEST_F(MasterDetailTest, TheDetailShowsTheRowsOfTheMastersRecordAndNewRowsGetItsKey) {
    EXPECT_EQ(rows.recordCount(), 0);  // empty master, empty detail
    add(docs, "A");
    addRow(2, 20);
    addRow(1, 10);
    EXPECT_EQ(rows.value("IPU3"), Value::integer(1));
    add(docs, "B");
    EXPECT_EQ(rows.recordCount(), 0);
    addRow(1, 5);
    ASSERT_OK(docs.first());
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.shownRow(0).value("MONTH"), Value::integer(1));
    EXPECT_EQ(rows.recNo(), 0);
    ASSERT_OK(docs.insert());  // an unposted master shows nothing
    EXPECT_EQ(rows.recordCount(), 0);
    ASSERT_OK(docs.cancel());
    EXPECT_EQ(rows.recordCount(), 2);
}

TEST_F(MasterDetailTest, PostingTheMastersEditLeavesTheDetailWhereItWas) {
    add(docs, "A");
    addRow(1, 10);
    addRow(2, 20);
    ASSERT_OK(rows.last());
    ASSERT_OK(docs.edit());
    ASSERT_OK(docs.setValue("TYP", Value::text("E")));
    ASSERT_OK(docs.post());
    EXPECT_EQ(rows.recNo(), 1);
}

TEST_F(MasterDetailTest, MovingTheMasterPostsTheDetailsPendingEditFirst) {
    add(docs, "A");
    addRow(1, 10);
    add(docs, "B");
    ASSERT_OK(docs.first());
    ASSERT_OK(rows.edit());
    ASSERT_OK(rows.setValue("PAID", Value::integer(11)));
    ASSERT_OK(docs.next());
    EXPECT_EQ(rows.state(), State::Browse);
    ASSERT_TRUE(rows.lookup(whereEqual("PAID", Value::integer(11)), Scope::AllRows));
}

// Moving the master posts the detail's pending edit: a detail row that the
// post takes out of the detail's filter is still the detail's current row
// while the master's leaving is asked, and stays so when it is refused.
TEST_F(MasterDetailTest, ADetailRowPostedOutOfItsFilterByTheMastersMoveIsStillCurrentWhileTheMoveIsAsked) {
    add(docs, "A");
    addRow(1, 10);
    addRow(2, 20);
    add(docs, "B");
    ASSERT_OK(docs.first());
    ASSERT_OK(rows.setFilter(Filter().where("PAID", Op::GreaterOrEqual, Value::integer(10))));
    ASSERT_OK(rows.setFiltered(true));
    ASSERT_OK(rows.first());
    ASSERT_OK(rows.edit());
    ASSERT_OK(rows.setValue("PAID", Value::integer(5)));
    bool refuse = true;
    Value judged;
    docs.events().beforeLeave = [&](Table&, bool) {
        judged = rows.value("PAID");
        return refuse ? Status::refused() : Status::done();
    };
    EXPECT_TRUE(docs.next().isRefused());
    EXPECT_EQ(judged, Value::integer(5));
    EXPECT_EQ(rows.state(), State::Browse);
    EXPECT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.value("PAID"), Value::integer(5));

    refuse = false;
    ASSERT_OK(docs.next());
    ASSERT_OK(docs.first());
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.value("PAID"), Value::integer(20));
}

TEST_F(MasterDetailTest, TheMastersAfterPostCanFillTheDetailWithItsNewKey) {
    docs.events().afterPost = [this](Table&) {
        for (int m = 1; m <= 3; ++m) {
            if (Status s = rows.append(); !s.ok()) return s;
            if (Status s = rows.setValue("MONTH", Value::integer(m)); !s.ok()) return s;
            if (Status s = rows.post(); !s.ok()) return s;
        }
        return Status::done();
    };
    add(docs, "A");
    EXPECT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(rows.shownRow(2).value("IPU3"), Value::integer(1));
}

TEST_F(MasterDetailTest, ADeleteCanTakeTheDetailRowsWithIt) {
    docs.events().beforeDelete = [this](Table&) {
        while (!rows.isEmpty())
            if (Status s = rows.remove(); !s.ok()) return s;
        return Status::done();
    };
    add(docs, "A");
    addRow(1, 1);
    addRow(2, 2);
    add(docs, "B");
    addRow(1, 3);
    ASSERT_OK(docs.first());
    ASSERT_OK(docs.remove());
    EXPECT_EQ(rows.recordCount(), 1);  // B's row, now current
    EXPECT_FALSE(rows.lookup(whereEqual("IPU3", Value::integer(1)), Scope::AllRows));
}

TEST_F(MasterDetailTest, RowsAreCountedAndRemovedByConditionPastTheViewWithoutDeleteEvents) {
    int deleteEvents = 0;
    rows.events().beforeDelete = [&](Table&) {
        ++deleteEvents;
        return Status::done();
    };
    add(docs, "A");
    addRow(1, 1);
    addRow(2, 2);
    add(docs, "B");
    addRow(1, 3);
    ASSERT_OK(rows.setFilter(whereEqual("MONTH", Value::integer(2))));
    ASSERT_OK(rows.setFiltered(true));
    EXPECT_EQ(rows.count(whereEqual("IPU3", Value::integer(1))), 0);
    EXPECT_EQ(rows.count(whereEqual("IPU3", Value::integer(1)), Scope::AllRows), 2);
    std::vector<std::int64_t> paid;
    rows.forEach({}, Scope::AllRows, [&](const RowRef& r) { paid.push_back(r.value("PAID").asInteger()); });
    EXPECT_THAT(paid, ElementsAre(1, 2, 3));

    ASSERT_OK(docs.first());
    ASSERT_EQ(rows.recordCount(), 1);
    ASSERT_OK(rows.removeWhere(whereEqual("IPU3", Value::integer(1))));
    EXPECT_EQ(rows.recordCount(), 0);
    EXPECT_EQ(rows.count({}, Scope::AllRows), 1);
    EXPECT_EQ(deleteEvents, 0);
    ASSERT_OK(rows.removeWhere([](const RowRef& r) { return r.value("PAID") == Value::integer(3); }));
    EXPECT_EQ(rows.count({}, Scope::AllRows), 0);
    rows.setReadOnly(true);
    EXPECT_TRUE(rows.removeWhere(Filter()).isFailed());
}

TEST_F(MasterDetailTest, RemovingTheCurrentRowByConditionMovesTheCursorAndItsDetails) {
    Table sub(rowSchema());
    sub.openInMemory();
    ASSERT_OK(sub.setMaster(docs, "IPU", "IPU3"));
    add(docs, "A");
    add(docs, "B");
    add(docs, "C");
    ASSERT_OK(docs.moveTo(1));
    ASSERT_OK(sub.append());
    ASSERT_OK(sub.post());
    int scrolls = 0;
    docs.events().afterScroll = [&](Table&) {
        ++scrolls;
        return Status::done();
    };
    ASSERT_OK(docs.removeWhere(whereEqual("NAME", Value::text("B"))));
    EXPECT_EQ(docs.text("NAME"), "C");
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(sub.recordCount(), 0);  // the detail follows C
    ASSERT_OK(docs.removeWhere(Filter()));
    EXPECT_TRUE(docs.isEmpty());
    EXPECT_EQ(scrolls, 2);
}

TEST(TableDelete, ADeletionThatDoesNotHappenAfterItsBeforeDeleteIsReported) {
    Table t(docSchema());
    t.openInMemory();
    add(t, "A");
    std::vector<std::string> log;
    t.events().beforeScroll = [](Table&) { return Status::refused(); };
    t.events().onDeleteError = [&](Table&, const Status& s) { log.push_back(s.isRefused() ? "refused" : s.message()); };
    EXPECT_TRUE(t.remove().isRefused());
    EXPECT_THAT(log, ElementsAre("refused"));
    t.events().beforeScroll = nullptr;
    t.events().beforeDelete = [](Table&) { return Status::refused(); };
    EXPECT_TRUE(t.remove().isRefused());
    EXPECT_EQ(log.size(), 1u);  // beforeDelete's own refusal is not such a failure
}

TEST_F(MasterDetailTest, TheLinkCanBeRepointedOrDetached) {
    add(docs, "A");
    addRow(1, 1);
    Table other(docSchema());
    other.openInMemory();
    ASSERT_OK(rows.setMaster(other, "IPU", "IPU3"));
    EXPECT_EQ(rows.recordCount(), 0);
    add(other, "X");
    EXPECT_EQ(rows.recordCount(), 1);  // other's record 1 has the same key
    rows.clearMaster();
    EXPECT_EQ(rows.master(), nullptr);
    EXPECT_EQ(rows.recordCount(), 1);
}

TEST_F(MasterDetailTest, SumsAreGroupedBySwitchableAndFollowTheView) {
    rows.addAggregate("SUM1", "PAID", "IPU3");
    add(docs, "A");
    addRow(1, 10);
    addRow(2, 20);
    addRow(3, 30);
    add(docs, "B");
    addRow(1, 5);
    ASSERT_OK(docs.first());
    EXPECT_TRUE(rows.aggregate("SUM1").isNull());
    rows.setAggregatesActive(true);
    EXPECT_EQ(rows.aggregate("SUM1"), Value::integer(60));
    ASSERT_OK(rows.setFilter(Filter().where("MONTH", Op::LessOrEqual, Value::integer(2))));
    ASSERT_OK(rows.setFiltered(true));
    EXPECT_EQ(rows.aggregate("SUM1"), Value::integer(30));
    ASSERT_OK(docs.next());
    EXPECT_EQ(rows.aggregate("SUM1"), Value::integer(5));
    ASSERT_OK(docs.append());
    EXPECT_TRUE(rows.aggregate("SUM1").isNull());
}

TEST(TableObservers, FreezingHoldsBackNotificationsUntilThaw) {
    struct Counter : TableObserver {
        int resets = 0, fields = 0;
        void tableChanged(Table&, Change c, int) override { (c == Change::Field ? fields : resets)++; }
    } counter;
    Table t(docSchema());
    t.openInMemory();
    t.attach(&counter);
    t.disableControls();
    add(t, "A");
    add(t, "B");
    EXPECT_EQ(counter.resets + counter.fields, 0);
    t.enableControls();
    EXPECT_EQ(counter.resets, 1);
    ASSERT_OK(t.edit());
    ASSERT_OK(t.setValue("NAME", Value::text("C")));
    EXPECT_EQ(counter.fields, 1);
    t.detach(&counter);
}

TEST(TableObservers, PendingInputIsTakenBeforeThePost) {
    struct Typist : TableObserver {
        bool pending = true;
        void tableChanged(Table&, Change, int) override {}
        Status flushInput(Table& t) override {
            if (!pending) return Status::done();
            pending = false;
            return t.setText("NAME", "TYPED");
        }
    } typist;
    Table t(docSchema());
    t.openInMemory();
    t.attach(&typist);
    ASSERT_OK(t.insert());
    ASSERT_OK(t.first());  // the typed text makes the record changed, so it is posted
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.text("NAME"), "TYPED");
    t.detach(&typist);
}

TEST(TableCopy, RowsCopyByNameOrByPosition) {
    Table from(docSchema()), to(docSchema());
    from.openInMemory();
    to.openInMemory();
    add(from, "A", "Z");
    ASSERT_OK(to.insert());
    ASSERT_OK(copyByName(from.current(), to));
    EXPECT_EQ(to.text("NAME"), "A");
    EXPECT_TRUE(to.value("IPU").isNull());  // numbered at its own post
    ASSERT_OK(to.cancel());
    ASSERT_OK(to.insert());
    ASSERT_OK(copyByPosition(from.current(), to, 1));
    EXPECT_EQ(to.text("TYP"), "Z");
    EXPECT_TRUE(to.value("NAME").isNull());
}

}  // namespace
