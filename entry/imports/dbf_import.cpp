/*
 * Imports the payer's DBF files into the working-set and archive tables. importDbfFolder walks
 * kSources in their order, keeps the kinds the run includes, finds each file regardless of letter
 * case, reads it and hands it to importDbfTable. importDbfTable opens one batch over the kind's
 * target tables and runs a TableImport over the file. For archive files, TableImport first creates
 * the packs, then makes each record's pack current before storing the record. Rows are attached by
 * making their document current with locateRow, so a file's documents must be loaded before its
 * rows. A failing file is reported by its path and the loop goes on; a first run is wrapped in one
 * FirstLoad.
 */
#include "dbf_import.h"

#include <strings.h>

#include <optional>

#include "codec/cp1251.h"
#include "dataset/batch.h"
#include "dataset/plain_text.h"
#include "import_session.h"
#include "pack_writer/pack_files.h"
#include "source_table.h"
#include "table_writes.h"
#include "tables/columns.h"
#include "tables/first_load.h"

namespace ambrel::imports {

namespace fs = std::filesystem;
namespace col = tables::col;
using namespace dataset;
using data_module::DataModule;
using tables::TableId;
using namespace codec::literals;

namespace {

// The source files in the order they are loaded, with the number the import
// knows each kind of file by.
struct SourceFile {
    // The number by which importRecord, targetsOf and packForm choose what to do with a file's
    // records.
    int kind;
    const char* folder;
    const char* name;
};
// The order matters: the payer and staff come first, then each document file before the files
// whose rows belong to it, and the working set before the archive.
constexpr SourceFile kSources[] = {
    {1, "OPER", "obshsved.dbf"},   {2, "OPER", "zlico.dbf"},     {3, "OPER", "anketa.dbf"},
    {4, "OPER", "priemuv.dbf"},    {5, "OPER", "indsved.dbf"},   {6, "OPER", "staj.dbf"},
    {7, "OPER", "vznosy.dbf"},     {8, "ARXIV", "aranketa.dbf"}, {9, "ARXIV", "apriemuv.dbf"},
    {10, "ARXIV", "aindsved.dbf"}, {11, "ARXIV", "arstaj.dbf"},  {12, "ARXIV", "arvznosy.dbf"},
};
// Kinds 3 to 7 are the working-set documents and rows a menu run reloads; kinds 8 and above are
// archive files.
constexpr int kFirstDocumentKind = 3, kFirstArchiveKind = 8, kLastMenuKind = 7;

// A first run loads all twelve files; any other run loads only kinds 3 to 7, so the payer, staff
// and archive files are skipped.
bool inRun(int kind, DbfRun run) { return run == DbfRun::FirstRun || (kind >= kFirstDocumentKind && kind <= kLastMenuKind); }

// The tables a kind of file writes, in the order of their commits: the
// packs, then the documents, then the rows that belong to them.
std::vector<TableId> targetsOf(int kind) {
    // Kind 5 includes the month rows because posting a ПУ-3 creates them; the default case serves
    // kind 12.
    switch (kind) {
        case 1: return {TableId::OSV};
        case 2: return {TableId::ZMAN};
        case 3: return {TableId::OPU1};
        case 4: return {TableId::OPU2, TableId::ODvig};
        case 5: return {TableId::OPU3, TableId::OVznosy};
        case 6: return {TableId::OStaj};
        case 7: return {TableId::OVznosy};
        case 8: return {TableId::APach, TableId::APU1};
        case 9: return {TableId::APach, TableId::APU2, TableId::ADvig};
        case 10: return {TableId::APach, TableId::APU3, TableId::AVznosy};
        case 11: return {TableId::AStaj};
        default: return {TableId::AVznosy};
    }
}

// Blank text becomes null, so a field holding only blanks counts as empty; values that are not
// text pass through unchanged.
Value trimmedText(const Value& v) {
    if (v.kind() != Value::Kind::Text) return v;
    const std::string_view s = trimBlanks(v.asText());
    return s.empty() ? Value() : Value::text(s);
}

// A whole number read from a number or from its digits; nothing otherwise.
std::optional<std::int64_t> wholeNumber(const Value& v) {
    // For example, " 12 " gives 12, while "1 2", "12a" or a blank field gives nothing.
    if (v.kind() == Value::Kind::Integer) return v.asInteger();
    if (v.kind() != Value::Kind::Text) return std::nullopt;
    const std::string_view s = trimBlanks(v.asText());
    // The nine-digit limit keeps the value well within std::stoll's range, so the conversion
    // cannot throw for a string that passes this test.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return std::stoll(std::string(s));
}

// The work on one source file: every record stored as its kind says.
class TableImport {
public:
    // A file counts as giving the period as quarters only when it has both KVRT and GOD; otherwise
    // the period is derived from its dates.
    TableImport(DataModule& module, const SourceTable& source, int kind)
        : module_(module),
          source_(source),
          kind_(kind),
          archive_(kind >= kFirstArchiveKind),
          quarters_(source.has("KVRT") && source.has("GOD")) {}

    // keepAlive is called once per record in the main pass, not in the pack pass, and may be
    // empty.
    Status run(const std::function<void()>& keepAlive) {
        // The packs of all records are made first, in a pass of their own, so that selectPack
        // finds the pack of any record in the second pass.
        if (const std::string_view form = packForm(); !form.empty())
            for (const auto& record : source_.records) {
                record_ = &record;
                if (Status s = importPack(form); !s.ok()) return s;
            }
        for (const auto& record : source_.records) {
            if (keepAlive) keepAlive();
            record_ = &record;
            if (archive_) {
                // A record whose pack cannot be found is skipped silently, unless the lookup
                // itself failed.
                const Located pack = selectPack();
                if (!pack.status.ok()) return pack.status;
                if (!pack.found) continue;
            }
            if (Status s = importRecord(); !s.ok()) return s;
        }
        return Status::done();
    }

private:
    // A field the file lacks reads as null, so a missing column leaves the target column empty
    // rather than failing.
    Value value(std::string_view name) const {
        const int f = source_.field(name);
        return f < 0 ? Value() : (*record_)[std::size_t(f)];
    }
    // The same code serves a working-set kind and its archive counterpart; archive_ picks the
    // table.
    Table& table(TableId working, TableId archive) { return module_.table(archive_ ? archive : working); }

    // Only kinds 8 to 10 create packs; the empty result for the other kinds skips the pack pass.
    std::string_view packForm() const {
        switch (kind_) {
            case 8: return "ПУ-1"_w;
            case 9: return "ПУ-2"_w;
            case 10: return "ПУ-3"_w;
            default: return {};
        }
    }

    // Kinds 3 and 8 copy their record field for field; the default case covers kinds 7 and 12.
    Status importRecord() {
        switch (kind_) {
            case 1: return importPayer();
            case 2: return addRow(module_.table(TableId::ZMAN), [this](Table& t) { return copyByName(t); });
            case 3:
            case 8: return addRow(table(TableId::OPU1, TableId::APU1), [this](Table& t) { return copyByName(t); });
            case 4:
            case 9: return importMovement();
            case 5:
            case 10: return importIndividual();
            case 6:
            case 11: return importService();
            default: return importMonth();
        }
    }

    // Every field of the record whose name the table also has.
    Status copyByName(Table& t) const {
        // Matches the source's field names against the table's columns; fields the table lacks are
        // ignored.
        for (std::size_t f = 0; f < source_.fields.size(); ++f) {
            const int column = t.columnIndex(source_.fields[f].name);
            // Calculated and auto-increment columns are set by the table itself, so they are not
            // written even when the file has them.
            if (column < 0 || t.column(column).calculated || t.column(column).type == ColumnType::AutoInc) continue;
            if (Status s = assign(t, t.column(column).name, (*record_)[f]); !s.ok()) return s;
        }
        return Status::done();
    }

    // Each pair names a target column and the source field it takes, for fields whose names differ
    // between file and table.
    Status assignAll(Table& t, std::initializer_list<std::pair<tables::Column, const char*>> columns) const {
        for (const auto& [column, field] : columns)
            if (Status s = assign(t, column, value(field)); !s.ok()) return s;
        return Status::done();
    }

    // The one payer record takes each record in turn: the last one counts.
    Status importPayer() {
        // changeRow edits the single existing payer row rather than adding one, so with several
        // records every write overwrites the last.
        return changeRow(module_.table(TableId::OSV), [this](Table& t) {
            if (Status s = copyByName(t); !s.ok()) return s;
            return assignAll(t, {{col::TELOK, "CTELOK"}, {col::TELB, "CTELBUX"}, {col::PERCENT, "PROCSTRAX"}});
        });
    }

    // The reporting period of a ПУ-2 or ПУ-3 as quarters and year: given
    // (a ПУ-2 takes the quarters without the blanks around them, a ПУ-3 as
    // the file holds them), or from the period's dates when both are there.
    std::pair<Value, Value> periodAndYear(bool trimQuarters) const {
        // A ПУ-2 header is matched on its period, so its quarters are trimmed to make " 12" and
        // "12" one header; a ПУ-3 keeps the text unchanged.
        if (quarters_) return {trimQuarters ? trimmedText(value("KVRT")) : value("KVRT"), value("GOD")};
        const Value start = value("DNPER"), end = value("DKPER");
        // Without quarters, and unless both dates are there, the period and year are both null.
        if (start.kind() != Value::Kind::Date || end.kind() != Value::Kind::Date) return {};
        return {Value::text(periodCode(start.asDate(), end.asDate())),
                Value::text(std::to_string(civil(start.asDate()).year))};
    }

    // Movement rows of one type and period form one ПУ-2: the first row's
    // phone and filling date make its header.
    Status importMovement() {
        Table& headers = table(TableId::OPU2, TableId::APU2);
        const auto [period, year] = periodAndYear(true);
        // The dates are stored on the header only when the period is derived from them.
        const Value start = quarters_ ? Value() : value("DNPER"), end = quarters_ ? Value() : value("DKPER");
        // Rows with the same type, period and year go to one header; locateRow also makes it
        // current for the row added below.
        const Located header =
            locateRow(headers, {{col::CTIPF, value("CTIPF")}, {col::PERIOD, period}, {col::GOD, year}});
        if (!header.status.ok()) return header.status;
        // A new header takes the phone and filling date of the first row of its group; later rows
        // of the group do not change them.
        if (!header.found) {
            const Status added = addRow(headers, [&](Table& t) {
                for (const auto& [column, v] :
                     std::initializer_list<std::pair<tables::Column, Value>>{{col::CTIPF, value("CTIPF")},
                                                                             {col::DNPER, start},
                                                                             {col::DKPER, end},
                                                                             {col::CTELNAN, value("CTELNAN")},
                                                                             {col::DDOC, value("DDOC")},
                                                                             {col::PERIOD, period},
                                                                             {col::GOD, year}})
                    if (Status s = assign(t, column, v); !s.ok()) return s;
                return Status::done();
            });
            if (!added.ok()) return added;
        }
        // Added after the header is current, which presumably makes it the row's document.
        return addRow(table(TableId::ODvig, TableId::ADvig), [this](Table& t) {
            if (Status s = copyByName(t); !s.ok()) return s;
            return assignAll(t, {{col::CIZL, "CIZL1"}, {col::COZL, "COZL1"}});
        });
    }

    // A ПУ-3 header; its twelve month rows come with its post.
    Status importIndividual() {
        return addRow(table(TableId::OPU3, TableId::APU3), [this](Table& t) {
            if (Status s = copyByName(t); !s.ok()) return s;
            const auto [period, year] = periodAndYear(false);
            // When the period cannot be derived, the fields from copyByName are kept as they are.
            if (period.isNull() && year.isNull()) return Status::done();
            if (Status s = assign(t, col::PERIOD, period); !s.ok()) return s;
            return assign(t, col::GOD, year);
        });
    }

    // The ПУ-3 that a service row or month amount belongs to made current.
    Located selectIndividual() {
        // Type, number, insurance number, contract number and filling date together identify the
        // document that service rows and month amounts belong to.
        return locateRow(table(TableId::OPU3, TableId::APU3), {{col::CTIPF, value("CTIPF")},
                                                               {col::CNZL, value("CNZL")},
                                                               {col::CKKZL, value("CKKZL")},
                                                               {col::CNDOG, value("CNDOG")},
                                                               {col::DDOC, value("DDOC")}});
    }

    Status importService() {
        const Located header = selectIndividual();
        // A missing document skips the record when the lookup itself succeeded, and fails the file
        // otherwise.
        if (!header.found) return header.status;
        return addRow(table(TableId::OStaj, TableId::AStaj), [this](Table& t) {
            return assignAll(t, {{col::DNPRAB, "DNPRAB"},
                                 {col::DNKRAB, "DKPRAB"},
                                 {col::KOKPD, "KOKPD"},
                                 {col::KVD, "KVD"},
                                 {col::POKAZ, "POKAZ"},
                                 {col::RDN, "RDN"}});
        });
    }

    // The amounts of a month go to the month row of the document and month,
    // when the month lies within the document's period.
    Status importMonth() {
        const Located header = selectIndividual();
        if (!header.found) return header.status;
        // A blank or non-numeric month skips the record, as does a month outside the document's
        // period.
        const auto month = wholeNumber(value("MES"));
        const Table& headers = table(TableId::OPU3, TableId::APU3);
        if (!month || !monthInPeriod(int(*month), headers.text(col::PERIOD))) return Status::done();
        Table& months = table(TableId::OVznosy, TableId::AVznosy);
        // Only the month number is matched here: the row is looked up among the month rows after
        // the document has been made current.
        const Located row = locateRow(months, {{col::MONTH, Value::integer(*month)}});
        if (!row.found) return row.status;
        // The amounts overwrite the existing month row; no new row is added.
        return changeRow(months, [this](Table& t) {
            return assignAll(t, {{col::VYPLAT, "VYPLAT"}, {col::BOLNICH, "BOLNICH"}, {col::STVZNOS, "STVZNOS"}});
        });
    }

    // Both keys are built the same way for creating and for finding a pack, so a number such as
    // "7" or " 7 " finds the pack made from either.
    Keys packKeys() const {
        const auto number = wholeNumber(value("NOMPACH"));
        return {{col::GODPACH, value("GODPACH")},
                {col::NOMPACH, Value::text(fiveDigits(number ? std::to_string(*number) : ""))}};
    }

    Located selectPack() { return locateRow(module_.table(TableId::APach), packKeys()); }

    // The archive pack of the record, created once for all its documents.
    Status importPack(std::string_view form) {
        Table& packs = module_.table(TableId::APach);
        const Keys keys = packKeys();
        // Several documents share one pack, so a pack already present is not added again.
        if (findRow(packs, keys)) return Status::done();
        // The flag stays set until the pack's row has been added, since the scope ends when this
        // function returns.
        const data_module::FlagScope creating = module_.packCreationScope();
        return addRow(packs, [&](Table& t) {
            if (Status s = assign(t, col::TYPD, Value::text(form)); !s.ok()) return s;
            for (const auto& [column, v] : keys)
                if (Status s = assign(t, column, v); !s.ok()) return s;
            return Status::done();
        });
    }

    DataModule& module_;
    const SourceTable& source_;
    const int kind_;
    const bool archive_;
    const bool quarters_;
    const std::vector<Value>* record_ = nullptr;
};

// The archive's document tables writable while one of its files is loaded.
class ArchiveWritable {
public:
    // Makes the archive writable only for archive kinds and restores read-only in the destructor,
    // so it is restored on every return path.
    ArchiveWritable(tables::TableSet& tables, bool on) : tables_(on ? &tables : nullptr) {
        if (tables_) tables_->setArchiveReadOnly(false);
    }
    ~ArchiveWritable() {
        if (tables_) tables_->setArchiveReadOnly(true);
    }
    ArchiveWritable(const ArchiveWritable&) = delete;
    ArchiveWritable& operator=(const ArchiveWritable&) = delete;

private:
    tables::TableSet* tables_;
};

Status importDbfTable(DataModule& module, const SourceTable& source, int kind, const std::function<void()>& keepAlive) {
    // Declared before the batch, so its destructor runs after the batch's and the archive stays
    // writable for the whole batch, commit included.
    const ArchiveWritable writable(module.tables(), kind >= kFirstArchiveKind);
    std::vector<Table*> targets;
    for (TableId id : targetsOf(kind)) targets.push_back(&module.table(id));
    Batch batch(targets);
    // Nothing is read when the batch cannot start on all the target tables.
    if (!batch.started().ok()) return batch.started();
    // A failing record returns before the commit, so none of the file's rows are committed.
    if (Status s = TableImport(module, source, kind).run(keepAlive); !s.ok()) return s;
    // A commit reported failed says itself whether the rows are saved.
    return batch.commit();
}

// A menu run looks for the file directly in the chosen folder; any other run looks in its OPER or
// ARXIV subfolder.
fs::path sourcePath(const fs::path& folder, const SourceFile& source, DbfRun run) {
    if (run == DbfRun::Menu) return findEntry(folder, source.name);
    const fs::path sub = findEntry(folder, source.folder);
    // A missing subfolder gives an empty path, and the caller skips the file.
    return sub.empty() ? sub : findEntry(sub, source.name);
}

}  // namespace

// Quarters are numbered from the months: a February start and an August end give quarters 1 to 3,
// so "123".
std::string periodCode(Date start, Date end) {
    const int first = (civil(start).month - 1) / 3 + 1, last = (civil(end).month - 1) / 3 + 1;
    // When the end's quarter comes before the start's, as with a November start and a February
    // end, the code is the end's quarter alone, here "1".
    if (first > last) return std::to_string(last);
    std::string code;
    for (int q = first; q <= last; ++q) code += char('0' + q);
    return code;
}

// An exact name is tried first; otherwise the folder is scanned for a name of the same length
// equal to it ignoring case.
fs::path findEntry(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    if (fs::exists(folder / name, ec)) return folder / name;
    // An error in opening or advancing the scan ends it, and the result is then an empty path, the
    // same as a missing file.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() == name.size() && strncasecmp(entry.data(), name.data(), name.size()) == 0) return it->path();
    }
    return {};
}

DbfFolderImport importDbfFolder(DataModule& module, const fs::path& folder, DbfRun run,
                                const std::function<void()>& keepAlive) {
    DbfFolderImport result;
    // The first run's load is whole, or undone at the next start.
    std::optional<tables::FirstLoad> firstLoad;
    if (run == DbfRun::FirstRun) {
        firstLoad.emplace(module.tables());
        if (!firstLoad->started().ok()) {
            result.found = true;  // asking for another folder would not help
            result.problems.push_back(firstLoad->started().message());
            return result;
        }
    }
    ImportSession session(module);
    for (const SourceFile& source : kSources) {
        // The archive view is switched when the first working-set document file and the first
        // archive file are reached, before their rows are read.
        if (!inRun(source.kind, run)) continue;
        // The rows of documents follow the views' headers.
        if (source.kind == kFirstDocumentKind || source.kind == kFirstArchiveKind)
            session.showArchive(source.kind == kFirstArchiveKind);
        const fs::path path = sourcePath(folder, source, run);
        // A file that is not there is neither a problem nor counted as found.
        if (path.empty()) continue;
        std::string error;
        bool opened = false;
        // opened reports whether the file was opened even when reading it failed, so found is set
        // for any file that could be opened.
        const auto table = readSourceTable(path, error, &opened);
        result.found = result.found || opened;
        // A table that could not be read becomes a failure carrying the reader's error message.
        const Status imported = table ? importDbfTable(module, *table, source.kind, keepAlive) : Status::failed(error);
        // Each problem names its file, so a run with several failing files reports each one.
        if (!imported.ok()) result.problems.push_back("«" + path.string() + "»: " + imported.message());
    }
    // The first load is ended even after file problems, and a failed end is added to the problems.
    if (firstLoad)
        if (const Status ended = firstLoad->end(); !ended.ok()) result.problems.push_back(ended.message());
    // The notice about packs is computed only when at least one source file was opened.
    if (result.found) result.notice = pack_writer::packsOverOthersFiles(module.tables());
    return result;
}

}  // namespace ambrel::imports
