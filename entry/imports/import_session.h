// What every import holds while it runs, and gives back when it ends however
// it ends: the program's own operation (no questions, stamps, defaults or
// guards), the tables' windows frozen, no filter hiding a row the import
// looks for; afterwards the views, the archive's read-only state and the
// filters as they were, with the month rows of the current ПУ-3 shown for
// its period.
#pragma once

#include <array>

#include "data_module/data_module.h"

namespace ambrel::imports {

class ImportSession {
public:
    explicit ImportSession(data_module::DataModule& module);
    ~ImportSession();
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

    // Binds the views to the working set or the archive for the rows that
    // follow their headers; the filters stay off.
    void showArchive(bool archive);

private:
    void unfilter();

    data_module::DataModule& module_;
    data_module::FlagScope internal_;
    bool archiveShown_;
    std::array<bool, tables::kTableCount> filtered_{};
    std::array<bool, tables::kTableCount> readOnly_{};
};

}  // namespace ambrel::imports
