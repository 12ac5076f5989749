// What shows a table (a grid, a card control): told of its changes, asked
// to hand over typed text before a record is posted or left, and held back
// while bulk work is done.
#pragma once

#include <vector>

#include "status.h"

namespace ambrel::dataset {

class Table;

class TableObserver {
public:
    enum class Change {
        Reset,    // rows, their order or the state changed: show all again
        Moved,    // another record became current
        Field,    // a field of the current record changed (column given)
    };
    virtual ~TableObserver() = default;
    virtual void tableChanged(Table& table, Change change, int column) = 0;
    virtual Status flushInput(Table&) { return Status::done(); }
};

class Observers {
public:
    void attach(TableObserver* observer) { list_.push_back(observer); }
    void detach(TableObserver* observer);
    void clear() { list_.clear(); }

    // Freezing nests; the last thaw says that the observers are told again.
    void freeze() { ++frozen_; }
    bool thaw() { return frozen_ > 0 && --frozen_ == 0; }
    bool frozen() const { return frozen_ > 0; }

    // Nothing while frozen. An observer may attach or detach others on the way.
    void notify(Table& table, TableObserver::Change change, int column);
    // The first refusal stops the others.
    Status flushInput(Table& table);

private:
    std::vector<TableObserver*> list_;
    int frozen_ = 0;
};

}  // namespace ambrel::dataset
