#include "observers.h"

#include <algorithm>

namespace ambrel::dataset {

void Observers::detach(TableObserver* observer) { std::erase(list_, observer); }

void Observers::notify(Table& table, TableObserver::Change change, int column) {
    if (frozen()) return;
    for (TableObserver* o : std::vector<TableObserver*>(list_)) o->tableChanged(table, change, column);
}

Status Observers::flushInput(Table& table) {
    if (frozen()) return Status::done();
    for (TableObserver* o : std::vector<TableObserver*>(list_))
        if (Status s = o->flushInput(table); !s.ok()) return s;
    return Status::done();
}

}  // namespace ambrel::dataset
