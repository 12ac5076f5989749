// Packs written from clean documents pass the validation library's check of
// a whole file with no error and no warning: the writer and the library
// read the one layout alike.
#include <gmock/gmock.h>

#include "nortak.h"
#include "pack_fixture.h"

namespace pack_test {
namespace {

class PackLibraryTest : public PackTest {
protected:
    // The check's result for a written file; its findings when it has some.
    double check(const std::string& file, std::string& findings) {
        const fs::path reports = dir / "reports";
        fs::create_directories(reports);
        const double result = CHECKFILE((packs() / file).string().c_str(), reports.string().c_str());
        std::ifstream in(reports / "errors.txt", std::ios::binary);
        findings = codec::toUtf8(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        return result;
    }
};

// The library judges dates against the real clock: the documents are
// filled in today and report on the year before.
TEST_F(PackLibraryTest, EveryPackOfCleanDocumentsPassesTheWholeFileCheck) {
    const Date today = ambrel::dataset::today();
    const int year = civil(today).year - 1;
    const Values filled = {{"DDOC", Value::date(today)}};
    const Values lastYear = {{"DDOC", Value::date(today)}, {"GOD", Value::text(std::to_string(year))}};
    const auto with = [](Values values, Values more) {
        values.insert(values.end(), more.begin(), more.end());
        return values;
    };
    // A citizen's passport of the new kind: no series, a personal number.
    const Values passport = with(filled, {{"CPASSER", Value()}, {"NPASNOM", text("МР1234567")}});

    pu1("Р", "АНКЕТОВ", passport);
    pu1("Р", "БОРИСОВ", with(passport, {{"CPASLNOM", Value::text("3010180A002PB1")}}));
    pu1("И", "ВОРОНОВ",
        with(passport, {{"CPASLNOM", Value::text("3010180A003PB4")},
                        {"CSSSNZL", Value::text("3010180A003PB4")},
                        {"CSSSFZL", text("ВОРОНОВА")},
                        {"CSSSIZL", text("ИВАН")},
                        {"CSSSOZL", text("ИВАНОВИЧ")},
                        {"DSSSRZL", date(1980, 1, 1)}}));

    pu2("И", lastYear);
    movement("СМИРНОВ", {{"DPRI", date(year, 11, 1)}});
    movement("АНТОНОВ", {{"CNZL", Value::text("3010170A002PB0")}, {"DPRI", date(year, 10, 5)}});
    pu2("О", lastYear);

    pu3("И", "ПЕТРОВ", lastYear);
    for (int m = 1; m <= 12; ++m) month(m, Value::integer(125000), Value::integer(0), Value::integer(43750));
    service(date(year, 1, 1), date(year, 6, 30));
    service(date(year, 7, 1), date(year, 12, 31));
    pu3("И", "ЗАХАРОВ", with(lastYear, {{"CNZL", Value::text("3010170A002PB0")}}));
    month(3, Value::integer(5000), Value(), Value::integer(1750));
    pu3("К", "КОЗЛОВ", with(lastYear, {{"CNZL", Value::text("3010170A003PB3")}}));
    month(12, Value::integer(7000), Value::integer(300), Value::integer(2450));

    const Generation g = generate();
    ASSERT_OK(g.failure);
    ASSERT_EQ(g.packs.size(), 5u);
    for (const WrittenPack& pack : g.packs) {
        std::string findings;
        EXPECT_EQ(check(pack.fileName, findings), 0.0) << pack.fileName << "\n" << findings;
    }
}

}  // namespace
}  // namespace pack_test
