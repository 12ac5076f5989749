#include "document_tables.h"

#include <utility>

namespace ambrel::tables {
namespace {

using namespace dataset;

constexpr const char* kDateMask = "!99/99/0000;1;_";
constexpr const char* kYearMask = "!9999;0;_";
constexpr const char* kAmountDisplay = "#,;;0";
constexpr const char* kAmountEdit = "#;;0";

bool isArchive(TableId id) {
    return id >= TableId::APU1 && id <= TableId::APach;
}

ColumnDef date(Column name, std::string label) {
    ColumnDef c = dateColumn(name, std::move(label));
    c.editMask = kDateMask;
    return c;
}

ColumnDef year(Column name, std::string label) {
    ColumnDef c = textColumn(name, 4, std::move(label));
    c.editMask = kYearMask;
    return c;
}

ColumnDef amount(Column name, std::string label) {
    ColumnDef c = int32Column(name, std::move(label));
    c.displayFormat = kAmountDisplay;
    c.editFormat = kAmountEdit;
    return c;
}

ColumnDef stamp(Column name) { return hidden(dateTimeColumn(name)); }
ColumnDef key(Column name) { return hidden(autoIncColumn(name)); }
ColumnDef link(Column name) { return hidden(int32Column(name)); }
ColumnDef status() { return hidden(textColumn(col::CSTATUS, 1)); }

std::vector<ColumnDef> pu1(bool archive) {
    std::vector<ColumnDef> c = {
        textColumn(col::CTIPF, 1, "Тип"),
        textColumn(col::CFZL, 28, "Фамилия"),
        textColumn(col::CIZL, 28, "Имя"),
        textColumn(col::COZL, 28, "Отчество"),
        textColumn(col::CPZL, 1, "Пол"),
        textColumn(col::CGRZL, 1, archive ? "Гражданин РБ" : "Гр. РБ"),
        date(col::DRZL, "Дата рождения"),
        textColumn(col::CMRPUN, 28, archive ? "Город (село,дер.)" : "Город (село, дер.)"),
        textColumn(col::CMRRAY, 28, "Район"),
        textColumn(col::CMROBL, 28, archive ? "Область (край,республика)" : "Область"),
        textColumn(col::CMRSTRAN, 28, "Страна"),
        textColumn(col::CPASSER, 10, "Серия"),
        // 20 in both sets: a passport number cut to 9 would be corrupted.
        textColumn(col::NPASNOM, 20, "Номер"),
        date(col::DPASDVYD, "Дата выдачи"),
        textColumn(col::CPASNVYD, 56, "Кем выдан"),
        textColumn(col::CPASLNOM, 14, "Личный номер"),
        textColumn(col::NPINDEX, archive ? 6 : 10, "Индекс"),
        textColumn(col::CPADRES, 84, "Адрес"),
        textColumn(col::CRTEL, 11, "Тел. раб."),
        textColumn(col::CDTEL, 11, "Тел. дом."),
        date(col::DDOC, "Дата заполнения"),
        textColumn(col::CSSSNZL, 14, "Страховой номер"),
        textColumn(col::CSSSFZL, 28, "Фамилия"),
        textColumn(col::CSSSIZL, 28, "Имя"),
        textColumn(col::CSSSOZL, 28, "Отчество"),
        date(col::DSSSRZL, "Дата рождения"),
    };
    if (archive) {
        c.push_back(link(col::IPACH));
        c.push_back(stamp(col::DCREATE));
        c.push_back(stamp(col::DEDIT));
        c.push_back(key(col::IPU));
        c.push_back(status());
    } else {
        c.push_back(stamp(col::DCREATE));
        c.push_back(stamp(col::DEDIT));
        c.push_back(key(col::IPU));
        c.push_back(status());
        c.push_back(hidden(textColumn(col::NOMPACH, 5)));
        c.push_back(hidden(textColumn(col::GODPACH, 4)));
    }
    return c;
}

// The tail of a ПУ-2 or ПУ-3 header after its own columns.
void headerTail(std::vector<ColumnDef>& c, bool archive) {
    c.push_back(stamp(col::DCREATE));
    c.push_back(stamp(col::DEDIT));
    c.push_back(key(col::IPU));
    if (archive) {
        c.push_back(link(col::IPACH));
        c.push_back(status());
    } else {
        c.push_back(status());
        c.push_back(hidden(textColumn(col::NOMPACH, 5)));
        c.push_back(hidden(textColumn(col::GODPACH, 4)));
    }
}

// A row's own key and its document's link, in the order each set's files hold them.
void rowKeys(std::vector<ColumnDef>& c, bool archive, Column documentLink) {
    if (archive) {
        c.push_back(key(col::IPU));
        c.push_back(link(documentLink));
    } else {
        c.push_back(link(documentLink));
        c.push_back(key(col::IPU));
    }
}

std::vector<ColumnDef> pu2(bool archive) {
    std::vector<ColumnDef> c = {
        textColumn(col::CTIPF, 1, "Тип"),
        hidden(date(col::DNPER, "Дата начала периода")),
        hidden(date(col::DKPER, "Дата конца периода")),
        textColumn(col::CTELNAN, 11, "Телефон"),
        date(col::DDOC, "Дата заполнения"),
        textColumn(col::PERIOD, 4, "Кварталы"),
        year(col::GOD, "Год"),
    };
    headerTail(c, archive);
    return c;
}

std::vector<ColumnDef> dvig(bool archive) {
    std::vector<ColumnDef> c = {
        textColumn(col::CFZL, 28, "Фамилия"),
        textColumn(col::CIZL, 28, "Имя"),
        textColumn(col::COZL, 28, "Отчество"),
        textColumn(col::CNZL, 14, "Страховой номер"),
        date(col::DPRI, "Дата приёма"),
        textColumn(col::NKVDP, 2, "Код вида дог."),
        date(col::DUVOL, "Дата увольнения"),
        hidden(textColumn(col::NKVDU, 2, "Код вида дог.")),
        textColumn(col::NKPU, 1, "Код причины ув."),
        stamp(col::DCREATE),
        stamp(col::DEDIT),
    };
    rowKeys(c, archive, col::IPU2);
    return c;
}

std::vector<ColumnDef> pu3(bool archive) {
    std::vector<ColumnDef> c = {
        textColumn(col::CTIPF, 1, "Тип"),
        textColumn(col::CNZL, 14, "Страховой номер"),
        textColumn(col::CFZL, 28, "Фамилия"),
        textColumn(col::CIZL, 28, "Имя"),
        textColumn(col::COZL, 28, "Отчество"),
        textColumn(col::CKKZL, 2, "Код категории ЗЛ"),
        textColumn(col::CNDOG, 8, "№ дог."),
        date(col::DDOG, "Дата дог."),
        hidden(date(col::DNPER, "Дата начала периода")),
        hidden(date(col::DKPER, "Дата конца периода")),
        date(col::DDOC, "Дата заполнения"),
        textColumn(col::PERIOD, 4, "Кварталы"),
        year(col::GOD, "Год"),
    };
    headerTail(c, archive);
    return c;
}

std::vector<ColumnDef> staj(bool archive) {
    std::vector<ColumnDef> c = {
        date(col::DNPRAB, "Дата начала раб."),
        date(col::DNKRAB, "Дата окончания раб."),
        textColumn(col::KOKPD, 5, "Код профессии по ОКПД"),
        textColumn(col::KVD, 10, "Вид деятельности (код)"),
        textColumn(col::POKAZ, 4, "Показатель"),
        textColumn(col::RDN, 2, "Дн"),
        stamp(col::DCREATE),
        stamp(col::DEDIT),
    };
    rowKeys(c, archive, col::IPU3);
    return c;
}

std::vector<ColumnDef> vznosy() {
    ColumnDef mon = textColumn(col::MON, 10, "Месяц");
    mon.calculated = true;
    return {
        mon,
        hidden(int16Column(col::MONTH, "Месяц")),
        amount(col::VYPLAT, "Выплат, на кот. начисл. страховые взносы"),
        amount(col::BOLNICH, "Пособий по врем. нетрудоспособности"),
        amount(col::STVZNOS, "Страховых взносов"),
        stamp(col::DCREATE),
        stamp(col::DEDIT),
        key(col::IPU),
        link(col::IPU3),
    };
}

std::vector<ColumnDef> pach() {
    return {
        key(col::IPACH),
        textColumn(col::GODPACH, 4, "Год"),
        textColumn(col::NOMPACH, 5, "Номер"),
        textColumn(col::TYPD, 4, "Тип документов"),
        stamp(col::DCREATE),
        stamp(col::DEDIT),
    };
}

std::vector<ColumnDef> osv() {
    ColumnDef npach = int32Column(col::NPACH, "Номер текущей пачки");
    npach.bounds = Bounds{1, 99999};
    npach.defaultValue = Value::integer(1);
    ColumnDef percent = floatColumn(col::PERCENT, "Тариф страхового взноса %");
    percent.bounds = Bounds{0, 99.99};
    percent.defaultValue = Value::real(36);
    percent.displayFormat = percent.editFormat = "#0.00";
    return {
        textColumn(col::NKPL, 9, "Регистрационный номер"),
        textColumn(col::NKODUNN, 9, "Идентификационный код (УНН)"),
        textColumn(col::CNPL, 255, "Наименование работодателя"),
        npach,
        textColumn(col::CMRPUN, 28, "Город ( село, дер.)"),
        textColumn(col::CMRRAY, 28, "Район"),
        textColumn(col::CMROBL, 28, "Область"),
        textColumn(col::CMRSTRAN, 28, "Страна"),
        textColumn(col::CPASNVYD, 56, "Кем выдан"),
        textColumn(col::NPINDEX, 6, "Индекс"),
        textColumn(col::CPADRES, 84, "Адрес"),
        date(col::DPRI, "Дата"),
        textColumn(col::NKVDP, 2, "Вид договора"),
        hidden(textColumn(col::SNPACH, 5)),
        textColumn(col::TELOK, 11, "Отдел кадров"),
        textColumn(col::TELB, 11, "Бухгалтерия"),
        percent,
    };
}

std::vector<ColumnDef> zman() {
    return {
        textColumn(col::CNZL, 14, "Страховой номер"),
        textColumn(col::CFZL, 28, "Фамилия"),
        textColumn(col::CIZL, 28, "Имя"),
        textColumn(col::COZL, 28, "Отчество"),
        date(col::DPRI, "Дата приёма"),
        date(col::DUVL, "Дата увольн."),
    };
}

std::vector<ColumnDef> vidd() {
    return {
        textColumn(col::KVD, 10, "Код вида деятельности"),
        textColumn(col::NAMEVD, 50, "Пояснение"),
        textColumn(col::DPSW, 2, "Доп. сведения"),
    };
}

std::vector<ColumnDef> packFiles() {
    return {
        int32Column(col::NFILE, "Номер файла"),
        textColumn(col::COWNER, 1, "Чья пачка"),
        int32Column(col::NOWNER, "Пачка"),
        textColumn(col::CSTATE, 1, "Состояние"),
        addedLater(int32Column(col::NSIZE, "Размер")),
        addedLater(textColumn(col::CDIGEST, 64, "Сумма SHA-256")),
        key(col::IPU),
    };
}

}  // namespace

std::string_view tableName(TableId id) {
    static constexpr std::array<std::string_view, kTableCount> names = {
        "TableOPU1", "TableODvig", "TableOPU2", "TableOStaj", "TableOVznosy", "TableOPU3", "TableZMAN", "TableVIDD",
        "TableOSV",  "TableAPU1",  "TableADvig", "TableAPU2", "TableAStaj",  "TableAVznosy", "TableAPU3", "TableAPach",
        "TablePackFiles",
    };
    return names[static_cast<int>(id)];
}

Schema schemaOf(TableId id) {
    Schema s;
    s.name = std::string(tableName(id));
    const bool archive = isArchive(id);
    switch (id) {
        case TableId::OPU1:
        case TableId::APU1: s.columns = pu1(archive); break;
        case TableId::OPU2:
        case TableId::APU2: s.columns = pu2(archive); break;
        case TableId::ODvig:
        case TableId::ADvig: s.columns = dvig(archive); break;
        case TableId::OPU3:
        case TableId::APU3: s.columns = pu3(archive); break;
        case TableId::OStaj:
        case TableId::AStaj: s.columns = staj(archive); break;
        case TableId::OVznosy:
        case TableId::AVznosy: s.columns = vznosy(); break;
        case TableId::APach: s.columns = pach(); break;
        case TableId::OSV: s.columns = osv(); break;
        case TableId::ZMAN: s.columns = zman(); break;
        case TableId::VIDD: s.columns = vidd(); break;
        case TableId::PackFiles: s.columns = packFiles(); break;
    }
    s.keepTrailingBlanks = id == TableId::OPU3;
    return s;
}

std::vector<std::string> defaultOrder(TableId id) {
    switch (id) {
        case TableId::OPU1: return {col::CFZL, col::CIZL, col::COZL, col::IPU};
        case TableId::APU1: return {col::IPACH, col::CFZL, col::CIZL, col::COZL, col::IPU};
        case TableId::OPU2: return {col::CTIPF};
        case TableId::APU2: return {col::IPACH, col::DNPER, col::DKPER};
        case TableId::ODvig:
        case TableId::ADvig: return {col::IPU2, col::CFZL, col::CIZL, col::COZL};
        case TableId::OPU3: return {col::CTIPF, col::CFZL, col::CIZL, col::COZL};
        case TableId::APU3: return {col::IPACH, col::CFZL, col::CIZL, col::COZL};
        case TableId::OStaj:
        case TableId::AStaj: return {col::IPU3, col::DNPRAB, col::DNKRAB};
        case TableId::OVznosy:
        case TableId::AVznosy: return {col::IPU3, col::MONTH};
        case TableId::APach: return {col::GODPACH, col::NOMPACH, col::IPACH};
        case TableId::ZMAN: return {col::CFZL, col::CIZL, col::COZL};
        case TableId::OSV:
        case TableId::VIDD: return {};
        case TableId::PackFiles: return {col::NFILE};
    }
    return {};
}

std::array<std::filesystem::path, 2> dataFolders(bool noPersonalNumbers) {
    if (noPersonalNumbers) return {"VOPER", "VARXIV"};
    return {"OPER", "ARXIV"};
}

std::filesystem::path relativeFile(TableId id, bool noPersonalNumbers) {
    const bool shared = id == TableId::OSV || id == TableId::VIDD;
    const auto folders = dataFolders(noPersonalNumbers && !shared);
    return folders[isArchive(id) ? 1 : 0] / (std::string(tableName(id)) + ".cds");
}

}  // namespace ambrel::tables
