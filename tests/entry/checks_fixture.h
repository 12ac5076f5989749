// The checks' tests on the data module over a fresh data folder, with the
// finding lists and the document checks.
#pragma once

#include <gmock/gmock.h>

#include "checks/document_checks.h"
#include "checks/finding_lists.h"
#include "checks_documents.h"
#include "datamodule_fixture.h"

namespace checks_test {

using namespace datamodule_test;
using namespace ambrel::checks;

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
