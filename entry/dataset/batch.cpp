#include "batch.h"

namespace ambrel::dataset {

Batch::Batch(std::vector<Table*> tables) {
    for (Table* table : tables) {
        started_ = table->beginBatch();
        if (!started_.ok()) break;
        begun_.push_back({table, table->highestKey()});
    }
}

Batch::~Batch() { (void)rollback(); }

Status Batch::commit() {
    Status result = started_;
    while (result.ok() && !begun_.empty()) {
        result = begun_.front().table->commitBatch();
        // A commit that failed after the file took it (its journal could not
        // be closed) is on disk all the same: the table, read again, shows
        // it, and it is taken out with the others.
        committed_.push_back(begun_.front());
        begun_.erase(begun_.begin());
    }
    if (Status s = rollback(); result.ok()) result = std::move(s);
    if (!result.ok()) takeOutCommitted();
    committed_.clear();
    return result;
}

// The last committed first, and no further once a deletion fails: a pack
// whose documents stay keeps them.
void Batch::takeOutCommitted() {
    for (auto it = committed_.rbegin(); it != committed_.rend(); ++it) {
        // A table that could not be read again after its commit failed tells
        // nothing of what the commit left.
        if (it == committed_.rbegin() && !it->table->isOpen()) continue;
        const std::int64_t before = it->highestKey;
        Status s = it->table->removeWhere([before](const RowRef& row) { return row.key() > before; });
        if (!s.ok()) {
            left_ = {it->table, std::move(s)};
            return;
        }
    }
}

Status Batch::rollback() {
    Status result;
    for (const Begun& begun : begun_)
        if (Status s = begun.table->rollbackBatch(); result.ok()) result = std::move(s);
    begun_.clear();
    return result;
}

}  // namespace ambrel::dataset
