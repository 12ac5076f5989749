#include "batch.h"

namespace ambrel::dataset {

Batch::Batch(std::vector<Table*> tables) {
    for (Table* table : tables) {
        started_ = table->beginBatch();
        if (!started_.ok()) break;
        tables_.push_back(table);
    }
}

Batch::~Batch() { (void)rollback(); }

Status Batch::commit() {
    Status result = started_;
    while (result.ok() && !tables_.empty()) {
        result = tables_.front()->commitBatch();
        tables_.erase(tables_.begin());
    }
    if (Status s = rollback(); result.ok()) result = std::move(s);
    return result;
}

Status Batch::rollback() {
    Status result;
    for (Table* table : tables_)
        if (Status s = table->rollbackBatch(); result.ok()) result = std::move(s);
    tables_.clear();
    return result;
}

}  // namespace ambrel::dataset
