// A data module over a fresh data folder, with a frontend that records what
// the module shows and answers its questions from a script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "data_module/data_module.h"
#include "faulty_vfs.h"
#include "tables/activity_kinds.h"
#include "test_status.h"

namespace ambrel::dataset {
inline void PrintTo(const Value& v, std::ostream* out) {
    switch (v.kind()) {
        case Value::Kind::Null: *out << "null"; break;
        case Value::Kind::Text: *out << '"' << codec::toUtf8(v.asText()) << '"'; break;
        case Value::Kind::Integer: *out << v.asInteger(); break;
        case Value::Kind::Real: *out << v.asReal(); break;
        case Value::Kind::Date: *out << dateText(v.asDate()); break;
        case Value::Kind::DateTime: *out << dateTimeText(v.asDateTime()); break;
    }
}
}  // namespace ambrel::dataset

namespace datamodule_test {

using namespace ambrel::dataset;
using namespace ambrel::data_module;
using ambrel::tables::TableId;
using ambrel::tables::View;

class RecordingFrontend : public Frontend {
public:
    std::vector<Message> shown;
    std::deque<Answer> answers;  // the next answers; Ok or Yes when none is left
    std::map<int, std::string> status;
    bool operDown = false;
    std::vector<bool> operDuringQuestions;
    int errorPanelClosings = 0;

    Answer ask(const Message& message) override {
        shown.push_back(message);
        operDuringQuestions.push_back(operDown);
        if (!answers.empty()) {
            const Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return message.buttons == Buttons::YesNo || message.buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }
    void closeErrorPanel() override { ++errorPanelClosings; }
    void setStatusText(int panel, const std::string& text) override { status[panel] = text; }
    bool operationalControl() const override { return operDown; }
    void setOperationalControl(bool down) override { operDown = down; }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : shown) out.push_back(m.text);
        return out;
    }
};

inline DateTime at(int year, int month, int day, int hour = 10, int minute = 0) {
    return makeDateTime(*makeDate(year, month, day), hour, minute, 0);
}

class DataModuleTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    RecordingFrontend frontend;
    std::unique_ptr<DataModule> module;
    DateTime clock = at(2003, 3, 15);

    void SetUp() override {
        faulty_vfs::install();
        faulty_vfs::failWrites(false);
        dir = std::filesystem::temp_directory_path() / ("datamodule-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        open();
    }
    void TearDown() override {
        faulty_vfs::failWrites(false);
        faulty_vfs::diskFull(false);
        module.reset();
        std::filesystem::remove_all(dir);
    }

    // Opens the tables as the program's activation does, working set shown.
    void open(bool noPersonalNumbers = false) {
        module = std::make_unique<DataModule>(dir, frontend);
        module->setClock([this] { return clock; });
        auto& tables = module->tables();
        tables.setNoPersonalNumbers(noPersonalNumbers);
        ASSERT_OK(tables.makeDataFolders(noPersonalNumbers));
        ASSERT_OK(ambrel::tables::writeDefaultActivityKinds(dir));
        ASSERT_OK(tables.openWorkingTables());
        ASSERT_OK(tables.openArchiveTables());
        ASSERT_OK(tables.showWorkingSet());
    }

    Table& t(TableId id) { return module->table(id); }

    static Value text(std::string_view utf8) { return Value::text(codec::fromUtf8(utf8)); }

    // The payer's row with a few defaults.
    void payer(std::vector<std::pair<const char*, Value>> values) {
        Table& osv = t(TableId::OSV);
        ASSERT_OK(osv.edit());
        for (const auto& [column, value] : values) ASSERT_OK(osv.setValue(column, value));
        ASSERT_OK(osv.post());
    }

    // A posted document; returns its IPU.
    std::int64_t addDocument(TableId id, std::vector<std::pair<const char*, Value>> values = {}) {
        Table& doc = t(id);
        EXPECT_OK(doc.append());
        for (const auto& [column, value] : values) EXPECT_OK(doc.setValue(column, value));
        EXPECT_OK(doc.post());
        return doc.value("IPU").asInteger();
    }

    // A pack of the archive, current in the pack table; returns its IPACH.
    std::int64_t addPack(const char* number = "00001") {
        const auto allowed = module->packCreationScope();
        Table& packs = t(TableId::APach);
        EXPECT_OK(packs.append());
        EXPECT_OK(packs.setValue("GODPACH", Value::text("2003")));
        EXPECT_OK(packs.setValue("NOMPACH", Value::text(number)));
        EXPECT_OK(packs.setValue("TYPD", text("ПУ-3")));
        EXPECT_OK(packs.post());
        return packs.value("IPACH").asInteger();
    }

    // Rows of a table with the link among all rows.
    int rowsOf(TableId id, const char* link, std::int64_t key) {
        return t(id).count(whereEqual(link, Value::integer(key)), Scope::AllRows);
    }

    std::vector<std::int64_t> shownMonths(TableId months) {
        std::vector<std::int64_t> out;
        for (int i = 0; i < t(months).recordCount(); ++i) out.push_back(t(months).shownRow(i).value("MONTH").asInteger());
        return out;
    }
};

}  // namespace datamodule_test
