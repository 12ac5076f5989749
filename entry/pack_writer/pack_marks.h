// How a working-set document is marked as written in a pack: the status
// "D", the number of its (first) pack in plain digits and the year it was
// written. The writer sets the marks, documents written again lose them,
// and the archive mover takes the documents marked with a pack's number.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "dataset/status.h"
#include "dataset/table.h"

namespace ambrel::pack_writer {

inline constexpr std::string_view kPackedStatus = "D";

struct PackMark {
    dataset::Value status, pack, year;
};

// Marked as packed in the pack of this number, written in this year.
PackMark packedIn(int number, std::string_view year);
// The marks the current document of the table holds.
PackMark marksOf(const dataset::Table& documents);
// The current document's marks once it has left its pack: no number and no
// year; "D" goes, another status stays.
PackMark leftPack(const dataset::Table& documents);

// Gives each document (by IPU) the marks `change` returns for it, with its
// record current, posting them one by one in the caller's transaction. The
// view comes back to the record it showed, which keeps that record current
// whether the transaction is committed or rolled back.
dataset::Status setPackMarks(dataset::Table& documents, const std::vector<std::int64_t>& keys,
                             const std::function<PackMark(const dataset::Table&)>& change);

}  // namespace ambrel::pack_writer
