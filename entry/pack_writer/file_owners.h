// Whose documents a pack file holds, told by the documents themselves, for
// a file the record of pack files cannot account for: one written by an
// earlier version of the program, one written while the record was lost,
// or one a forming stopped by a kill left before it marked its documents.
// A document of the file is the table document laid out the same way: the
// same line, counts, sums and the payer's number aside (they are not the
// document's own), with the same rows; a ПУ-2 that goes on in a further
// pack holds a run of its rows in each. A file belongs to a pack when
// every one of its documents is a document of that pack and of no other.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pack_documents.h"
#include "pack_files.h"

namespace ambrel::pack_writer {

struct FileVerdict {
    enum class Kind {
        Pack,      // the documents of one pack: `owner`
        Unmarked,  // working-set documents that no pack holds: a stopped forming's
        Unknown,   // documents of no pack, or of more than one, or no pack file at all
    };
    Kind kind = Kind::Unknown;
    PackOwner owner;
};

class FileOwners {
public:
    // The tables are read when a file first asks for a form's documents.
    explicit FileOwners(const tables::TableSet& tables) : tables_(tables) {}

    FileVerdict ownerOf(std::string_view fileText);

private:
    using Owners = std::set<std::pair<bool, std::int64_t>>;  // PackOwner's archived and key
    // The table documents of a form as a file would hold them, with the
    // packs they are in: whole (line and rows) for ПУ-1 and ПУ-3; by line
    // for a ПУ-2, whose rows a file may hold a run of.
    struct Index {
        std::unordered_map<std::string, Owners> whole;
        std::unordered_map<std::string, std::vector<std::pair<std::vector<std::string>, PackOwner>>> byLine;
    };

    const Index& index(Form form);
    Owners ownersOf(Form form, const std::string& line, const std::vector<std::string>& rows);

    const tables::TableSet& tables_;
    std::array<std::optional<Index>, kForms.size()> indexes_;
};

}  // namespace ambrel::pack_writer
