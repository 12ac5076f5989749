// How the documents of a form are split into packs, and the lines of each
// pack after its pack header: a pack counts its sheets (the pack itself
// one) and closes at 200. ПУ-1: documents of all types together, each one
// sheet, so 199 a pack. ПУ-2: one document a pack, its rows counting
// sheets, a document too long for one pack continuing in the next. ПУ-3:
// documents of one type, 199 a pack.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pack_documents.h"

namespace ambrel::pack_writer {

inline constexpr int kSheetsPerPack = 200;

struct PlannedPack {
    Form form = Form::PU1;
    std::vector<std::string> lines;     // the document type line, then the documents' lines
    int documentCount = 0;              // document lines, the continuation of a ПУ-2 included
    std::array<int, 4> typeCounts{};    // documents of each of the form's types
    int lastRowCount = 0;               // rows of the pack's last document
    std::array<std::int64_t, 3> sums{}; // ПУ-3: the pack's payments, benefits, contributions
    std::vector<const PackDocument*> begun;  // documents whose first line is in this pack
    std::vector<std::int64_t> movements;     // ДВИЖ rows written in this pack
};

// The packs of a form's documents, given in writing order; a pack that
// would hold no document is none of them.
std::vector<PlannedPack> planPacks(Form form, const std::vector<PackDocument>& documents);

}  // namespace ambrel::pack_writer
