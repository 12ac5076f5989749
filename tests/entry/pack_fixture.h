// Documents for the pack writer's tests, entered into the real tables of a
// temporary data folder: a payer, ПУ-1 questionnaires, ПУ-2 documents with
// their movement rows and ПУ-3 documents with month and service rows; large
// sets written straight into the table files. The pack files are read back
// whole.
#pragma once

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "dataset/table_file.h"
#include "datamodule_fixture.h"
#include "pack_file/pack_text.h"
#include "pack_writer/pack_writer.h"
#include "tables/document_tables.h"

namespace pack_test {

using namespace datamodule_test;
using namespace ambrel::pack_writer;
namespace fs = std::filesystem;

using Values = std::vector<std::pair<const char*, Value>>;

inline Value date(int year, int month, int day) { return Value::date(*makeDate(year, month, day)); }

// Lines in UTF-8 as a pack file holds them in Windows-1251, each ended by
// CR LF.
inline std::string packText(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const std::string_view line : lines) {
        text += codec::fromUtf8(line);
        text += "\r\n";
    }
    return text;
}

class PackTest : public DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        addPayer();
    }

    void addPayer() {
        payer({{"NKODUNN", Value::text("100000007")},
               {"NKPL", Value::text("123456789")},
               {"CNPL", text("ООО РОМАШКА")},
               {"TELOK", Value::text("2001122")}});
    }

    // A questionnaire that passes every check, of a person numbered n.
    std::int64_t pu1(const char* type, std::string_view surname, Values more = {}) {
        Values values = {
            {"CTIPF", text(type)},
            {"CFZL", text(surname)},
            {"CIZL", text("ИВАН")},
            {"COZL", text("ИВАНОВИЧ")},
            {"CPZL", text("М")},
            {"CGRZL", Value::text("1")},
            {"DRZL", date(1980, 1, 1)},
            {"CMRPUN", text("МИНСК")},
            {"CMRSTRAN", text("БЕЛАРУСЬ")},
            {"CPASSER", text("МР")},
            {"NPASNOM", Value::text("1234567")},
            {"DPASDVYD", date(2000, 1, 1)},
            {"CPASNVYD", text("РУВД")},
            {"CPASLNOM", Value::text("3010180A001PB8")},
            {"NPINDEX", Value::text("220000")},
            {"CPADRES", text("УЛ.ЛЕНИНА 1")},
            {"CRTEL", Value::text("2222222")},
            {"CDTEL", Value::text("3333333")},
            {"DDOC", date(2003, 1, 15)},
        };
        values.insert(values.end(), more.begin(), more.end());
        return addDocument(TableId::OPU1, values);
    }

    // A ПУ-2 document, current in its view, so that rows follow it.
    std::int64_t pu2(const char* type, Values more = {}) {
        Values values = {{"CTIPF", text(type)},        {"CTELNAN", Value::text("2001122")},
                         {"DDOC", date(2003, 1, 15)},  {"PERIOD", Value::text("4")},
                         {"GOD", Value::text("2002")}};
        values.insert(values.end(), more.begin(), more.end());
        return addDocument(TableId::OPU2, values);
    }

    std::int64_t movement(std::string_view surname, Values more = {}) {
        Values values = {{"CFZL", text(surname)},
                         {"CIZL", text("ПЕТР")},
                         {"COZL", text("ПЕТРОВИЧ")},
                         {"CNZL", Value::text("3010170A001PB7")},
                         {"DPRI", date(2002, 11, 1)},
                         {"NKVDP", Value::text("01")}};
        values.insert(values.end(), more.begin(), more.end());
        return addDocument(TableId::ODvig, values);
    }

    // A ПУ-3 document, current in its view.
    std::int64_t pu3(const char* type, std::string_view surname, Values more = {}) {
        Values values = {{"CTIPF", text(type)},         {"CNZL", Value::text("3010170A001PB7")},
                         {"CFZL", text(surname)},       {"CIZL", text("СИДОР")},
                         {"COZL", text("СИДОРОВИЧ")},   {"CKKZL", Value::text("01")},
                         {"DDOC", date(2003, 1, 15)},   {"PERIOD", Value::text("1234")},
                         {"GOD", Value::text("2002")}};
        values.insert(values.end(), more.begin(), more.end());
        return addDocument(TableId::OPU3, values);
    }

    // The amounts of a month of the current ПУ-3 (a null for an empty one).
    void month(int number, Value payments, Value benefits, Value contributions) {
        Table& months = t(TableId::OVznosy);
        const Located at = months.locate(whereEqual("MONTH", Value::integer(number)));
        ASSERT_TRUE(at.found) << number;
        ASSERT_OK(months.edit());
        ASSERT_OK(months.setValue("VYPLAT", payments));
        ASSERT_OK(months.setValue("BOLNICH", benefits));
        ASSERT_OK(months.setValue("STVZNOS", contributions));
        ASSERT_OK(months.post());
    }

    std::int64_t service(Value from, Value to, Values more = {}) {
        Values values = {{"DNPRAB", from}, {"DNKRAB", to}, {"KVD", text("ТРУДУВ")}};
        values.insert(values.end(), more.begin(), more.end());
        return addDocument(TableId::OStaj, values);
    }

    // Writes a table's file whole with the tables closed, then opens them
    // again: for sets too large to post row by row. fill gives row i its
    // values by column name; the automatic number column carries the key.
    void writeTable(TableId id, int count, const std::function<void(int i, std::map<std::string, Value>&)>& fill) {
        module.reset();
        const Schema schema = ambrel::tables::schemaOf(id);
        std::vector<FileColumn> columns;
        for (const auto& c : schema.columns)
            if (c.stored()) columns.push_back({c.name, c.type, c.width});
        int next = 0;
        const Status s = TableFile::create(
            dir / ambrel::tables::relativeFile(id, false), schema.name, columns,
            [&](std::int64_t& key, std::vector<Value>& values) {
                if (next == count) return false;
                std::map<std::string, Value> row;
                fill(next++, row);
                key = next;
                values.assign(columns.size(), Value());
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    if (columns[c].type == ColumnType::AutoInc) values[c] = Value::integer(key);
                    else if (auto it = row.find(columns[c].name); it != row.end()) values[c] = it->second;
                }
                return true;
            });
        ASSERT_OK(s);
        open();
    }

    // Documents for two packs, numbered from 17: questionnaires of АНКЕТОВ
    // and БОРИСОВ, and ПЕТРОВ's ПУ-3 with amounts of February and a period
    // of service; returns the ПУ-3's key.
    std::int64_t twoPacks() {
        pu1("Р", "АНКЕТОВ");
        pu1("Р", "БОРИСОВ");
        const std::int64_t individual = pu3("И", "ПЕТРОВ");
        month(2, Value::integer(200), Value(), Value::integer(70));
        service(date(2002, 1, 1), date(2002, 3, 31));
        payer({{"NPACH", Value::integer(17)}});
        return individual;
    }

    // One ПУ-2 document of type "И" with the given number of movement rows,
    // surnamed ФАМИЛИЯ100000 onwards, straight into the tables.
    void longPu2(int rows) {
        writeTable(TableId::OPU2, 1, [](int, std::map<std::string, Value>& row) {
            row["CTIPF"] = Value::text(codec::fromUtf8("И"));
        });
        writeTable(TableId::ODvig, rows, [](int i, std::map<std::string, Value>& row) {
            row["IPU2"] = Value::integer(1);
            row["CFZL"] = Value::text(codec::fromUtf8("ФАМИЛИЯ") + std::to_string(100000 + i));
        });
    }

    // Archived ПУ-1 packs of the given numbers, the first holding n
    // questionnaires surnamed ФАМИЛИЯ100000 onwards; the archive shown.
    void archivedQuestionnaires(int n, const std::vector<const char*>& numbers = {"00017"}) {
        writeTable(TableId::APach, int(numbers.size()), [&](int i, std::map<std::string, Value>& row) {
            row["GODPACH"] = Value::text("2002");
            row["NOMPACH"] = Value::text(numbers[std::size_t(i)]);
            row["TYPD"] = text("ПУ-1");
        });
        writeTable(TableId::APU1, n, [](int i, std::map<std::string, Value>& row) {
            row["IPACH"] = Value::integer(1);
            row["CTIPF"] = Value::text(codec::fromUtf8("Р"));
            row["CFZL"] = Value::text(codec::fromUtf8("ФАМИЛИЯ") + std::to_string(100000 + i));
        });
        ASSERT_OK(module->tables().showArchive());
    }

    Generation generate(FormChoice forms = {}, const RegisterHooks& hooks = {}) {
        return generateElectronicDocuments(*module, forms, hooks);
    }

    fs::path packs() const { return packFolder(dir); }

    std::string packFile(const std::string& name) const {
        std::ifstream in(packs() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The lines of a pack file in UTF-8, without their ends.
    std::vector<std::string> packLines(const std::string& name) const {
        const std::string text = packFile(name);
        std::vector<std::string> out;
        packfile::forEachLine(text, [&](std::string_view line) { out.push_back(codec::toUtf8(line)); });
        return out;
    }

    // Field n (from 1) of such a line, as written.
    static std::string field(const std::string& line, int n) {
        return codec::toUtf8(packfile::fieldOf(codec::fromUtf8(line), n));
    }

    std::vector<std::string> packFiles() const {
        std::vector<std::string> out;
        if (fs::exists(packs()))
            for (const auto& entry : fs::directory_iterator(packs())) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::vector<std::string> fileNames(const Generation& g) {
        std::vector<std::string> out;
        for (const WrittenPack& p : g.packs) out.push_back(p.fileName);
        return out;
    }

    // A column of a document, found by key among all rows, in UTF-8.
    std::string column(TableId id, std::int64_t key, const char* name) {
        return codec::toUtf8(t(id).lookup(whereEqual("IPU", Value::integer(key)), Scope::AllRows).text(name));
    }

    int counter() { return int(t(TableId::OSV).value("NPACH").asInteger()); }
};

}  // namespace pack_test
