// The first run's load of the earlier version's data, whole or not at all.
// Before the load writes anything, the table files that hold rows already
// are copied into the folder DBFLOAD and a mark put there says that a load
// is under way; the mark goes when the load has ended. A start that finds
// the mark (the program was stopped during the load) puts the fifteen table
// files back as they stood before it: the copies, and no file where a table
// was empty, so a fresh folder is fresh again and the first run's offer
// comes again.
#pragma once

#include <filesystem>

#include "dataset/status.h"

namespace ambrel::tables {

class TableSet;

inline constexpr char kFirstLoadFolder[] = "DBFLOAD";

// What a start finds of a first load: none cut short, or one whose undoing
// leaves a fresh folder, or the rows the tables held before it.
enum class CutFirstLoad { None, Fresh, WithEarlierRows };
CutFirstLoad findCutFirstLoad(const std::filesystem::path& dataFolder);

// Puts the table files back as they stood before a load cut short, then
// clears the folder DBFLOAD; nothing to do without the mark. The mark goes
// last, so a start stopped half-way does it all again.
dataset::Status undoCutFirstLoad(const std::filesystem::path& dataFolder);

// The load under way for the life of the object, on the open tables of the
// normal mode. end() reports whether the mark could be taken away; the
// destructor takes it away when end() was not called.
class [[nodiscard]] FirstLoad {
public:
    explicit FirstLoad(TableSet& tables);
    ~FirstLoad();
    FirstLoad(const FirstLoad&) = delete;
    FirstLoad& operator=(const FirstLoad&) = delete;

    // Whether the copies and the mark are on disk: the load may begin.
    const dataset::Status& started() const { return started_; }
    dataset::Status end();

private:
    std::filesystem::path folder_;
    dataset::Status started_;
    bool marked_ = false;
};

}  // namespace ambrel::tables
