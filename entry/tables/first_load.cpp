#include "first_load.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "file_output/system_errors.h"
#include "file_output/whole_file.h"
#include "dataset/file_errors.h"
#include "table_set.h"

namespace ambrel::tables {
namespace fs = std::filesystem;
using dataset::Status;

namespace {

constexpr char kMark[] = "unfinished";
// A sync the system refused; it does not say why.
constexpr char kNotOnDisk[] = "Ошибка записи на диск.";

// The table files of the normal mode whose absence makes a first run.
std::vector<TableId> firstRunTables() {
    std::vector<TableId> ids;
    for (TableId id : allTables())
        if (heldByFirstRun(id)) ids.push_back(id);
    return ids;
}

fs::path loadFolder(const fs::path& dataFolder) { return dataFolder / kFirstLoadFolder; }
fs::path markOf(const fs::path& dataFolder) { return loadFolder(dataFolder) / kMark; }

bool present(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// The reason is the system's, as a sentence of its own.
Status failedOn(const char* what, const fs::path& path, const std::string& reason) {
    return Status::failed(std::string(what) + " " + dataset::inQuotes(path) + ". " + reason);
}

// The table file and everything the database engine keeps beside it under
// its name: its journal or log, and the super-journal of a commit over
// several files that it led.
Status removeTableFiles(const fs::path& file) {
    const std::string name = file.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry != name && !entry.starts_with(name + "-")) continue;
        std::error_code removed;
        if (fs::remove(it->path(), removed); removed)
            return failedOn("Не удаётся удалить файл", it->path(), fileio::reasonText(removed));
    }
    if (ec && ec != std::errc::no_such_file_or_directory)
        return failedOn("Не удаётся прочитать папку", file.parent_path(), fileio::reasonText(ec));
    return Status::done();
}

bool copySynced(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (!ec && !fileio::syncToDisk(to)) ec = std::make_error_code(std::errc::io_error);
    return !ec;
}

// The copies first, then the mark: a mark on disk always has every copy.
Status markFirstLoad(TableSet& tables) {
    const fs::path& folder = tables.dataFolder();
    const fs::path load = loadFolder(folder);
    const auto fail = [](const fs::path& path, const std::string& reason) {
        return failedOn("Загрузка данных не начата: не удаётся записать", path, reason);
    };
    std::error_code ec;
    if (fs::remove_all(load, ec); ec) return fail(load, fileio::reasonText(ec));
    std::vector<fs::path> written = {folder, load};
    for (const fs::path& sub : dataFolders(false)) {
        if (fs::create_directories(load / sub, ec); ec) return fail(load / sub, fileio::reasonText(ec));
        written.push_back(load / sub);
    }
    for (TableId id : firstRunTables()) {
        const fs::path file = folder / relativeFile(id, false), copy = load / relativeFile(id, false);
        const dataset::Table& table = tables.table(id);
        const bool empty = table.isOpen() && tables.fileOf(id) == file && table.count({}, dataset::Scope::AllRows) == 0;
        if (!empty && present(file) && !copySynced(file, copy, ec)) return fail(copy, fileio::reasonText(ec));
    }
    for (const fs::path& f : written)
        if (!fileio::syncToDisk(f)) return fail(f, kNotOnDisk);
    const fs::path mark = markOf(folder);
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return fail(mark, fileio::reasonText(errno));
    ::close(fd);
    if (!fileio::syncToDisk(load)) return fail(load, kNotOnDisk);
    return Status::done();
}

}  // namespace

CutFirstLoad findCutFirstLoad(const fs::path& dataFolder) {
    if (!present(markOf(dataFolder))) return CutFirstLoad::None;
    for (TableId id : firstRunTables())
        if (present(loadFolder(dataFolder) / relativeFile(id, false))) return CutFirstLoad::WithEarlierRows;
    return CutFirstLoad::Fresh;
}

Status undoCutFirstLoad(const fs::path& dataFolder) {
    const fs::path load = loadFolder(dataFolder);
    std::error_code ec;
    if (!present(markOf(dataFolder))) {
        // What an ended load left of its copies is of no more use.
        if (present(load)) fs::remove_all(load, ec);
        return Status::done();
    }
    const char* restoring = "Не удаётся вернуть таблицы в состояние до прерванной загрузки данных: файл";
    for (TableId id : firstRunTables())
        if (Status s = removeTableFiles(dataFolder / relativeFile(id, false)); !s.ok()) return s;
    for (TableId id : firstRunTables()) {
        const fs::path copy = load / relativeFile(id, false), file = dataFolder / relativeFile(id, false);
        if (present(copy) && !copySynced(copy, file, ec)) return failedOn(restoring, file, fileio::reasonText(ec));
    }
    for (const fs::path& sub : dataFolders(false))
        if (present(dataFolder / sub) && !fileio::syncToDisk(dataFolder / sub))
            return failedOn(restoring, dataFolder / sub, kNotOnDisk);
    if (fs::remove(markOf(dataFolder), ec); ec || !fileio::syncToDisk(load))
        return failedOn("Не удаётся удалить отметку прерванной загрузки данных", markOf(dataFolder),
                        ec ? fileio::reasonText(ec) : kNotOnDisk);
    fs::remove_all(load, ec);
    return Status::done();
}

FirstLoad::FirstLoad(TableSet& tables) : folder_(tables.dataFolder()), started_(markFirstLoad(tables)) {
    marked_ = started_.ok();
    std::error_code ec;
    if (!marked_) fs::remove_all(loadFolder(folder_), ec);
}

// A load ended by an exception keeps what it stored, as a file that failed
// does: the program goes on working with it, so it must not be undone.
FirstLoad::~FirstLoad() { (void)end(); }

// Every batch of the load is on disk by now; the mark goes, then the copies.
Status FirstLoad::end() {
    if (!marked_) return Status::done();
    marked_ = false;
    const fs::path mark = markOf(folder_);
    std::error_code ec;
    if (fs::remove(mark, ec); ec || !fileio::syncToDisk(loadFolder(folder_)))
        return failedOn("Не удаётся удалить отметку незавершённой загрузки данных", mark,
                        (ec ? fileio::reasonText(ec) : std::string(kNotOnDisk)) +
                            " Пока она есть, при следующем запуске загруженные данные будут удалены.");
    fs::remove_all(loadFolder(folder_), ec);
    return Status::done();
}

}  // namespace ambrel::tables
