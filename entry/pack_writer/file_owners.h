// Whose documents a pack file holds, told by the documents themselves, for
// a file the record of pack files cannot vouch for: one the record never
// knew (written by an earlier version, while the record was lost, or put
// there by someone else), or one changed since it was written. A document
// of the file is a table document laid out the same way: the same line,
// counts, sums and the payer's number aside (they are not the document's
// own), with the same rows; a ПУ-2 that goes on in a further pack holds a
// run of its rows in each. Nothing else makes a document a pack's: one
// edited since, or another's that names the same person, is no document
// of the tables as they stand.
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

// The documents of files read one after another, as they stand in them.
class StandingDocuments {
public:
    void add(std::string_view fileText);
    // Whether every document of a file stands whole in the files added:
    // the same line with the same rows; a ПУ-2's rows, among the rows that
    // its document has there. False for a text that is no pack file or
    // holds no document.
    bool holdAll(std::string_view fileText) const;

private:
    std::set<std::string> whole_;
    std::unordered_map<std::string, std::set<std::string>> pu2Rows_;
};

class FileOwners {
public:
    // The tables are read when a file first asks for a form's documents.
    explicit FileOwners(const tables::TableSet& tables) : tables_(tables) {}

    // The pack every document of the file is a document of, exactly as the
    // tables hold it, and of no other pack; none, with why in the user's
    // words, for a text that is no pack file, holds no document, or holds
    // one that is no pack's, or is more than one pack's.
    std::optional<PackOwner> ownerOf(std::string_view fileText, std::string& why);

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
    static Owners ownersOf(const Index& known, Form form, const std::string& line, const std::vector<std::string>& rows);

    const tables::TableSet& tables_;
    std::array<std::optional<Index>, kForms.size()> indexes_;
};

}  // namespace ambrel::pack_writer
