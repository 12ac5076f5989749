#include "table_set.h"

#include <system_error>

#include "activity_kinds.h"
#include "first_load.h"
#include "codec/cp1251.h"
#include "dataset/file_errors.h"
#include "file_output/whole_file.h"
#include "dataset/super_journals.h"

namespace ambrel::tables {
namespace fs = std::filesystem;
using namespace dataset;

namespace {

using namespace codec::literals;

constexpr std::array<std::string_view, 12> kMonths = {
    "Январь"_w, "Февраль"_w, "Март"_w,     "Апрель"_w,  "Май"_w,    "Июнь"_w,
    "Июль"_w,   "Август"_w,  "Сентябрь"_w, "Октябрь"_w, "Ноябрь"_w, "Декабрь"_w,
};

// Logical fields of each record kind, in field-number order.
const std::vector<std::string>& logicalFields(int code) {
    static const std::vector<std::string> pu1 = {
        col::CTIPF,    col::CFZL,     col::CIZL,    col::COZL,     col::CPZL,    col::CGRZL,   col::DRZL,
        col::CMRPUN,   col::CMRRAY,   col::CMROBL,  col::CMRSTRAN, col::CPASSER, col::NPASNOM, col::DPASDVYD,
        col::CPASNVYD, col::CPASLNOM, col::NPINDEX, col::CPADRES,  col::CRTEL,   col::CDTEL,   col::DDOC,
        col::CSSSNZL,  col::CSSSFZL,  col::CSSSIZL, col::CSSSOZL,  col::DSSSRZL};
    static const std::vector<std::string> pu2 = {col::CTIPF, col::DNPER,  col::DKPER, col::CTELNAN,
                                                 col::DDOC,  col::PERIOD, col::GOD};
    static const std::vector<std::string> pu3 = {col::CTIPF, col::CNZL,   col::CFZL, col::CIZL,  col::COZL,
                                                 col::CKKZL, col::CNDOG,  col::DDOG, col::DNPER, col::DKPER,
                                                 col::DDOC,  col::PERIOD, col::GOD};
    static const std::vector<std::string> dvig = {col::CFZL,  col::CIZL,  col::COZL,  col::CNZL, col::DPRI,
                                                  col::NKVDP, col::DUVOL, col::NKVDU, col::NKPU};
    static const std::vector<std::string> staj = {col::DNPRAB, col::DNKRAB, col::KOKPD, col::KVD, col::POKAZ, col::RDN};
    static const std::vector<std::string> vznosy = {col::MONTH, col::VYPLAT, col::BOLNICH, col::STVZNOS};
    static const std::vector<std::string> none;
    switch (code) {
        case kPU1: return pu1;
        case kPU2: return pu2;
        case kPU3: return pu3;
        case kDvig: return dvig;
        case kStaj: return staj;
        case kVznosy: return vznosy;
        default: return none;
    }
}

bool isArchiveDocumentTable(TableId id) {
    return id == TableId::APU1 || id == TableId::APU2 || id == TableId::ADvig || id == TableId::APU3 ||
           id == TableId::AVznosy || id == TableId::AStaj;
}

}  // namespace

View viewOfCode(int code) {
    switch (code) {
        case kPU1: return View::PU1;
        case kPU2: return View::PU2;
        case kPU3: return View::PU3;
        case kDvig: return View::Dvig;
        case kStaj: return View::Staj;
        default: return View::Vznosy;
    }
}

std::string monthName(const Value& month) {
    if (month.kind() != Value::Kind::Integer || month.asInteger() < 1 || month.asInteger() > 12) return {};
    return std::string(kMonths[std::size_t(month.asInteger() - 1)]);
}

TableSet::TableSet(fs::path dataFolder) : folder_(std::move(dataFolder)) {
    for (TableId id : allTables()) tables_[static_cast<int>(id)] = std::make_unique<Table>(schemaOf(id));
    for (TableId id : {TableId::OVznosy, TableId::AVznosy}) {
        Table& months = table(id);
        months.setCalculation(col::MON, [](const RowRef& row) {
            const std::string name = monthName(row.value(col::MONTH));
            return name.empty() ? Value() : Value::text(name);
        });
        months.addAggregate("SUM1", col::VYPLAT, col::IPU3);
        months.addAggregate("SUM2", col::BOLNICH, col::IPU3);
        months.addAggregate("SUM3", col::STVZNOS, col::IPU3);
    }
    for (TableId id : allTables()) (void)table(id).setOrder(defaultOrder(id));
    (void)table(TableId::ZMAN).setFilter(Filter().where(col::CNZL, Op::NotNull));
    (void)table(TableId::ZMAN).setFiltered(true);
    for (TableId id : {TableId::APU1, TableId::APU2, TableId::APU3})
        (void)table(id).setMaster(table(TableId::APach), col::IPACH, col::IPACH);
    (void)table(TableId::ADvig).setMaster(table(TableId::APU2), col::IPU, col::IPU2);
    (void)table(TableId::AStaj).setMaster(table(TableId::APU3), col::IPU, col::IPU3);
    (void)table(TableId::AVznosy).setMaster(table(TableId::APU3), col::IPU, col::IPU3);
    (void)bindViews(false);
}

TableSet::~TableSet() { closeAll(); }

TableId TableSet::viewTable(View v) const {
    static constexpr std::array<TableId, 6> working = {TableId::OPU1, TableId::OPU2, TableId::ODvig,
                                                       TableId::OPU3, TableId::OStaj, TableId::OVznosy};
    static constexpr std::array<TableId, 6> archive = {TableId::APU1, TableId::APU2, TableId::ADvig,
                                                       TableId::APU3, TableId::AStaj, TableId::AVznosy};
    return (archiveShown_ ? archive : working)[static_cast<int>(v)];
}

Status TableSet::makeDataFolders(bool noPersonalNumbers) const {
    for (const fs::path& sub : dataFolders(noPersonalNumbers)) {
        std::error_code ec;
        fs::create_directories(folder_ / sub, ec);
        if (ec)
            return Status::failed("Не удаётся создать папку " + dataset::inQuotes(folder_ / sub) + ". " +
                                  fileio::reasonMakingIn(folder_, ec.value()));
    }
    return Status::done();
}

bool TableSet::firstRun() const {
    switch (findCutFirstLoad(folder_)) {
        case CutFirstLoad::Fresh: return true;
        case CutFirstLoad::WithEarlierRows: return false;
        case CutFirstLoad::None: break;
    }
    for (TableId id : allTables()) {
        if (!heldByFirstRun(id)) continue;
        std::error_code ec;
        if (fs::exists(folder_ / relativeFile(id, false), ec)) return false;
    }
    return true;
}

Status TableSet::openTable(TableId id) {
    Table& t = table(id);
    OpenReport report;
    if (id == TableId::VIDD) {
        // The reference holds nothing of the user's: a bad file is simply
        // written again, and a second failure leaves the table closed.
        OpenOptions rewrite;
        rewrite.setAsideBroken = false;
        if (!t.open(fileOf(id), rewrite).ok() && writeDefaultActivityKinds(folder_).ok()) (void)t.open(fileOf(id), rewrite);
        return Status::done();
    }
    Status s = t.open(fileOf(id), {}, &report);
    outcomes_[static_cast<int>(id)] = report.outcome;
    if (!report.notice.empty()) notices_.push_back(report.notice);
    return s;
}

// A first load cut short is undone before any table of it opens, the
// archive's included: they open after these.
Status TableSet::openWorkingTables() {
    if (Status s = undoCutFirstLoad(folder_); !s.ok()) return s;
    for (TableId id : {TableId::OPU1, TableId::ODvig, TableId::OPU2, TableId::OStaj, TableId::OVznosy, TableId::OPU3,
                       TableId::ZMAN, TableId::VIDD, TableId::OSV, TableId::PackFiles})
        if (Status s = openTable(id); !s.ok()) return s;
    removeStaleSuperJournals();
    table(TableId::OVznosy).setAggregatesActive(true);
    return table(TableId::OVznosy).setFiltered(true);
}

Status TableSet::openArchiveTables() {
    for (TableId id : {TableId::APU1, TableId::ADvig, TableId::APU2, TableId::AStaj, TableId::AVznosy, TableId::APU3,
                       TableId::APach})
        if (Status s = openTable(id); !s.ok()) return s;
    removeStaleSuperJournals();
    table(TableId::AVznosy).setAggregatesActive(true);
    return Status::done();
}

// Opening the files rolled back their hot journals and deleted what was
// left of them; a super-journal that a commit stopped early left beside them
// goes now. One that lists a journal of a file not held is kept, so each
// set of tables opened clears what its own files left.
void TableSet::removeStaleSuperJournals() const {
    std::vector<fs::path> held;
    for (TableId id : allTables())
        if (table(id).holdsFile()) held.push_back(table(id).file());
    dataset::removeStaleSuperJournals(held);
}

void TableSet::closeAll() {
    for (TableId id : {TableId::OPU1, TableId::ODvig, TableId::OPU2, TableId::OStaj, TableId::OVznosy, TableId::OPU3,
                       TableId::ZMAN, TableId::VIDD, TableId::OSV, TableId::APU1, TableId::ADvig, TableId::APU2,
                       TableId::AStaj, TableId::AVznosy, TableId::APU3, TableId::APach, TableId::PackFiles}) {
        if (id == TableId::OVznosy || id == TableId::AVznosy) table(id).setAggregatesActive(false);
        table(id).close();
    }
}

void TableSet::setArchiveReadOnly(bool readOnly) {
    for (TableId id : allTables())
        if (isArchiveDocumentTable(id)) table(id).setReadOnly(readOnly);
}

// The working-set rows follow whichever header table the views show.
Status TableSet::bindViews(bool archive) {
    archiveShown_ = archive;
    Status result = table(TableId::ODvig).setMaster(view(View::PU2), col::IPU, col::IPU2);
    for (TableId id : {TableId::OStaj, TableId::OVznosy})
        if (Status s = table(id).setMaster(view(View::PU3), col::IPU, col::IPU3); result.ok()) result = std::move(s);
    return result;
}

Status TableSet::showWorkingSet() {
    setArchiveReadOnly(false);
    return bindViews(false);
}

Status TableSet::showArchive() {
    setArchiveReadOnly(true);
    Status result = bindViews(true);
    if (Status s = table(TableId::AVznosy).setFiltered(true); result.ok()) result = std::move(s);
    return result;
}

int TableSet::logicalFieldIndex(int code, int k) const {
    if (code == kPayer) return k;
    const auto& fields = logicalFields(code);
    if (k < 0 || k >= int(fields.size())) return -1;
    return table(viewTable(viewOfCode(code))).columnIndex(fields[std::size_t(k)]);
}

}  // namespace ambrel::tables
