/*
 * Gathers each document of a form, with its movement, month and service rows, from the table layer
 * into PackDocument values laid out as a pack line would hold them. writtenDocuments chooses and
 * orders the document rows. readDocuments fetches each document's side rows, grouped by document
 * key in one pass per side table, reads every line through a RecordReader and checks each value
 * with packfile::valueFault. readPackDocuments feeds it the views' tables and stops at the first
 * value that cannot be written. readAllDocuments feeds it the working or archive tables directly
 * and drops such documents instead.
 */
#include "pack_documents.h"

#include <unordered_map>
#include <unordered_set>

#include "codec/cp1251.h"
#include "data_module/month_periods.h"
#include "pack_file/pack_text.h"
#include "pack_numbering.h"
#include "tables/columns.h"

namespace ambrel::pack_writer {

namespace col = tables::col;

using dataset::Filter;
using dataset::Op;
using dataset::RowRef;
using dataset::Scope;
using dataset::Status;
using dataset::Table;
using dataset::Value;
using packfile::Record;
using packfile::ValueFault;
using tables::TableId;
using tables::View;

namespace {

// Status letter of a document marked erroneous; such documents are never written.
constexpr std::string_view kErroneous = "E";

// The columns of a record's field sources, looked up once per table.
class RecordReader {
public:
    // Column indexes are resolved once here so that fields() does no name lookups per row; a
    // source with no column gets -1.
    RecordReader(const Table& table, Record record) : record_(record), sources_(fieldSources(record)) {
        for (const FieldSource& source : sources_)
            columns_.push_back(source.column.empty() ? -1 : table.columnIndex(source.column));
    }

    // The values of fields 2 onwards; counts and sums stay empty.
    std::vector<std::string> fields(const RowRef& row, const Payer& payer) const {
        // Slot i holds pack field i + 2, which is why faultyField adds 2 to the index it finds.
        std::vector<std::string> out(sources_.size());
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            switch (sources_[i].from) {
                case From::Column: out[i] = row.text(columns_[i]); break;
                // Only the first byte of the column's text is kept.
                case From::Initial: out[i] = row.text(columns_[i]).substr(0, 1); break;
                case From::RegNom: out[i] = payer.regNom; break;
                case From::Blank:
                case From::Computed: break;
            }
        }
        return out;
    }

    // The first field whose value cannot be written, from 2; 0 when none.
    int faultyField(const std::vector<std::string>& fields, ValueFault& fault) const {
        // Stops at the first faulty value and leaves its kind in `fault`; for fields {"a", "x=y"},
        // with "=" reported as a separator fault, it returns 3.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if ((fault = packfile::valueFault(fields[i])) != ValueFault::None) return static_cast<int>(i) + 2;
        return 0;
    }

    Record record() const { return record_; }

private:
    Record record_;
    std::span<const FieldSource> sources_;
    std::vector<int> columns_;
};

std::string faultText(ValueFault fault) {
    switch (fault) {
        case ValueFault::Separator: return "знак «=»";
        case ValueFault::OpeningMark: return "знак «<» в начале значения";
        case ValueFault::ClosingMark: return "знак «>» в конце значения";
        case ValueFault::LineBreak: return "перевод строки";
        case ValueFault::NotInCodePage: return "символ вне кодировки Windows-1251";
        case ValueFault::None: break;
    }
    return {};
}

// Surname, name and patronymic of a row, as the user typed them.
std::string person(const RowRef& row) {
    std::string out;
    // Empty parts are skipped, so no doubled or trailing space appears.
    for (tables::Column column : {col::CFZL, col::CIZL, col::COZL}) {
        const std::string part = row.text(column);
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    // Table text is in Windows-1251; messages are built in UTF-8.
    return codec::toUtf8(out);
}

// How a message names a document or a row of it.
std::string describe(Record record, const RowRef& row) {
    // Each message names the document by its record tag plus what tells it apart: the person, the
    // ПУ-2 type and period, the month, or the service dates.
    const std::string tag = codec::toUtf8(packfile::tag(record));
    switch (record) {
        case Record::Pu1:
        case Record::Pu3:
        case Record::Movement: return tag + " «" + person(row) + "»";
        case Record::Pu2:
            return tag + " типа «" + codec::toUtf8(row.text(col::CTIPF)) + "» за кварталы «" +
                   codec::toUtf8(row.text(col::PERIOD)) + "» " + codec::toUtf8(row.text(col::GOD)) + " года";
        case Record::Accrual: return tag + " за месяц " + row.text(col::MONTH);
        case Record::Seniority: return tag + " с " + row.text(col::DNPRAB) + " по " + row.text(col::DNKRAB);
        default: return tag;
    }
}

// Builds the refusal that stops the writing, naming the place, the field's own name and the kind
// of fault.
Status refuseValue(const std::string& where, Record record, int field, ValueFault fault) {
    return Status::failed(where + ", поле «" + codec::toUtf8(packfile::fieldName(record, field)) + "»: " +
                          faultText(fault) +
                          " нельзя записать в электронный документ.\rФормирование не может быть продолжено.");
}

// Rows by the key of their document.
using RowGroups = std::unordered_map<std::int64_t, std::vector<RowRef>>;

// The rows of a row table for the documents wanted, in the table's order.
RowGroups rowsByDocument(const Table& rows, tables::Column link, const std::unordered_set<std::int64_t>& wanted) {
    // One pass over the whole row table; rows with a null link or a key outside `wanted` are
    // skipped, and each group keeps the table's order.
    RowGroups out;
    const int linkColumn = rows.columnIndex(link);
    rows.forEach(Filter(), Scope::AllRows, [&](const RowRef& row) {
        const Value key = row.value(linkColumn);
        if (!key.isNull() && wanted.contains(key.asInteger())) out[key.asInteger()].push_back(row);
    });
    return out;
}

const std::vector<RowRef>& rowsOf(const RowGroups& groups, std::int64_t document) {
    // A static empty vector lets a document without rows be handed back by reference like any
    // other.
    static const std::vector<RowRef> kNone;
    const auto it = groups.find(document);
    return it == groups.end() ? kNone : it->second;
}

// Reads the rows of one document through a reader; refuses a value that
// cannot be written.
Status readRows(const std::vector<RowRef>& rows, const RecordReader& reader, const Payer& payer,
                const std::string& document, std::vector<PackRow>& out) {
    // Rows go into `out` as they are read; on a refusal the rows already added stay there, and the
    // caller drops the whole document.
    for (const RowRef& row : rows) {
        PackRow packRow{row.value(col::IPU).asInteger(), reader.fields(row, payer)};
        ValueFault fault = ValueFault::None;
        // The row's own key comes from IPU; a faulty field of any row refuses the document, and
        // the message names both the document and the row.
        if (const int field = reader.faultyField(packRow.fields, fault))
            return refuseValue("Документ " + document + ", строка " + describe(reader.record(), row), reader.record(),
                               field, fault);
        out.push_back(std::move(packRow));
    }
    return Status::done();
}

// The month rows of a ПУ-3 that go into its pack: those of its reporting
// period with at least one amount; their amounts add up to its sums.
std::vector<RowRef> accrualRows(const std::vector<RowRef>& months, std::string_view period,
                                std::array<std::int64_t, 3>& sums) {
    // Bounds of the reporting period as months, both taken as inclusive by the test below.
    const int first = data_module::periodMonthBound(period, false);
    const int last = data_module::periodMonthBound(period, true);
    std::vector<RowRef> out;
    for (const RowRef& row : months) {
        const Value month = row.value(col::MONTH);
        // A row with no month, or one outside the period, does not count.
        if (month.isNull() || month.asInteger() < first || month.asInteger() > last) continue;
        // A row counts only when at least one of its three amounts is not null; null amounts add
        // zero.
        bool any = false;
        std::array<std::int64_t, 3> amounts{};
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            const Value amount = row.value(tables::kMonthAmounts[i]);
            if (amount.isNull()) continue;
            any = true;
            amounts[i] = amount.asInteger();
        }
        if (!any) continue;
        // Sums add to whatever the caller passed in, so it must start at zero. Rows {month 5: 100,
        // null, 20} and {month 6: 50, 10, null} give sums {150, 10, 20}.
        for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += amounts[i];
        out.push_back(row);
    }
    return out;
}

// The document rows that a generation writes, in writing order.
std::vector<RowRef> writtenDocuments(const tables::TableSet& tables, Form form, const std::set<std::int64_t>& leftOut) {
    // The form's view picks the working or the archive table, whichever is shown.
    const Table& documents = tables.table(tables.viewTable(documentView(form)));
    Filter which;
    // In the archive, only documents of the current pack row are written; with no open or
    // non-empty pack table nothing is.
    if (tables.archiveShown()) {
        const Table& packs = tables.table(TableId::APach);
        if (!packs.isOpen() || packs.isEmpty()) return {};
        which.where(col::IPACH, Op::Equal, packs.value(col::IPACH));
    }
    // One bucket per form type, so concatenating the buckets yields type-by-type order; a ПУ-2 has
    // a single bucket.
    std::vector<std::vector<RowRef>> byType(form == Form::PU2 ? 1 : formTypes(form).size());
    const int typeColumn = documents.columnIndex(col::CTIPF);
    const int statusColumn = documents.columnIndex(col::CSTATUS);
    const int keyColumn = documents.columnIndex(col::IPU);
    documents.forEach(which, Scope::AllRows, [&](const RowRef& row) {
        // Erroneous documents and those the caller left out are skipped before their type is
        // looked at.
        if (row.text(statusColumn) == kErroneous || leftOut.contains(row.value(keyColumn).asInteger())) return;
        const int type = form == Form::PU2 ? 0 : typeIndex(form, row.text(typeColumn));
        // A type not among formTypes() gives -1 and that document is not written.
        if (type >= 0) byType[std::size_t(type)].push_back(row);
    });
    std::vector<RowRef> out;
    for (const auto& rows : byType) out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// The tables of a form's documents and of their rows, on one side.
struct SideTables {
    const Table& movements;
    const Table& months;
    const Table& services;
};

// Reads documents of a form with their rows, as they would be written. A
// value that cannot be written refuses the document: with `passOver`, it
// is left out, otherwise reading stops with why.
Status readDocuments(const std::vector<RowRef>& documents, Form form, const SideTables& side, const Payer& payer,
                     bool passOver, std::vector<PackDocument>& out) {
    // `out` is emptied first, so on a refusal it holds only the documents read before it.
    out.clear();
    if (documents.empty()) return Status::done();
    // All document rows share one table, taken from the first row; that is why the empty case
    // returns first.
    const Table& documentTable = documents.front().table();
    const Record record = documentRecord(form);
    const RecordReader reader(documentTable, record);
    const int keyColumn = documentTable.columnIndex(col::IPU);
    const int typeColumn = documentTable.columnIndex(col::CTIPF);
    const int periodColumn = documentTable.columnIndex(col::PERIOD);
    // These columns may be absent from the table (index below zero); the fields they feed then
    // keep their defaults.
    const int packColumn = documentTable.columnIndex(col::NOMPACH);
    const int archivedColumn = documentTable.columnIndex(col::IPACH);

    // Only side rows linked to these documents are grouped, which keeps the groups small.
    std::unordered_set<std::int64_t> keys;
    for (const RowRef& row : documents) keys.insert(row.value(keyColumn).asInteger());
    const RecordReader movementReader(side.movements, Record::Movement);
    const RecordReader accrualReader(side.months, Record::Accrual);
    const RecordReader serviceReader(side.services, Record::Seniority);
    RowGroups movements, months, services;
    // Each form fetches only the side tables it uses: movements for ПУ-2, months and services for
    // ПУ-3.
    if (form == Form::PU2) movements = rowsByDocument(side.movements, col::IPU2, keys);
    if (form == Form::PU3) {
        months = rowsByDocument(side.months, col::IPU3, keys);
        services = rowsByDocument(side.services, col::IPU3, keys);
    }

    out.reserve(documents.size());
    for (const RowRef& row : documents) {
        PackDocument document;
        document.key = row.value(keyColumn).asInteger();
        document.type = typeIndex(form, row.text(typeColumn));
        document.fields = reader.fields(row, payer);
        if (packColumn >= 0) document.formerPack = storedPackNumber(row.text(packColumn));
        if (archivedColumn >= 0 && !row.value(archivedColumn).isNull())
            document.archivedPack = row.value(archivedColumn).asInteger();
        const std::string name = describe(record, row);
        ValueFault fault = ValueFault::None;
        Status s;
        // The document's own line is checked first; its rows are read only if that line can be
        // written.
        if (const int field = reader.faultyField(document.fields, fault))
            s = refuseValue("Документ " + name, record, field, fault);
        if (s.ok() && form == Form::PU2)
            s = readRows(rowsOf(movements, document.key), movementReader, payer, name, document.rows);
        // Month rows are filtered to the period and summed before reading, so sums and rows cover
        // the same months; services are read only if the months pass.
        if (s.ok() && form == Form::PU3) {
            const std::vector<RowRef> accruals =
                accrualRows(rowsOf(months, document.key), row.text(periodColumn), document.sums);
            s = readRows(accruals, accrualReader, payer, name, document.rows);
            if (s.ok()) s = readRows(rowsOf(services, document.key), serviceReader, payer, name, document.services);
        }
        // With passOver the whole document is dropped and the next is read; otherwise the first
        // refusal is returned.
        if (!s.ok() && passOver) continue;
        if (!s.ok()) return s;
        out.push_back(std::move(document));
    }
    return Status::done();
}

}  // namespace

Status readPayer(const Table& payerTable, Payer& payer) {
    // A payer table that is closed or has no row stops writing with a message.
    if (!payerTable.isOpen() || payerTable.isEmpty())
        return Status::failed("Сведения о работодателе не заполнены.\rФормирование не может быть продолжено.");
    // Order of the aggregate: unn, regNom, name.
    payer = {payerTable.text(col::NKODUNN), payerTable.text(col::NKPL), payerTable.text(col::CNPL)};
    // The payer's values are fields 2, 3 and 4 of the pack record, and the refusal names them by
    // those numbers.
    const std::pair<const std::string*, int> fields[] = {{&payer.unn, 2}, {&payer.regNom, 3}, {&payer.name, 4}};
    for (const auto& [value, field] : fields)
        if (const ValueFault fault = packfile::valueFault(*value); fault != ValueFault::None)
            return refuseValue("Сведения о работодателе", Record::Pack, field, fault);
    return Status::done();
}

Status readPackDocuments(const tables::TableSet& tables, Form form, const Payer& payer,
                         const std::set<std::int64_t>& leftOut, std::vector<PackDocument>& out) {
    // The side tables come from the views, so they follow the same working or archive choice as
    // the documents.
    const SideTables side{tables.table(tables.viewTable(View::Dvig)), tables.table(tables.viewTable(View::Vznosy)),
                          tables.table(tables.viewTable(View::Staj))};
    return readDocuments(writtenDocuments(tables, form, leftOut), form, side, payer, false, out);
}

std::vector<PackDocument> readAllDocuments(const tables::TableSet& tables, Form form, bool archive, const Payer& payer) {
    // Picks the archive or working table id by `archive`, without going through the views.
    const auto id = [archive](TableId working, TableId archived) { return archive ? archived : working; };
    const TableId documentId = form == Form::PU1   ? id(TableId::OPU1, TableId::APU1)
                               : form == Form::PU2 ? id(TableId::OPU2, TableId::APU2)
                                                   : id(TableId::OPU3, TableId::APU3);
    const Table& documentTable = tables.table(documentId);
    std::vector<RowRef> rows;
    // A closed document table leaves no rows, and the result is then empty.
    if (documentTable.isOpen()) documentTable.forEach(Filter(), Scope::AllRows, [&](const RowRef& row) { rows.push_back(row); });
    const SideTables side{tables.table(id(TableId::ODvig, TableId::ADvig)), tables.table(id(TableId::OVznosy, TableId::AVznosy)),
                          tables.table(id(TableId::OStaj, TableId::AStaj))};
    std::vector<PackDocument> out;
    (void)readDocuments(rows, form, side, payer, true, out);
    return out;
}

}  // namespace ambrel::pack_writer
