#include "import_session.h"

#include "tables/columns.h"

namespace ambrel::imports {

namespace col = tables::col;

using tables::TableId;

namespace {

// The register keeps its filter: it hides only rows without a number.
bool unfiltered(TableId id) { return id != TableId::ZMAN; }

}  // namespace

ImportSession::ImportSession(data_module::DataModule& module)
    : module_(module), internal_(module.internalOperationScope()), archiveShown_(module.tables().archiveShown()) {
    for (TableId id : tables::allTables()) {
        dataset::Table& t = module_.table(id);
        t.disableControls();
        filtered_[std::size_t(id)] = t.filtered();
        readOnly_[std::size_t(id)] = t.readOnly();
    }
    unfilter();
}

void ImportSession::unfilter() {
    for (TableId id : tables::allTables())
        if (unfiltered(id)) (void)module_.table(id).setFiltered(false);
}

void ImportSession::showArchive(bool archive) {
    tables::TableSet& tables = module_.tables();
    (void)(archive ? tables.showArchive() : tables.showWorkingSet());
    unfilter();
}

ImportSession::~ImportSession() {
    tables::TableSet& tables = module_.tables();
    if (tables.archiveShown() != archiveShown_) (void)(archiveShown_ ? tables.showArchive() : tables.showWorkingSet());
    for (TableId id : tables::allTables()) {
        dataset::Table& t = module_.table(id);
        t.setReadOnly(readOnly_[std::size_t(id)]);
        if (unfiltered(id)) (void)t.setFiltered(filtered_[std::size_t(id)]);
    }
    (void)module_.filterMonthsByPeriod(module_.view(tables::View::PU3).text(col::PERIOD));
    for (TableId id : tables::allTables()) module_.table(id).enableControls();
}

}  // namespace ambrel::imports
