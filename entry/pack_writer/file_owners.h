// Whose documents a pack file holds, told by the documents themselves, for
// a file the record of pack files cannot account for: one written by an
// earlier version of the program, one written while the record was lost,
// or one a forming stopped by a kill left before it marked its documents.
// A document of the file is the table document laid out the same way: the
// same line, counts, sums and the payer's number aside (they are not the
// document's own), with the same rows; a ПУ-2 that goes on in a further
// pack holds a run of its rows in each. One that is no table document as
// it stands is the one of the same kind that names the same person: it
// was edited since. A file belongs to a pack when every one of its
// documents is a document of that pack and of no other.
#pragma once

#include <array>
#include <functional>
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

    FileVerdict ownerOf(std::string_view fileText);

    // Whose the documents of a file are, each as the tables hold it or as
    // it was before an edit: a document of the same kind that names the
    // same person is the same document (a ПУ-2: the same line, or the same
    // period with a row of the same person).
    struct Share {
        bool packFile = false;  // the text is a pack file's
        int mine = 0;           // documents of a pack that `mine` takes
        int others = 0;         // documents of other packs only
        int nobody = 0;         // documents the tables do not hold (deleted since, or never theirs)
        // Whether the file may go or be written over as the pack's: no
        // other pack's document in it, and one of the pack's, or none
        // where the record says the file was written for the pack.
        bool pack(bool recordedForIt) const { return packFile && others == 0 && (mine > 0 || recordedForIt); }
    };
    Share shareOf(std::string_view fileText, const std::function<bool(const PackOwner&)>& mine);

    // Working-set documents already read, as the writer lays them out:
    // shareOf looks among them first, and reads the tables only for a
    // document that is none of them. They are to outlive this.
    void know(Form form, const std::vector<PackDocument>& documents);

private:
    using Owners = std::set<std::pair<bool, std::int64_t>>;  // PackOwner's archived and key
    // The table documents of a form as a file would hold them, with the
    // packs they are in: whole (line and rows) for ПУ-1 and ПУ-3; by line
    // for a ПУ-2, whose rows a file may hold a run of.
    // By person: the fields that name the person and the kind of
    // document; for a ПУ-2, the period, with the rows and the people.
    struct Pu2People {
        std::string line;
        std::set<std::string> rows, people;
        PackOwner owner;
    };
    struct Index {
        std::unordered_map<std::string, Owners> whole;
        std::unordered_map<std::string, std::vector<std::pair<std::vector<std::string>, PackOwner>>> byLine;
        std::unordered_map<std::string, Owners> byPerson;
        std::unordered_map<std::string, std::vector<Pu2People>> byPeriod;
    };

    static void add(Index& index, Form form, const PackDocument& document, const PackOwner& owner);
    const Index& index(Form form);
    const Index* known(Form form);
    static Owners ownersOf(const Index& known, Form form, const std::string& line, const std::vector<std::string>& rows);
    static Owners sameOwners(const Index& known, Form form, const std::string& line, const std::string& person,
                             const std::vector<std::string>& rows, const std::vector<std::string>& people);

    const tables::TableSet& tables_;
    std::array<std::optional<Index>, kForms.size()> indexes_, known_;
    std::array<const std::vector<PackDocument>*, kForms.size()> knownDocuments_{};
};

}  // namespace ambrel::pack_writer
