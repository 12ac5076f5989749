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
            out.push_back({*form, comparedLine(line->record, line->fields), {}});
        } else if (out.empty()) {
            broken = true;
        } else {
            out.back().rows.push_back(comparedLine(line->record, line->fields));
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

// The documents of a form as a file would hold them, with their packs.
void add(auto& index, Form form, const PackDocument& document, const PackOwner& owner) {
    std::vector<std::string> rows = comparedRows(form == Form::PU2 ? Record::Movement : Record::Accrual, document.rows);
    const std::vector<std::string> services = comparedRows(Record::Seniority, document.services);
    rows.insert(rows.end(), services.begin(), services.end());
    std::string line = comparedLine(documentRecord(form), document.fields);
    if (form == Form::PU2) index.byLine[std::move(line)].emplace_back(std::move(rows), owner);
    else index.whole[wholeText(line, rows)].emplace(owner.archived, owner.key);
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

std::optional<PackOwner> FileOwners::ownerOf(std::string_view fileText, std::string& why) {
    const std::optional<std::vector<FileDocument>> documents = fileDocuments(fileText);
    if (!documents || documents->empty()) {
        why = documents ? "В нём нет ни одного документа." : "Это не файл пачки.";
        return std::nullopt;
    }
    std::optional<PackOwner> common;
    for (const FileDocument& document : *documents) {
        const Owners owners = ownersOf(index(document.form), document.form, document.line, document.rows);
        const PackOwner owner = owners.size() == 1 ? PackOwner{owners.begin()->first, owners.begin()->second} : PackOwner{};
        if (owners.empty() || owner == PackOwner::working(0)) {
            why = owners.empty() ? "В нём записаны документы, которых в таком виде нет ни в оперативных данных, ни в архиве."
                                 : "В нём записаны документы оперативных данных, которые не записаны ни в одну пачку.";
            return std::nullopt;
        }
        if (owners.size() > 1 || (common && *common != owner)) {
            why = "В нём записаны документы разных пачек.";
            return std::nullopt;
        }
        common = owner;
    }
    return common;
}

}  // namespace ambrel::pack_writer
