// Super-journals left beside the table files. A commit over several files
// first writes a super-journal that lists their journals, then names it in
// each journal; SQLite deletes it once the commit is through, or later when
// it rolls back the last journal that names it. One left by a commit stopped
// before any journal named it is never deleted by SQLite.
#pragma once

#include <filesystem>
#include <vector>

namespace ambrel::dataset {

// Removes each super-journal of the held files (those this process has open
// for writing) that no journal needs any more: every journal it lists is
// missing, or belongs to a held file and names no super-journal or another
// one. A journal that cannot be read, or that belongs to a file held
// elsewhere and names it, keeps it. Call with the files' hot journals rolled
// back, which opening them does.
void removeStaleSuperJournals(const std::vector<std::filesystem::path>& heldFiles);

}  // namespace ambrel::dataset
