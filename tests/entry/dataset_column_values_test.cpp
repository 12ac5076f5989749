// What a column makes of a value alone: texts and numbers converted to its
// kind or refused with a message, bounds checked only when asked, and a
// value's text as stored, shown or edited.
#include <gtest/gtest.h>

#include <string>

#include "codec/cp1251.h"
#include "dataset/column_values.h"
#include "dataset/date_time.h"
#include "test_status.h"

using namespace ambrel::dataset;
using namespace codec::literals;

namespace {

Schema valuesSchema() {
    ColumnDef rate = floatColumn("RATE", "Ставка");
    rate.bounds = Bounds{0, 100};
    rate.displayFormat = "#0.00";
    return {"Values",
            {textColumn("NAME", 5), int16Column("MONTH"), int32Column("PAID"), rate, dateColumn("DAY"),
             dateTimeColumn("AT"), autoIncColumn("IPU")}};
}

TEST(ColumnValues, ValuesTakeTheKindOfTheirColumn) {
    const Schema schema = valuesSchema();
    const Date day = *makeDate(2003, 3, 5);
    struct Case {
        int column;
        Value given, expected;
    } cases[] = {
        {0, Value::text("ИВАНОВ ИВАН"_w), Value::text("ИВАНО"_w)},
        {0, Value::text("ИВ   "_w), Value::text("ИВ"_w)},
        {0, Value::text("   "), Value()},
        {0, Value::integer(42), Value::text("42")},
        {1, Value::text(" -12 "), Value::integer(-12)},
        {1, Value::real(7.0), Value::integer(7)},
        {1, Value::text("  "), Value()},
        {2, Value::text("+2147483647"), Value::integer(2147483647)},
        {3, Value::text("12,5"), Value::real(12.5)},
        {3, Value::integer(3), Value::real(3)},
        {4, Value::text("5/3/2003"), Value::date(day)},
        {4, Value::text("  /  /    "), Value()},
        {4, Value::dateTime(makeDateTime(day, 10, 0, 0)), Value::date(day)},
        {5, Value::text("05/03/2003 14:30"), Value::dateTime(makeDateTime(day, 14, 30, 0))},
        {5, Value::date(day), Value::dateTime(atMidnight(day))},
        {6, Value::text("17"), Value::integer(17)},
    };
    for (const auto& c : cases) {
        Value out = Value::text("left over");
        EXPECT_OK(convertToColumn(schema, c.column, c.given, out, true));
        const ColumnDef& column = schema.columns[c.column];
        EXPECT_EQ(out, c.expected) << column.name << " " << formatValue(column, c.given, TextForm::Plain);
    }
}

TEST(ColumnValues, ValuesAColumnCannotHoldAreRefusedByName) {
    const Schema schema = valuesSchema();
    struct Case {
        int column;
        Value given;
        const char* named;
    } cases[] = {
        {1, Value::integer(32768), "MONTH"},   {1, Value::text("12a"), "MONTH"},     {1, Value::real(1.5), "MONTH"},
        {2, Value::integer(1LL << 31), "PAID"}, {3, Value::text("1,2,3"), "Ставка"}, {3, Value::real(100.5), "Ставка"},
        {4, Value::text("31/02/2003"), "DAY"},  {5, Value::text("05/03/2003 25:00"), "AT"},
        {4, Value::integer(5), "DAY"},
    };
    for (const auto& c : cases) {
        Value out = Value::integer(1);
        const Status s = convertToColumn(schema, c.column, c.given, out, true);
        EXPECT_TRUE(s.isFailed()) << c.named;
        EXPECT_NE(s.message().find(c.named), std::string::npos) << s.message();
        EXPECT_TRUE(out.isNull()) << c.named;
    }
}

TEST(ColumnValues, BoundsAreCheckedOnlyWhenAsked) {
    const Schema schema = valuesSchema();
    Value out;
    EXPECT_TRUE(convertToColumn(schema, 3, Value::real(-1), out, true).isFailed());
    EXPECT_OK(convertToColumn(schema, 3, Value::real(-1), out, false));
    EXPECT_EQ(out, Value::real(-1));
}

TEST(ColumnValues, NumbersAreShownThroughTheirFormatAndStoredPlain) {
    const ColumnDef rate = valuesSchema().columns[3];
    EXPECT_EQ(formatValue(rate, Value::real(2.5), TextForm::Plain), "2,5");
    EXPECT_EQ(formatValue(rate, Value::real(2.5), TextForm::Display), "2,50");
    EXPECT_EQ(formatValue(rate, Value::real(2.5), TextForm::Edit), "2,5") << "no edit format: as stored";
    EXPECT_EQ(formatValue(rate, Value(), TextForm::Display), "");
    EXPECT_EQ(formatValue(valuesSchema().columns[4], Value::date(*makeDate(2003, 3, 5)), TextForm::Display), "05/03/2003");
}

}  // namespace
