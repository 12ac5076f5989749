#include "file_owners.h"

#include <algorithm>
#include <iterator>

#include "pack_file/pack_format.h"
#include "pack_file/pack_text.h"
#include "tables/columns.h"

namespace ambrel::pack_writer {

namespace col = tables::col;
using packfile::Record;

namespace {

// Whether field n (from 2) of a record is the document's own: not a count,
// a sum or the payer's number.
bool ownField(Record record, std::size_t slot) {
    const std::span<const FieldSource> sources = fieldSources(record);
    return slot >= sources.size() || (sources[slot].from != From::Computed && sources[slot].from != From::RegNom);
}

// A line as the comparison takes it: its tag and fields as written, the
// fields that are not the document's own blank, without a unit's marks.
std::string comparedLine(Record record, const std::vector<std::string>& fields) {
    std::string line = packfile::startLine(packfile::tag(record), false);
    for (std::size_t i = 0; i < fields.size(); ++i) packfile::appendField(line, ownField(record, i) ? fields[i] : "");
    return line;
}

// The fields that name the person and the kind of document: what an edit
// of a document leaves as it was.
bool personField(Record record, std::size_t slot) {
    const std::span<const FieldSource> sources = fieldSources(record);
    if (slot >= sources.size() || sources[slot].from != From::Column) return false;
    const std::string_view column = sources[slot].column;
    switch (record) {
        case Record::Pu1:
            return column == col::CTIPF || column == col::CFZL || column == col::CIZL || column == col::COZL ||
                   column == col::DRZL;
        case Record::Pu2: return column == col::CTIPF || column == col::PERIOD || column == col::GOD;
        case Record::Pu3:
            return column == col::CTIPF || column == col::CNZL || column == col::PERIOD || column == col::GOD;
        case Record::Movement: return column == col::CNZL;
        default: return false;
    }
}

// The fields that name the person, each in its place, however many
// fields the line has.
std::string personLine(Record record, const std::vector<std::string>& fields) {
    std::string line = packfile::startLine(packfile::tag(record), false);
    for (std::size_t i = 0; i < fieldSources(record).size(); ++i)
        packfile::appendField(line, i < fields.size() && personField(record, i) ? fields[i] : "");
    return line;
}

// The person of a ПУ-2's row: empty for one with no insurance number.
std::string rowPerson(const std::vector<std::string>& fields) {
    static const std::string nobody = personLine(Record::Movement, {});
    std::string person = personLine(Record::Movement, fields);
    return person == nobody ? std::string() : person;
}

std::vector<std::string> comparedRows(Record record, const std::vector<PackRow>& rows) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const PackRow& row : rows) out.push_back(comparedLine(record, row.fields));
    return out;
}

// A document line or row of a file: its record and its fields from 2 on as
// written; nothing for a line that is no record.
struct FileLine {
    Record record;
    std::vector<std::string> fields;
};

std::optional<FileLine> readLine(std::string_view line) {
    line = packfile::stripUnitMarks(line);
    if (line.empty() || line.back() != packfile::kSeparator) return std::nullopt;
    line.remove_suffix(1);
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = line.find(packfile::kSeparator, at);
        parts.emplace_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    const std::optional<Record> record = packfile::recordOfTag(parts.front());
    if (!record) return std::nullopt;
    parts.erase(parts.begin());
    // A blank stands for an empty value, as the writer writes one.
    for (std::string& part : parts)
        if (packfile::isBlank(part)) part.clear();
    return FileLine{*record, std::move(parts)};
}

// A document of a file: its first line and its rows, compared as above.
struct FileDocument {
    Form form;
    std::string line;
    std::vector<std::string> rows;
    std::string person;                // the line's fields that name the person
    std::vector<std::string> people;   // a ПУ-2's rows': each row's person, empty for one with no number
};

std::optional<Form> formOf(Record record) {
    for (const Form form : kForms)
        if (documentRecord(form) == record) return form;
    return std::nullopt;
}

// The documents of a pack file; nothing when a line is no record of a pack
// file, or a row stands before any document.
std::optional<std::vector<FileDocument>> fileDocuments(std::string_view text) {
    std::vector<FileDocument> out;
    bool broken = false;
    packfile::forEachLine(text, [&](std::string_view text) {
        const std::optional<FileLine> line = readLine(text);
        if (!line) return void(broken = true);
        if (!packfile::isDocumentRecord(line->record)) return;
        if (const std::optional<Form> form = formOf(line->record)) {
            out.push_back({*form, comparedLine(line->record, line->fields), {}, personLine(line->record, line->fields), {}});
        } else if (out.empty()) {
            broken = true;
        } else {
            out.back().rows.push_back(comparedLine(line->record, line->fields));
            if (line->record == Record::Movement) out.back().people.push_back(rowPerson(line->fields));
        }
    });
    if (broken) return std::nullopt;
    return out;
}

// A document's line and rows as one text.
std::string wholeText(const std::string& line, const std::vector<std::string>& rows) {
    std::string text = line;
    for (const std::string& row : rows) {
        text += '\n';
        text += row;
    }
    return text;
}

}  // namespace

void StandingDocuments::add(std::string_view fileText) {
    if (const auto documents = fileDocuments(fileText))
        for (const FileDocument& d : *documents) {
            if (d.form == Form::PU2) pu2Rows_[d.line].insert(d.rows.begin(), d.rows.end());
            else whole_.insert(wholeText(d.line, d.rows));
        }
}

bool StandingDocuments::holdAll(std::string_view fileText) const {
    const std::optional<std::vector<FileDocument>> documents = fileDocuments(fileText);
    if (!documents || documents->empty()) return false;
    return std::all_of(documents->begin(), documents->end(), [&](const FileDocument& d) {
        if (d.form != Form::PU2) return whole_.contains(wholeText(d.line, d.rows));
        const auto it = pu2Rows_.find(d.line);
        return it != pu2Rows_.end() &&
               std::all_of(d.rows.begin(), d.rows.end(), [&](const std::string& row) { return it->second.contains(row); });
    });
}

void FileOwners::add(Index& index, Form form, const PackDocument& document, const PackOwner& owner) {
    const Record record = documentRecord(form);
    std::vector<std::string> rows = comparedRows(form == Form::PU2 ? Record::Movement : Record::Accrual, document.rows);
    const std::vector<std::string> services = comparedRows(Record::Seniority, document.services);
    rows.insert(rows.end(), services.begin(), services.end());
    std::string line = comparedLine(record, document.fields);
    std::string person = personLine(record, document.fields);
    if (form == Form::PU2) {
        std::set<std::string> people;
        for (const PackRow& row : document.rows) people.insert(rowPerson(row.fields));
        index.byPeriod[std::move(person)].push_back({line, {rows.begin(), rows.end()}, std::move(people), owner});
        index.byLine[std::move(line)].emplace_back(std::move(rows), owner);
    } else {
        index.byPerson[std::move(person)].emplace(owner.archived, owner.key);
        index.whole[wholeText(line, rows)].emplace(owner.archived, owner.key);
    }
}

const FileOwners::Index& FileOwners::index(Form form) {
    std::optional<Index>& index = indexes_[std::size_t(formDigit(form) - 1)];
    if (index) return *index;
    index.emplace();
    for (const bool archive : {false, true})
        for (const PackDocument& document : readAllDocuments(tables_, form, archive, Payer{}))
            add(*index, form, document,
                archive ? PackOwner::archive(document.archivedPack) : PackOwner::working(document.formerPack));
    return *index;
}

void FileOwners::know(Form form, const std::vector<PackDocument>& documents) {
    knownDocuments_[std::size_t(formDigit(form) - 1)] = &documents;
}

// Made when a file first asks: most formings remove no file.
const FileOwners::Index* FileOwners::known(Form form) {
    const std::size_t at = std::size_t(formDigit(form) - 1);
    if (!knownDocuments_[at]) return nullptr;
    std::optional<Index>& known = known_[at];
    if (known) return &*known;
    known.emplace();
    for (const PackDocument& document : *knownDocuments_[at])
        add(*known, form, document, PackOwner::working(document.formerPack));
    return &*known;
}

// The packs whose document a file's document is: for a ПУ-2, one of whose
// rows the file's are a run.
FileOwners::Owners FileOwners::ownersOf(const Index& known, Form form, const std::string& line,
                                        const std::vector<std::string>& rows) {
    if (form != Form::PU2) {
        const auto it = known.whole.find(wholeText(line, rows));
        return it == known.whole.end() ? Owners{} : it->second;
    }
    Owners owners;
    const auto it = known.byLine.find(line);
    if (it == known.byLine.end()) return owners;
    for (const auto& [tableRows, owner] : it->second)
        if (rows.empty() ? tableRows.empty()
                         : std::search(tableRows.begin(), tableRows.end(), rows.begin(), rows.end()) != tableRows.end())
            owners.emplace(owner.archived, owner.key);
    return owners;
}

// The packs with a document of the same kind that names the same person:
// for a ПУ-2, one with the same line, or of the same period with one of
// the file's rows, or a row of one of its people.
FileOwners::Owners FileOwners::sameOwners(const Index& known, Form form, const std::string& line,
                                          const std::string& person, const std::vector<std::string>& rows,
                                          const std::vector<std::string>& people) {
    if (form != Form::PU2) {
        const auto it = known.byPerson.find(person);
        return it == known.byPerson.end() ? Owners{} : it->second;
    }
    Owners owners;
    const auto it = known.byPeriod.find(person);
    if (it == known.byPeriod.end()) return owners;
    for (const Pu2People& document : it->second) {
        bool same = document.line == line;
        for (std::size_t i = 0; !same && i < rows.size(); ++i)
            same = document.rows.contains(rows[i]) || (!people[i].empty() && document.people.contains(people[i]));
        if (same) owners.emplace(document.owner.archived, document.owner.key);
    }
    return owners;
}

FileOwners::Share FileOwners::shareOf(std::string_view fileText, const std::function<bool(const PackOwner&)>& mine) {
    Share share;
    const std::optional<std::vector<FileDocument>> documents = fileDocuments(fileText);
    if (!documents) return share;
    share.packFile = true;
    const auto anyMine = [&](const Owners& owners) {
        return std::any_of(owners.begin(), owners.end(), [&](const auto& o) { return mine(PackOwner{o.first, o.second}); });
    };
    for (const FileDocument& d : *documents) {
        if (const Index* known = this->known(d.form);
            known && (anyMine(ownersOf(*known, d.form, d.line, d.rows)) ||
                      anyMine(sameOwners(*known, d.form, d.line, d.person, d.rows, d.people)))) {
            ++share.mine;
            continue;
        }
        const Index& all = index(d.form);
        Owners owners = ownersOf(all, d.form, d.line, d.rows);
        owners.merge(sameOwners(all, d.form, d.line, d.person, d.rows, d.people));
        if (owners.empty()) ++share.nobody;
        else if (anyMine(owners)) ++share.mine;
        else ++share.others;
    }
    return share;
}

FileVerdict FileOwners::ownerOf(std::string_view fileText) {
    const std::optional<std::vector<FileDocument>> documents = fileDocuments(fileText);
    if (!documents || documents->empty()) return {};
    std::optional<Owners> common;
    for (const FileDocument& document : *documents) {
        // An edited document is its pack's all the same.
        const Index& known = index(document.form);
        Owners owners = ownersOf(known, document.form, document.line, document.rows);
        if (owners.empty())
            owners = sameOwners(known, document.form, document.line, document.person, document.rows, document.people);
        if (common) {
            Owners both;
            std::set_intersection(common->begin(), common->end(), owners.begin(), owners.end(),
                                  std::inserter(both, both.end()));
            common = std::move(both);
        } else {
            common = std::move(owners);
        }
        if (common->empty()) return {};
    }
    if (common->size() != 1) return {};
    const auto [archived, key] = *common->begin();
    const PackOwner owner{archived, key};
    if (owner == PackOwner::working(0)) return {FileVerdict::Kind::Unmarked, owner};
    return {FileVerdict::Kind::Pack, owner};
}

}  // namespace ambrel::pack_writer
