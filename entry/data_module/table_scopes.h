// States of tables that the program's own changes set for the life of a
// scope and give back however the scope ends.
#pragma once

#include <utility>
#include <vector>

#include "dataset/table.h"

namespace ambrel::data_module {

// The tables are writable: the program's own changes to the archive while
// the user sees it read-only.
class [[nodiscard]] WritableScope {
public:
    explicit WritableScope(const std::vector<dataset::Table*>& tables) {
        for (dataset::Table* t : tables) {
            saved_.emplace_back(t, t->readOnly());
            t->setReadOnly(false);
        }
    }
    ~WritableScope() {
        for (const auto& [t, readOnly] : saved_) t->setReadOnly(readOnly);
    }
    WritableScope(const WritableScope&) = delete;
    WritableScope& operator=(const WritableScope&) = delete;

private:
    std::vector<std::pair<dataset::Table*, bool>> saved_;
};

// The tables' filters are off: their views show every row the master links
// allow, so that a row the program posts is shown and becomes current, and
// a row it looks for is found whatever the user filtered.
class [[nodiscard]] FiltersOff {
public:
    explicit FiltersOff(const std::vector<dataset::Table*>& tables) {
        for (dataset::Table* t : tables) {
            saved_.emplace_back(t, t->filtered());
            if (status_.ok()) status_ = t->setFiltered(false);
        }
    }
    ~FiltersOff() {
        for (const auto& [t, on] : saved_) (void)t->setFiltered(on);
    }
    FiltersOff(const FiltersOff&) = delete;
    FiltersOff& operator=(const FiltersOff&) = delete;
    // Switching a filter off posts its table's pending change, which may fail.
    const dataset::Status& status() const { return status_; }

private:
    std::vector<std::pair<dataset::Table*, bool>> saved_;
    dataset::Status status_;
};

}  // namespace ambrel::data_module
