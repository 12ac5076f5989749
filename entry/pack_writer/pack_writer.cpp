#include "pack_writer.h"

#include <QSaveFile>
#include <QString>

#include <array>
#include <set>

#include "dataset/batch.h"
#include "pack_documents.h"
#include "pack_file/pack_format.h"
#include "pack_file/pack_text.h"
#include "pack_numbering.h"
#include "pack_plan.h"
#include "pack_statistics.h"
#include "superseded_packs.h"
#include "tables/columns.h"

namespace ambrel::pack_writer {

namespace col = tables::col;

using dataset::Scope;
using dataset::Status;
using dataset::Table;
using dataset::Value;
using tables::TableId;
using tables::View;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPacked = "D";
const std::string kWriteFailed = "Ошибка записи файла!";

// A change the user left pending is posted before its table is read; a
// new record nothing was typed into is dropped, as a move would drop it.
Status settle(Table& table) {
    if (!table.isOpen() || !table.editing()) return Status::done();
    if (table.state() == dataset::State::Insert && !table.modified()) return table.cancel();
    return table.post();
}

Status savePackFile(const fs::path& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += packfile::kLineEnd;
    }
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !out.commit())
        return Status::failed(kWriteFailed + "\r" + file.string() + ": " + out.errorString().toStdString());
    return Status::done();
}

class Writer {
public:
    Writer(data_module::DataModule& data, const RegisterHooks& hooks, const Payer& payer, Generation& out)
        : tables_(data.tables()),
          payerTable_(data.table(TableId::OSV)),
          hooks_(hooks),
          payer_(payer),
          out_(out),
          archive_(tables_.archiveShown()),
          taken_(data.table(TableId::APach)),
          folder_(packFolder(tables_.dataFolder())),
          year_(std::to_string(dataset::civil(data.today()).year)) {
        const Table& packs = data.table(TableId::APach);
        if (archive_ && packs.isOpen() && !packs.isEmpty()) archivedNumber_ = packs.text(col::NOMPACH);
    }

    Status write(const PlannedPack& pack) {
        // In the archive the pack keeps its stored number; a part that would
        // replace a file of this run, or a pack stored without a number,
        // takes a new number, as a new pack does.
        std::string numberText = archivedNumber_;
        int number = 0;
        if (!archive_ || numberText.empty() ||
            written_.contains(packfile::packFileName(numberText, noPersonalNumbers()))) {
            number = nextFreePackNumber(taken_, packCounter(payerTable_));
            if (number == 0) return Status::failed("Все допустимые номера пачек уже использованы!");
            numberText = std::to_string(number);
        }
        const std::string fileName = packfile::packFileName(numberText, noPersonalNumbers());
        std::vector<std::string> lines;
        lines.reserve(pack.lines.size() + 2);
        lines.push_back(fileHeaderLine());
        lines.push_back(packLine(payer_, numberText));
        lines.insert(lines.end(), pack.lines.begin(), pack.lines.end());
        if (Status s = makeFolder(); !s.ok()) return s;
        if (Status s = savePackFile(folder_ / fileName, lines); !s.ok()) return s;

        written_.insert(fileName);
        out_.packs.push_back({fileName, statisticsLine(pack)});
        if (number != 0) {
            taken_.take(number);
            if (!archive_) out_.registry.push_back({year_, number, pack.form});
            if (Status s = setPackCounter(payerTable_, followingPackNumber(number)); !s.ok()) return s;
        }
        if (!archive_)
            if (Status s = markPacked(pack, std::to_string(number)); !s.ok()) return s;
        return updateRegister(pack);
    }

private:
    bool noPersonalNumbers() const { return tables_.noPersonalNumbers(); }

    Status makeFolder() const {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        if (ec) return Status::failed(kWriteFailed + "\r" + folder_.string() + ": " + ec.message());
        return Status::done();
    }

    // The documents of a pack are marked in one transaction of their file,
    // all of them or, on a failure, none. The view comes back to the record
    // it showed before the marks are committed or rolled back, which keeps
    // that record current.
    Status markPacked(const PlannedPack& pack, const std::string& number) {
        Table& documents = tables_.view(documentView(pack.form));
        // The grids are not repainted while the writer moves through the table.
        const dataset::ControlsFrozen frozen(documents);
        const dataset::Bookmark back = documents.bookmark();
        dataset::Batch marks({&documents});
        Status s = marks.started();
        for (auto document = pack.begun.begin(); s.ok() && document != pack.begun.end(); ++document) {
            const dataset::Located at =
                documents.locate(dataset::whereEqual(col::IPU, Value::integer((*document)->key)));
            s = at.status;
            if (s.ok() && !at.found) s = Status::failed("Документ не найден.");
            if (s.ok()) s = documents.edit();
            if (s.ok()) s = documents.setValue(col::NOMPACH, Value::text(number));
            if (s.ok()) s = documents.setValue(col::GODPACH, Value::text(year_));
            if (s.ok()) s = documents.setValue(col::CSTATUS, Value::text(kPacked));
            if (s.ok()) s = documents.post();
        }
        if (documents.editing()) (void)documents.cancel();
        if (documents.bookmarkValid(back)) (void)documents.gotoBookmark(back);
        return s.ok() ? marks.commit() : s;
    }

    Status updateRegister(const PlannedPack& pack) {
        if (pack.form == Form::PU1 && hooks_.pu1Written) {
            const Table& documents = tables_.view(documentView(Form::PU1));
            for (const PackDocument* document : pack.begun)
                if (Status s = hooks_.pu1Written(rowOf(documents, document->key)); !s.ok()) return s;
        }
        if (pack.form == Form::PU2 && hooks_.movementWritten) {
            const Table& rows = tables_.view(View::Dvig);
            for (const std::int64_t row : pack.movements)
                if (Status s = hooks_.movementWritten(rowOf(rows, row)); !s.ok()) return s;
        }
        return Status::done();
    }

    static dataset::RowRef rowOf(const Table& table, std::int64_t key) {
        return table.lookup(dataset::whereEqual(col::IPU, Value::integer(key)), Scope::AllRows);
    }

    tables::TableSet& tables_;
    Table& payerTable_;
    const RegisterHooks& hooks_;
    const Payer& payer_;
    Generation& out_;
    const bool archive_;
    TakenPackNumbers taken_;
    const fs::path folder_;
    const std::string year_;
    std::string archivedNumber_;
    std::set<std::string> written_;
};

}  // namespace

fs::path packFolder(const fs::path& dataFolder) { return dataFolder / "EZUL"; }

Status clearDocumentFilters(tables::TableSet& tables) {
    for (const View view : {View::PU1, View::PU2, View::PU3}) {
        Table& documents = tables.view(view);
        if (!documents.isOpen() || (!documents.filtered() && documents.filter().empty())) continue;
        if (Status s = documents.setFiltered(false); !s.ok()) return s;
        if (Status s = documents.setFilter({}); !s.ok()) return s;
    }
    return Status::done();
}

Generation generateElectronicDocuments(data_module::DataModule& data, FormChoice forms, const RegisterHooks& hooks) {
    Generation out;
    tables::TableSet& tables = data.tables();
    Payer payer;
    out.failure = readPayer(data.table(TableId::OSV), payer);
    for (const View view : {View::PU1, View::PU2, View::Dvig, View::PU3, View::Staj, View::Vznosy})
        if (out.failure.ok()) out.failure = settle(tables.view(view));
    if (out.failure.ok() && !tables.archiveShown()) out.failure = clearDocumentFilters(tables);

    FormDocuments documents;
    for (std::size_t i = 0; i < kForms.size() && out.failure.ok(); ++i)
        if (forms.includes(kForms[i])) out.failure = readPackDocuments(tables, kForms[i], payer, documents[i]);
    if (out.failure.ok()) out.failure = startPackCounter(data.table(TableId::OSV));
    if (out.failure.ok() && !tables.archiveShown()) out.failure = removeSupersededPackFiles(tables, documents);
    if (!out.failure.ok()) return out;

    Writer writer(data, hooks, payer, out);
    for (std::size_t i = 0; i < kForms.size(); ++i)
        for (const PlannedPack& pack : planPacks(kForms[i], documents[i]))
            if (out.failure = writer.write(pack); !out.failure.ok()) return out;
    return out;
}

}  // namespace ambrel::pack_writer
