// The program's tables together: their files in the data folder for the
// current mode, their links, the two views (working set, archive) through
// which the windows reach the documents, opening with repair and setting
// aside of bad files, the read-only archive, closing, and the logical field
// index. No widgets and no message boxes: what the user must be told comes
// back as failures and notices.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataset/table.h"
#include "document_tables.h"

namespace ambrel::tables {

// The six view sources of the windows.
enum class View { PU1, PU2, Dvig, PU3, Staj, Vznosy };

// Form codes of records: 1 ПУ-1, 2 ПУ-2, 3 ПУ-3, 5 payer, 21 ДВИЖ row,
// 31 СТАЖ row, 32 НЧСЛ month row.
enum RecordKindCode { kPU1 = 1, kPU2 = 2, kPU3 = 3, kPayer = 5, kDvig = 21, kStaj = 31, kVznosy = 32 };

// The view that shows the records of a document or row kind (the month
// rows' for any other code).
View viewOfCode(int code);

class TableSet {
public:
    explicit TableSet(std::filesystem::path dataFolder);
    ~TableSet();

    dataset::Table& table(TableId id) { return *tables_[static_cast<int>(id)]; }
    const dataset::Table& table(TableId id) const { return *tables_[static_cast<int>(id)]; }
    dataset::Table& view(View v) { return table(viewTable(v)); }
    TableId viewTable(View v) const;

    const std::filesystem::path& dataFolder() const { return folder_; }
    // Takes effect at the next opening.
    void setNoPersonalNumbers(bool on) { noPersonalNumbers_ = on; }
    bool noPersonalNumbers() const { return noPersonalNumbers_; }
    std::filesystem::path fileOf(TableId id) const { return folder_ / relativeFile(id, noPersonalNumbers_); }

    // Folders of a mode below the data folder, created where missing.
    dataset::Status makeDataFolders(bool noPersonalNumbers) const;
    // True when none of the fifteen document, payer and register files of
    // the normal mode exists (the activity kinds do not count), or when
    // they are left by a first load cut short that held no rows before it
    // (the opening undoes it, see first_load.h).
    bool firstRun() const;

    // Open in the order of the working set and of the archive. A file that
    // had to be repaired or set aside leaves a notice for the user. A first
    // load cut short is undone first; if that fails nothing opens.
    dataset::Status openWorkingTables();
    dataset::Status openArchiveTables();
    const std::vector<std::string>& notices() const { return notices_; }
    // What the last opening did with a table's file.
    dataset::OpenReport::Outcome openOutcome(TableId id) const { return outcomes_[static_cast<int>(id)]; }
    void clearNotices() { notices_.clear(); }
    void closeAll();

    // Bind the six views to the working set or to the archive. The archive
    // document and row tables are read-only while the archive is shown.
    dataset::Status showWorkingSet();
    dataset::Status showArchive();
    bool archiveShown() const { return archiveShown_; }
    void setArchiveReadOnly(bool readOnly);

    // Position of logical field k of a record kind in the table its view
    // shows; the payer's fields are their own positions; -1 otherwise.
    int logicalFieldIndex(int code, int k) const;

private:
    dataset::Status openTable(TableId id);
    void removeStaleSuperJournals() const;
    dataset::Status bindViews(bool archive);

    std::filesystem::path folder_;
    bool noPersonalNumbers_ = false;
    bool archiveShown_ = false;
    std::array<std::unique_ptr<dataset::Table>, kTableCount> tables_;
    std::vector<std::string> notices_;
    std::array<dataset::OpenReport::Outcome, kTableCount> outcomes_{};
};

// The month name of a month row, the calculated column MON.
std::string monthName(const dataset::Value& month);

}  // namespace ambrel::tables
