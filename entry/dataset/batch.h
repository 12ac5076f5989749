// The writes of several tables as one batch: begun on each table, committed
// in the order given, rolled back unless committed. Give the owners first
// (a pack, then its documents) and the rows that point at them after: the
// keys are the files' automatic numbers, which a rolled-back transaction
// hands out again, so rows on disk whose document was rolled back would
// belong to whichever document next takes its number. When a commit fails,
// the tables after it are rolled back and what the tables before it gained
// in the batch (their new rows; changes to older rows stay) is deleted
// again, and so is what the failed commit itself left in its file, so a
// batch is on disk whole or not at all. What may stay is an
// owner without its rows, when the program stops between two commits or
// that deletion fails too; never rows without their owner.
#pragma once

#include <cstdint>
#include <vector>

#include "table.h"

namespace ambrel::dataset {

class [[nodiscard]] Batch {
public:
    explicit Batch(std::vector<Table*> tables);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Whether every table could begin the batch.
    const Status& started() const { return started_; }
    Status commit();
    Status rollback();
    // After a failed commit, the table whose new rows stayed on disk because
    // deleting them failed too, and why; no table when none stayed. The
    // deletion goes from the last table committed back and stops there, so
    // the tables committed before that one keep theirs as well.
    struct Left {
        const Table* table = nullptr;
        Status why;
    };
    const Left& leftOnDisk() const { return left_; }

private:
    struct Begun {
        Table* table;
        std::int64_t highestKey;  // of the rows before the batch
    };
    void takeOutCommitted();

    std::vector<Begun> begun_;      // not committed yet
    std::vector<Begun> committed_;  // in the order of their commits
    Status started_;
    Left left_;
};

}  // namespace ambrel::dataset
