#include "pack_import.h"

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "codec/cp1251.h"
#include "dataset/batch.h"
#include "dataset/plain_text.h"
#include "import_session.h"
#include "pack_file/pack_format.h"
#include "pack_file/pack_text.h"
#include "pack_writer/pack_files.h"
#include "pack_writer/pack_survey.h"
#include "table_writes.h"
#include "tables/columns.h"

namespace ambrel::imports {

namespace col = tables::col;

namespace fs = std::filesystem;
using namespace dataset;
using data_module::Buttons;
using data_module::DataModule;
using data_module::Icon;
using data_module::Message;
using packfile::Record;
using tables::TableId;
using tables::View;

namespace {

constexpr std::string_view kEmpty = "=";

bool isWholeNumber(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Fields taken one after another until the first empty one: (slot, column).
using FieldRun = std::vector<std::pair<int, tables::Column>>;

const std::vector<FieldRun>& runsOf(Record record) {
    static const std::vector<FieldRun> pu1 = {
        {{4, col::CFZL},     {5, col::CIZL},     {6, col::COZL},      {7, col::CPZL},      {8, col::CGRZL},
         {9, col::DRZL},     {10, col::CMRPUN},  {11, col::CMRRAY},   {12, col::CMROBL},   {13, col::CMRSTRAN},
         {14, col::CPASSER}, {15, col::NPASNOM}, {16, col::DPASDVYD}, {17, col::CPASNVYD}, {18, col::CPASLNOM},
         {19, col::NPINDEX}, {20, col::CPADRES}, {21, col::CRTEL},    {22, col::CDTEL},    {23, col::DDOC},
         {24, col::CSSSNZL}, {25, col::CSSSFZL}, {26, col::CSSSIZL},  {27, col::CSSSOZL},  {28, col::DSSSRZL}}};
    static const std::vector<FieldRun> pu2 = {{{7, col::CTELNAN}, {8, col::DDOC}, {9, col::PERIOD}, {10, col::GOD}}};
    static const std::vector<FieldRun> movement = {
        {{2, col::CFZL}, {3, col::CIZL}, {4, col::COZL}, {5, col::CNZL}, {6, col::DPRI}, {7, col::NKVDP},
         {8, col::DUVOL}, {9, col::NKVDU}, {10, col::NKPU}}};
    static const std::vector<FieldRun> pu3 = {
        {{4, col::CNZL}, {5, col::CFZL}, {6, col::CIZL}, {7, col::COZL}, {8, col::CKKZL}, {9, col::CNDOG},
         {10, col::DDOG}},
        {{18, col::DDOC}, {19, col::PERIOD}, {20, col::GOD}}};
    static const std::vector<FieldRun> accrual = {{{3, col::VYPLAT}, {4, col::BOLNICH}, {5, col::STVZNOS}}};
    static const std::vector<FieldRun> seniority = {
        {{2, col::DNPRAB}, {3, col::DNKRAB}, {4, col::KOKPD}, {5, col::KVD}, {6, col::POKAZ}, {7, col::RDN}}};
    static const std::vector<FieldRun> none;
    switch (record) {
        case Record::Pu1: return pu1;
        case Record::Pu2: return pu2;
        case Record::Movement: return movement;
        case Record::Pu3: return pu3;
        case Record::Accrual: return accrual;
        case Record::Seniority: return seniority;
        default: return none;
    }
}

// The field of the first document line that holds the filling date.
int fillingDateField(Record form) { return form == Record::Pu1 ? 23 : form == Record::Pu2 ? 8 : 18; }

// A field stored in its column as text; a value the column cannot take (no
// date, no whole number) stops the file rather than being dropped unseen.
Status take(Table& t, tables::Column column, const std::string& field) {
    return t.setValue(column, Value::text(field));
}

// The fields of a line into its record's columns: a blank field leaves the
// column as the new record has it, an empty one ends its run.
Status assignRuns(Table& t, const TxtFields& f, Record record) {
    for (const FieldRun& run : runsOf(record))
        for (const auto& [slot, column] : run) {
            if (f[std::size_t(slot)] == kEmpty) break;
            if (trimBlanks(f[std::size_t(slot)]).empty()) continue;
            if (Status s = take(t, column, f[std::size_t(slot)]); !s.ok()) return s;
        }
    return Status::done();
}

Message warning(std::string text, Icon icon = Icon::Warning) {
    return {std::move(text), "Предупреждение", icon, Buttons::Ok};
}

std::string named(const fs::path& file) { return "«" + file.filename().string() + "»"; }

// The lines of the file, each taken as the import reads it; its documents
// go under the headers this file created, never under others.
class TextImport {
public:
    TextImport(DataModule& module, std::vector<std::string_view> lines) : module_(module), lines_(std::move(lines)) {}

    int documents() const { return documents_; }

    // The number of documents that the file's one ТИПД line states; nothing
    // when it states none ("0" reads as empty) or the file has not one such
    // line.
    std::optional<int> statedDocuments() const { return typeLines_ == 1 ? stated_ : std::nullopt; }

    Status run() {
        for (std::size_t n = 0; n < lines_.size(); ++n)
            if (Status s = importLine(getTxtField(lines_[n])); !s.ok())
                return s.isFailed() ? Status::failed("Строка " + std::to_string(n + 1) + ": " + s.message()) : s;
        return Status::done();
    }

    // The archive's new pack from the file's header, or why the file is
    // refused.
    std::optional<Message> importPackHeader(const fs::path& file) {
        const std::string refused = "Файл " + named(file) + " не загружен в архив: ";
        std::vector<TxtFields> head;
        for (std::size_t i = 0; i < lines_.size() && i < 4; ++i) head.push_back(getTxtField(lines_[i]));
        if (head.size() <= 3 || head[0][1] != packfile::tag(Record::Header) || head[1][1] != packfile::tag(Record::Pack) ||
            head[2][1] != packfile::tag(Record::DocType))
            return warning(refused + "файл должен начинаться строками «ЗГЛВ», «ПАЧК» и «ТИПД», за которыми идут документы.");
        const std::string_view number = trimBlanks(head[1][5]);
        if (!isWholeNumber(number) || number.size() > 5 || std::stoi(std::string(number)) < 1)
            return warning(refused + "номер пачки «" + codec::toUtf8(head[1][5] == kEmpty ? "" : head[1][5]) +
                           "» должен быть целым числом от 1 до 99999.");
        const std::string formCode = head[2][2];
        const auto form = packfile::formOfCode(formCode);
        if (!form)
            return warning(refused + "тип документов пачки «" + codec::toUtf8(formCode) + "» должен быть ПУ-1, ПУ-2 или ПУ-3.");
        Table& packs = module_.table(TableId::APach);
        const std::string five = fiveDigits(number);
        // The file of no pack loaded from the pack folder becomes the new
        // pack's own.
        tables::TableSet& tables = module_.tables();
        const int numbered = std::stoi(five);
        if (const pack_writer::NumberInUse held = pack_writer::numberInUse(tables, numbered);
            held.holder != pack_writer::NumberHolder::None) {
            if (!pack_writer::isFileOfNoPack(tables, numbered, file)) return warning(held.text, Icon::Error);
            adopted_ = numbered;
        }

        std::string year = head[3][std::size_t(fillingDateField(*form))];
        if (year == kEmpty) year.clear();
        if (year.size() > 4) year.erase(0, year.size() - 4);
        const data_module::FlagScope creating = module_.packCreationScope();
        const Status created = addRow(packs, [&](Table& t) {
            Status s = take(t, col::NOMPACH, five);
            if (s.ok()) s = take(t, col::TYPD, formCode);
            if (s.ok()) s = take(t, col::GODPACH, year);
            return s;
        });
        if (!created.ok()) return Message{refused + created.message(), "Ошибка", Icon::Error, Buttons::Ok};
        pack_ = packs.value(col::IPACH).asInteger();
        module_.tables().setArchiveReadOnly(false);
        return std::nullopt;
    }

    // The pack folder's file of no pack loaded as the archive's new pack is
    // that pack's own, as it holds `bytes`.
    Status adoptLoadedFile(std::string_view bytes) {
        if (adopted_ == 0) return Status::done();
        return pack_writer::adoptFileOfNoPack(module_.table(TableId::PackFiles), adopted_, pack_, bytes);
    }

private:
    Table& view(View v) { return module_.view(v); }

    int adopted_ = 0;        // the number of the file of no pack loaded
    std::int64_t pack_ = 0;  // the archive's new pack

    Status importLine(const TxtFields& f) {
        const auto record = packfile::recordOfTag(f[1]);
        if (!record) return Status::done();
        switch (*record) {
            case Record::Pu1: return addDocument(View::PU1, f, *record, nullptr);
            case Record::Pu2: return addDocument(View::PU2, f, *record, &pu2_);
            case Record::Pu3: return addDocument(View::PU3, f, *record, &pu3_);
            case Record::Movement: return addRowOf(View::PU2, pu2_, View::Dvig, f, *record);
            case Record::Seniority: return addRowOf(View::PU3, pu3_, View::Staj, f, *record);
            case Record::Accrual: return importAccrual(f);
            case Record::DocType: return noteStatedDocuments(f[3]);
            default: return Status::done();
        }
    }

    // A new document; the type is taken whatever it holds.
    Status addDocument(View v, const TxtFields& f, Record record, Value* key) {
        Table& documents = view(v);
        const Status s = addRow(documents, [&](Table& t) {
            if (Status s = take(t, col::CTIPF, f[2]); !s.ok()) return s;
            return assignRuns(t, f, record);
        });
        if (!s.ok()) return s;
        ++documents_;
        if (key) *key = documents.value(col::IPU);
        return s;
    }

    Status noteStatedDocuments(const std::string& field) {
        ++typeLines_;
        const std::string_view count = trimBlanks(field);
        const int stated = isWholeNumber(count) && count.size() < 10 ? std::stoi(std::string(count)) : 0;
        stated_ = stated > 0 ? std::optional(stated) : std::nullopt;
        return Status::done();
    }

    // Makes this file's document current for its rows; false when the file
    // has none before them.
    Located selectDocument(View v, const Value& key) {
        if (key.isNull()) return {};
        return locateRow(view(v), {{col::IPU, key}});
    }

    Status addRowOf(View documents, const Value& key, View rows, const TxtFields& f, Record record) {
        const Located document = selectDocument(documents, key);
        if (!document.found) return document.status;
        return addRow(view(rows), [&](Table& t) { return assignRuns(t, f, record); });
    }

    // The month's amounts go to the month row of the current ПУ-3 when the
    // month lies within its period.
    Status importAccrual(const TxtFields& f) {
        const std::string_view month = trimBlanks(f[2]);
        if (!isWholeNumber(month) || month.size() > 9) return Status::done();
        const int m = std::stoi(std::string(month));
        if (m < 1 || m > 12) return Status::done();
        const Located document = selectDocument(View::PU3, pu3_);
        if (!document.found) return document.status;
        if (!monthInPeriod(m, view(View::PU3).text(col::PERIOD))) return Status::done();
        Table& months = view(View::Vznosy);
        const Located row = locateRow(months, {{col::MONTH, Value::integer(m)}});
        if (!row.found) return row.status;
        return changeRow(months, [&](Table& t) { return assignRuns(t, f, Record::Accrual); });
    }

    DataModule& module_;
    std::vector<std::string_view> lines_;
    Value pu2_, pu3_;
    int documents_ = 0;
    int typeLines_ = 0;
    std::optional<int> stated_;
};

// Where the file's text ends short of its end: a NUL ends it, as it does for
// every reader of these files, and what follows is not read. The line of
// the NUL (from 1), or nothing when only NULs follow it.
std::optional<std::size_t> lineOfNulBeforeText(std::string_view text) {
    const std::size_t before = packfile::textBeforeNul(text).size();
    if (text.find_first_not_of('\0', before) == std::string_view::npos) return std::nullopt;
    return packfile::lineOfNul(text);
}

Message failure(const std::string& why, const fs::path& file) {
    return {why + "\rФайл " + named(file) + " не загружен.", "Ошибка", Icon::Error, Buttons::Ok};
}

}  // namespace

TxtFields getTxtField(std::string_view line) {
    const std::string upper = codec::toUpper(line);
    TxtFields fields;
    for (int k = 1; k <= kTxtFieldCount; ++k) {
        const std::string_view value = packfile::stripUnitMarks(packfile::fieldOf(upper, k));
        fields[std::size_t(k)] = value.empty() ? std::string(kEmpty) : std::string(value);
    }
    return fields;
}

std::optional<Message> importFromText(DataModule& module, const fs::path& file, bool archive) {
    std::ifstream in(file, std::ios::binary);
    const std::string text(in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string());
    if (!in.good() && !in.eof())
        return Message{"Не удаётся прочитать файл " + named(file) + ".", "Ошибка", Icon::Error, Buttons::Ok};
    if (packfile::detectCodePage(text.substr(0, packfile::kCodePageProbeSize)) == packfile::CodePage::Cp866)
        return warning("Файл " + named(file) +
                       " записан в кодировке DOS (CP866), а загружаются файлы в кодировке Windows-1251. Ничего не загружено.");
    const std::vector<std::string_view> lines = packfile::splitLines(text);
    const auto nul = lineOfNulBeforeText(text);
    const auto readToNul = [&] {
        return nul ? "\rФайл прочитан только до символа NUL в строке " + std::to_string(*nul) + "." : std::string();
    };
    // A document cut short would be stored as far as it goes, its value cut
    // mid-way taken for a whole one: a file that was not written to its end
    // is not taken at all.
    if (packfile::endsInsideDocument(lines))
        return warning("Файл " + named(file) +
                       " обрывается внутри документа: последний документ не закрыт знаком «>». Ничего не загружено." +
                       readToNul());

    const ImportSession session(module);
    // The pack folder may hold files the record does not know yet, which
    // the numbers of a pack loaded into the archive are weighed against.
    if (archive)
        if (const Status surveyed = pack_writer::surveyPackFiles(module.tables()); !surveyed.ok())
            return failure(surveyed.message(), file);
    // The pack, then its documents, then their rows.
    std::vector<Table*> targets;
    if (archive) {
        targets.push_back(&module.table(TableId::APach));
        targets.push_back(&module.table(TableId::PackFiles));
    }
    for (View v : {View::PU1, View::PU2, View::PU3, View::Dvig, View::Staj, View::Vznosy}) targets.push_back(&module.view(v));
    Batch batch(targets);
    if (!batch.started().ok()) return failure(batch.started().message(), file);
    TextImport import(module, lines);
    if (archive)
        if (auto refused = import.importPackHeader(file)) return refused;
    if (Status s = import.run(); !s.ok()) return failure(s.message(), file);
    if (Status s = import.adoptLoadedFile(text); !s.ok()) return failure(s.message(), file);
    const auto cutShort = [&] {
        return warning("Файл " + named(file) + " прочитан до символа NUL в строке " + std::to_string(*nul) +
                       ": то, что записано в файле после него, не загружено.");
    };
    // With no document, that comes first: nothing was loaded at all.
    if (!archive && import.documents() == 0)
        return warning("В файле " + named(file) + " нет документов ПУ-1, ПУ-2 или ПУ-3. Ничего не загружено." + readToNul());
    // A commit reported failed that reached the files all the same loaded the file whole.
    if (Status s = batch.commit(); !s.ok())
        return batch.savedDespiteFailure() ? warning(s.message() + "\rФайл " + named(file) + " загружен.")
                                           : failure(s.message(), file);
    if (nul) return cutShort();
    // A file cut between two documents closes its last one: only the count
    // it states tells that some are missing.
    if (const auto stated = import.statedDocuments(); stated && *stated != import.documents())
        return warning("Из файла " + named(file) + " загружено документов: " + std::to_string(import.documents()) +
                       ", а в строке «ТИПД» их указано " + std::to_string(*stated) +
                       ". Возможно, файл записан не полностью.");
    return std::nullopt;
}

}  // namespace ambrel::imports
