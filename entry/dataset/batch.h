// The writes of several tables as one batch: begun on each table, committed
// in the order given, rolled back unless committed. Give the tables rows
// first and their owners after them: a commit that fails half-way then
// leaves rows without their document at worst, never a document without
// its rows.
#pragma once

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

private:
    std::vector<Table*> tables_;  // those that began
    Status started_;
};

}  // namespace ambrel::dataset
