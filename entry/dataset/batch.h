// The writes of several tables as one batch: begun on each table, committed
// as one transaction over all of their files, rolled back unless committed.
// The files commit together (SQLite's super-journal names the journal of
// each), so that every file holds all of the batch or none of it, also when
// the program stops or the power goes at any moment of the commit. A batch
// that fails, or is rolled back, reads its tables' rows again: what they
// show is what their files hold.
#pragma once

#include <vector>

#include "table.h"

namespace ambrel::dataset {

class TableFile;

class [[nodiscard]] Batch {
public:
    // `onDisk` false, for a table whose rows can be made again from what
    // they describe: a batch of that table alone commits without waiting
    // for the disk. A stopped program keeps it as any commit; a power cut
    // may lose it, or leave the file damaged, to be set aside and made anew
    // when opened. A batch over several files is always put on the disk.
    explicit Batch(std::vector<Table*> tables, bool onDisk = true);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Whether every table could begin the batch.
    const Status& started() const { return started_; }
    Status commit();
    Status rollback();
    // Whether a commit that was reported failed reached the files all the
    // same: the batch is saved whole, and the tables show it.
    bool savedDespiteFailure() const { return saved_; }
    // Whether a failed commit could not be read back: the files may hold
    // the batch or not, until they are opened again.
    bool outcomeUnknown() const { return unknown_; }

private:
    void readAgain();

    std::vector<Table*> tables_;
    TableFile* lead_ = nullptr;  // the file whose transaction the others join
    Status started_;
    bool open_ = false;
    bool saved_ = false;
    bool unknown_ = false;
};

}  // namespace ambrel::dataset
