#include "batch.h"

#include "table_file.h"

namespace ambrel::dataset {

Batch::Batch(std::vector<Table*> tables, bool onDisk) : tables_(std::move(tables)) {
    std::vector<TableFile*> files;
    for (Table* table : tables_) {
        if (!table->isOpen()) {
            started_ = Status::failed("Таблица закрыта.");
            return;
        }
        if (table->file_) files.push_back(table->file_.get());
    }
    if (!files.empty()) {
        lead_ = files.front();
        started_ = lead_->beginBatch(std::vector<TableFile*>(files.begin() + 1, files.end()), onDisk);
        if (!started_.ok()) return;
    }
    open_ = true;
}

Batch::~Batch() { (void)rollback(); }

Status Batch::commit() {
    if (!started_.ok()) return started_;
    if (!open_) return Status::done();
    open_ = false;
    if (!lead_) return Status::done();
    Status result = lead_->commitBatch();
    saved_ = !result.ok() && lead_->savedDespiteFailure();
    unknown_ = !result.ok() && lead_->outcomeUnknown();
    if (!result.ok() && !saved_) readAgain();
    return result;
}

Status Batch::rollback() {
    if (!open_) return Status::done();
    open_ = false;
    if (!lead_) return Status::done();
    lead_->rollbackBatch();
    readAgain();
    return Status::done();
}

// A table without a file keeps its rows; one whose file cannot be read
// again is closed rather than show rows that are not on disk.
void Batch::readAgain() {
    for (Table* table : tables_)
        if (table->file_) (void)table->reloadRows();
}

}  // namespace ambrel::dataset
