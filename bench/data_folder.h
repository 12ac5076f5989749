// Data folders of the data-entry program for its benchmarks: a fresh one
// with its folders and activity kinds, table files written whole from rows,
// and the data module over it with the tables open as the program opens
// them, answering every question with OK.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "codec/cp1251.h"
#include "data_module/data_module.h"
#include "dataset/table_file.h"
#include "tables/activity_kinds.h"
#include "temp_folder.h"

namespace datafolder {

namespace fs = std::filesystem;
using ambrel::dataset::Value;
using ambrel::tables::TableId;

class QuietFrontend : public ambrel::data_module::Frontend {
public:
    ambrel::data_module::Answer ask(const ambrel::data_module::Message&) override {
        return ambrel::data_module::Answer::Ok;
    }
};

inline Value text(std::string_view utf8) { return Value::text(codec::fromUtf8(utf8)); }
inline Value day(int year, int month, int d) { return Value::date(*ambrel::dataset::makeDate(year, month, d)); }

// The folders of the tables and the activity kinds.
inline void makeDataFolder(const fs::path& folder) {
    const ambrel::tables::TableSet layout(folder);
    if (!layout.makeDataFolders(false).ok() || !ambrel::tables::writeDefaultActivityKinds(folder).ok())
        throw std::runtime_error("cannot make the data folder " + folder.string());
}

// A data folder of its own below the system's temporary folder.
inline fs::path newDataFolder(std::string_view prefix) {
    const fs::path folder = benchfolder::makeTempFolder(prefix);
    makeDataFolder(folder);
    return folder;
}

// A row by column name; columns not named stay empty.
using Row = std::map<std::string, Value>;

// Sets a column of the row being written, by name; a name the table does
// not store is passed over.
using SetColumn = std::function<void(std::string_view column, const Value& value)>;

// A table file of count rows written one at a time, fill(i, set) giving the
// columns of row i; columns not set stay empty and the automatic number is
// the row's place from 1. The rows are never all in memory, so that files of
// millions of rows cost the run no more than their file.
inline void writeRows(const fs::path& folder, TableId id, std::int64_t count,
                      const std::function<void(std::int64_t, const SetColumn&)>& fill) {
    using namespace ambrel::dataset;
    const Schema schema = ambrel::tables::schemaOf(id);
    std::vector<FileColumn> columns;
    for (const ColumnDef& c : schema.columns)
        if (c.stored()) columns.push_back({c.name, c.type, c.width});
    std::int64_t next = 0;
    const Status s = TableFile::create(folder / ambrel::tables::relativeFile(id, false), schema.name, columns,
                                       [&](std::int64_t& key, std::vector<Value>& values) {
                                           if (next == count) return false;
                                           key = next + 1;
                                           std::fill(values.begin(), values.end(), Value());
                                           fill(next, [&](std::string_view name, const Value& value) {
                                               for (std::size_t i = 0; i < columns.size(); ++i)
                                                   if (columns[i].name == name) values[i] = value;
                                           });
                                           for (std::size_t i = 0; i < columns.size(); ++i)
                                               if (columns[i].type == ColumnType::AutoInc) values[i] = Value::integer(key);
                                           ++next;
                                           return true;
                                       });
    if (!s.ok()) throw std::runtime_error(s.message());
}

// A working-set table file of the rows; the automatic number is the row's
// place from 1.
inline void writeTable(const fs::path& folder, TableId id, const std::vector<Row>& rows) {
    writeRows(folder, id, std::int64_t(rows.size()), [&](std::int64_t i, const SetColumn& set) {
        for (const auto& [name, value] : rows[std::size_t(i)]) set(name, value);
    });
}

// ПУ-3 documents, document(i) giving the columns of document i, each with
// its twelve month rows of the same amounts and one period of service over
// the year.
inline void writeIndividuals(const fs::path& folder, int count, int year, std::int64_t pay,
                             std::int64_t contributions, const std::function<Row(int)>& document) {
    const auto day = [](int y, int month, int d) { return Value::date(*ambrel::dataset::makeDate(y, month, d)); };
    std::vector<Row> documents, months, service;
    for (int i = 0; i < count; ++i) {
        const Value ipu = Value::integer(i + 1);
        documents.push_back(document(i));
        for (int month = 1; month <= 12; ++month)
            months.push_back({{"IPU3", ipu}, {"MONTH", Value::integer(month)}, {"VYPLAT", Value::integer(pay)},
                              {"BOLNICH", Value::integer(0)}, {"STVZNOS", Value::integer(contributions)}});
        service.push_back({{"IPU3", ipu}, {"DNPRAB", day(year, 1, 1)}, {"DNKRAB", day(year, 12, 31)},
                           {"KVD", text("ТРУДУВ")}});
    }
    writeTable(folder, TableId::OPU3, documents);
    writeTable(folder, TableId::OVznosy, months);
    writeTable(folder, TableId::OStaj, service);
}

// One ПУ-2 document with its movement rows, row(i) giving the columns of row
// i; no document either when there are no rows.
inline void writeMovements(const fs::path& folder, const Row& document, int count, const std::function<Row(int)>& row) {
    std::vector<Row> documents, rows;
    if (count > 0) documents.push_back(document);
    for (int i = 0; i < count; ++i) {
        rows.push_back(row(i));
        rows.back()["IPU2"] = Value::integer(1);
    }
    writeTable(folder, TableId::OPU2, documents);
    writeTable(folder, TableId::ODvig, rows);
}

// Both sets of tables open and the working set shown, as at the program's
// activation.
inline void openTables(ambrel::data_module::DataModule& data) {
    ambrel::tables::TableSet& tables = data.tables();
    if (!tables.openWorkingTables().ok() || !tables.openArchiveTables().ok() || !tables.showWorkingSet().ok())
        throw std::runtime_error("cannot open the tables");
}

// The data module over a data folder, its tables open.
struct OpenedData {
    QuietFrontend frontend;
    ambrel::data_module::DataModule data;

    explicit OpenedData(const fs::path& folder) : data(folder, frontend) { openTables(data); }
};

}  // namespace datafolder
