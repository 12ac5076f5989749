// Documents for the checks' tests: a data module over a fresh data folder
// with the finding lists and the document checks, and documents that the
// library finds clean on any day (their dates follow today's), from which
// each test takes away or changes what it is about.
#pragma once

#include <gmock/gmock.h>

#include "checks/document_checks.h"
#include "checks/finding_lists.h"
#include "datamodule_fixture.h"

namespace checks_test {

using namespace datamodule_test;
using namespace ambrel::checks;
using Fields = std::vector<std::pair<const char*, Value>>;

// Today's year and the previous one, as the library's date rules see them.
inline int thisYear() { return civil(today()).year; }
inline std::string lastYear() { return std::to_string(thisYear() - 1); }
inline Value dayOfLastYear(int month, int day) { return Value::date(*makeDate(thisYear() - 1, month, day)); }

class ChecksTest : public DataModuleTest {
protected:
    std::unique_ptr<Findings> findings;
    std::unique_ptr<DocumentChecks> checks;

    void SetUp() override {
        DataModuleTest::SetUp();
        findings = std::make_unique<Findings>(*module);
        checks = std::make_unique<DocumentChecks>(*module, *findings);
    }
    void TearDown() override {
        checks.reset();
        findings.reset();
        DataModuleTest::TearDown();
    }

    // The fields of a clean document, with some of them replaced.
    static Fields with(Fields fields, const Fields& changes) {
        for (const auto& [column, value] : changes) {
            auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return std::string(f.first) == column; });
            if (same != fields.end()) same->second = value;
            else fields.emplace_back(column, value);
        }
        return fields;
    }
    static Fields pu1(const Fields& changes = {}) {
        return with({{"CTIPF", text("Р")},
                     {"CFZL", text("ИВАНОВ")},
                     {"CIZL", text("ИВАН")},
                     {"COZL", text("ИВАНОВИЧ")},
                     {"CPZL", text("М")},
                     {"CGRZL", text("1")},
                     {"DRZL", Value::date(*makeDate(1975, 4, 15))},
                     {"CMRPUN", text("МИНСК")},
                     {"CMRSTRAN", text("БЕЛАРУСЬ")},
                     {"NPASNOM", text("AB1234567")},
                     {"DPASDVYD", Value::date(*makeDate(1995, 6, 1))},
                     {"CPASNVYD", text("РОВД")},
                     {"CPASLNOM", text("3150475A001PB8")},
                     {"NPINDEX", text("220000")},
                     {"CPADRES", text("УЛ. ЛЕСНАЯ, 1")},
                     {"CDTEL", text("2001122")},
                     {"DDOC", Value::date(today())}},
                    changes);
    }
    static Fields pu2(const Fields& changes = {}) {
        return with({{"CTIPF", text("И")},
                     {"CTELNAN", text("2001122")},
                     {"DDOC", Value::date(today())},
                     {"PERIOD", text("1234")},
                     {"GOD", text(lastYear())}},
                    changes);
    }
    static Fields movement(const Fields& changes = {}) {
        return with({{"CFZL", text("ПЕТРОВ")},
                     {"CIZL", text("П")},
                     {"COZL", text("П")},
                     {"CNZL", text("3150475A001PB8")},
                     {"DPRI", dayOfLastYear(5, 1)},
                     {"NKVDP", text("01")}},
                    changes);
    }
    static Fields pu3(const Fields& changes = {}) {
        return with({{"CTIPF", text("И")},
                     {"CNZL", text("3150475A001PB8")},
                     {"CFZL", text("ИВАНОВ")},
                     {"CIZL", text("И")},
                     {"COZL", text("И")},
                     {"CKKZL", text("01")},
                     {"DDOC", Value::date(today())},
                     {"PERIOD", text("1234")},
                     {"GOD", text(lastYear())}},
                    changes);
    }
    static Fields service(const Fields& changes = {}) {
        return with({{"DNPRAB", dayOfLastYear(4, 1)}, {"DNKRAB", dayOfLastYear(5, 31)}, {"KVD", text("ТРУДУВ")}},
                    changes);
    }

    // A row of the view's current document, posted; returns its IPU.
    std::int64_t addRow(View rows, const Fields& values) {
        Table& t = module->view(rows);
        EXPECT_OK(t.append());
        for (const auto& [column, value] : values) EXPECT_OK(t.setValue(column, value));
        EXPECT_OK(t.post());
        return t.value("IPU").asInteger();
    }
    // Amounts of a month of the current ПУ-3.
    void setMonth(int month, std::optional<int> pay, std::optional<int> benefit, std::optional<int> contributions) {
        Table& months = t(TableId::OVznosy);
        const Located at = months.locate(whereEqual("MONTH", Value::integer(month)));
        ASSERT_TRUE(at.found) << month;
        ASSERT_OK(months.edit());
        const auto amount = [](std::optional<int> v) { return v ? Value::integer(*v) : Value(); };
        ASSERT_OK(months.setValue("VYPLAT", amount(pay)));
        ASSERT_OK(months.setValue("BOLNICH", amount(benefit)));
        ASSERT_OK(months.setValue("STVZNOS", amount(contributions)));
        ASSERT_OK(months.post());
    }

    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (const Finding& f : findings->list()) out.push_back(f.text);
        return out;
    }
    // "position text" for each finding, to read in a failure.
    std::vector<std::string> listing() const {
        std::vector<std::string> out;
        for (const Finding& f : findings->list())
            out.push_back((f.position ? f.position->text() : std::string("-")) + " " + f.text);
        return out;
    }
    std::string status(TableId id, std::int64_t ipu) {
        const RowRef row = t(id).lookup(whereEqual("IPU", Value::integer(ipu)), Scope::AllRows);
        return row ? row.text("CSTATUS") : "?";
    }
};

}  // namespace checks_test
