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

ColumnDef date(std::string name, std::string label) {
    ColumnDef c = dateColumn(std::move(name), std::move(label));
    c.editMask = kDateMask;
    return c;
}

ColumnDef year(std::string name, std::string label) {
    ColumnDef c = textColumn(std::move(name), 4, std::move(label));
    c.editMask = kYearMask;
    return c;
}

ColumnDef amount(std::string name, std::string label) {
    ColumnDef c = int32Column(std::move(name), std::move(label));
    c.displayFormat = kAmountDisplay;
    c.editFormat = kAmountEdit;
    return c;
}

ColumnDef stamp(const char* name) { return hidden(dateTimeColumn(name)); }
ColumnDef key(const char* name) { return hidden(autoIncColumn(name)); }
ColumnDef link(const char* name) { return hidden(int32Column(name)); }
ColumnDef status() { return hidden(textColumn("CSTATUS", 1)); }

std::vector<ColumnDef> pu1(bool archive) {
    std::vector<ColumnDef> c = {
        textColumn("CTIPF", 1, "Тип"),
        textColumn("CFZL", 28, "Фамилия"),
        textColumn("CIZL", 28, "Имя"),
        textColumn("COZL", 28, "Отчество"),
        textColumn("CPZL", 1, "Пол"),
        textColumn("CGRZL", 1, archive ? "Гражданин РБ" : "Гр. РБ"),
        date("DRZL", "Дата рождения"),
        textColumn("CMRPUN", 28, archive ? "Город (село,дер.)" : "Город (село, дер.)"),
        textColumn("CMRRAY", 28, "Район"),
        textColumn("CMROBL", 28, archive ? "Область (край,республика)" : "Область"),
        textColumn("CMRSTRAN", 28, "Страна"),
        textColumn("CPASSER", 10, "Серия"),
        // 20 in both sets: a passport number cut to 9 would be corrupted.
        textColumn("NPASNOM", 20, "Номер"),
        date("DPASDVYD", "Дата выдачи"),
        textColumn("CPASNVYD", 56, "Кем выдан"),
        textColumn("CPASLNOM", 14, "Личный номер"),
        textColumn("NPINDEX", archive ? 6 : 10, "Индекс"),
        textColumn("CPADRES", 84, "Адрес"),
        textColumn("CRTEL", 11, "Тел. раб."),
        textColumn("CDTEL", 11, "Тел. дом."),
        date("DDOC", "Дата заполнения"),
        textColumn("CSSSNZL", 14, "Страховой номер"),
        textColumn("CSSSFZL", 28, "Фамилия"),
        textColumn("CSSSIZL", 28, "Имя"),
        textColumn("CSSSOZL", 28, "Отчество"),
        date("DSSSRZL", "Дата рождения"),
    };
    if (archive) {
        c.push_back(link("IPACH"));
        c.push_back(stamp("DCREATE"));
        c.push_back(stamp("DEDIT"));
        c.push_back(key("IPU"));
        c.push_back(status());
    } else {
        c.push_back(stamp("DCREATE"));
        c.push_back(stamp("DEDIT"));
        c.push_back(key("IPU"));
        c.push_back(status());
        c.push_back(hidden(textColumn("NOMPACH", 5)));
        c.push_back(hidden(textColumn("GODPACH", 4)));
    }
    return c;
}

// The tail of a ПУ-2 or ПУ-3 header after its own columns.
void headerTail(std::vector<ColumnDef>& c, bool archive) {
    c.push_back(stamp("DCREATE"));
    c.push_back(stamp("DEDIT"));
    c.push_back(key("IPU"));
    if (archive) {
        c.push_back(link("IPACH"));
        c.push_back(status());
    } else {
        c.push_back(status());
        c.push_back(hidden(textColumn("NOMPACH", 5)));
        c.push_back(hidden(textColumn("GODPACH", 4)));
    }
}

// A row's own key and its document's link, in the order each set's files hold them.
void rowKeys(std::vector<ColumnDef>& c, bool archive, const char* documentLink) {
    if (archive) {
        c.push_back(key("IPU"));
        c.push_back(link(documentLink));
    } else {
        c.push_back(link(documentLink));
        c.push_back(key("IPU"));
    }
}

std::vector<ColumnDef> pu2(bool archive) {
    std::vector<ColumnDef> c = {
        textColumn("CTIPF", 1, "Тип"),
        hidden(date("DNPER", "Дата начала периода")),
        hidden(date("DKPER", "Дата конца периода")),
        textColumn("CTELNAN", 11, "Телефон"),
        date("DDOC", "Дата заполнения"),
        textColumn("PERIOD", 4, "Кварталы"),
        year("GOD", "Год"),
    };
    headerTail(c, archive);
    return c;
}

std::vector<ColumnDef> dvig(bool archive) {
    std::vector<ColumnDef> c = {
        textColumn("CFZL", 28, "Фамилия"),
        textColumn("CIZL", 28, "Имя"),
        textColumn("COZL", 28, "Отчество"),
        textColumn("CNZL", 14, "Страховой номер"),
        date("DPRI", "Дата приёма"),
        textColumn("NKVDP", 2, "Код вида дог."),
        date("DUVOL", "Дата увольнения"),
        hidden(textColumn("NKVDU", 2, "Код вида дог.")),
        textColumn("NKPU", 1, "Код причины ув."),
        stamp("DCREATE"),
        stamp("DEDIT"),
    };
    rowKeys(c, archive, "IPU2");
    return c;
}

std::vector<ColumnDef> pu3(bool archive) {
    std::vector<ColumnDef> c = {
        textColumn("CTIPF", 1, "Тип"),
        textColumn("CNZL", 14, "Страховой номер"),
        textColumn("CFZL", 28, "Фамилия"),
        textColumn("CIZL", 28, "Имя"),
        textColumn("COZL", 28, "Отчество"),
        textColumn("CKKZL", 2, "Код категории ЗЛ"),
        textColumn("CNDOG", 8, "№ дог."),
        date("DDOG", "Дата дог."),
        hidden(date("DNPER", "Дата начала периода")),
        hidden(date("DKPER", "Дата конца периода")),
        date("DDOC", "Дата заполнения"),
        textColumn("PERIOD", 4, "Кварталы"),
        year("GOD", "Год"),
    };
    headerTail(c, archive);
    return c;
}

std::vector<ColumnDef> staj(bool archive) {
    std::vector<ColumnDef> c = {
        date("DNPRAB", "Дата начала раб."),
        date("DNKRAB", "Дата окончания раб."),
        textColumn("KOKPD", 5, "Код профессии по ОКПД"),
        textColumn("KVD", 10, "Вид деятельности (код)"),
        textColumn("POKAZ", 4, "Показатель"),
        textColumn("RDN", 2, "Дн"),
        stamp("DCREATE"),
        stamp("DEDIT"),
    };
    rowKeys(c, archive, "IPU3");
    return c;
}

std::vector<ColumnDef> vznosy() {
    ColumnDef mon = textColumn("MON", 10, "Месяц");
    mon.calculated = true;
    return {
        mon,
        hidden(int16Column("MONTH", "Месяц")),
        amount("VYPLAT", "Выплат, на кот. начисл. страховые взносы"),
        amount("BOLNICH", "Пособий по врем. нетрудоспособности"),
        amount("STVZNOS", "Страховых взносов"),
        stamp("DCREATE"),
        stamp("DEDIT"),
        key("IPU"),
        link("IPU3"),
    };
}

std::vector<ColumnDef> pach() {
    return {
        key("IPACH"),
        textColumn("GODPACH", 4, "Год"),
        textColumn("NOMPACH", 5, "Номер"),
        textColumn("TYPD", 4, "Тип документов"),
        stamp("DCREATE"),
        stamp("DEDIT"),
    };
}

std::vector<ColumnDef> osv() {
    ColumnDef npach = int32Column("NPACH", "Номер текущей пачки");
    npach.bounds = Bounds{1, 99999};
    npach.defaultValue = Value::integer(1);
    ColumnDef percent = floatColumn("PERCENT", "Тариф страхового взноса %");
    percent.bounds = Bounds{0, 99.99};
    percent.defaultValue = Value::real(36);
    percent.displayFormat = percent.editFormat = "#0.00";
    return {
        textColumn("NKPL", 9, "Регистрационный номер"),
        textColumn("NKODUNN", 9, "Идентификационный код (УНН)"),
        textColumn("CNPL", 255, "Наименование работодателя"),
        npach,
        textColumn("CMRPUN", 28, "Город ( село, дер.)"),
        textColumn("CMRRAY", 28, "Район"),
        textColumn("CMROBL", 28, "Область"),
        textColumn("CMRSTRAN", 28, "Страна"),
        textColumn("CPASNVYD", 56, "Кем выдан"),
        textColumn("NPINDEX", 6, "Индекс"),
        textColumn("CPADRES", 84, "Адрес"),
        date("DPRI", "Дата"),
        textColumn("NKVDP", 2, "Вид договора"),
        hidden(textColumn("SNPACH", 5)),
        textColumn("TELOK", 11, "Отдел кадров"),
        textColumn("TELB", 11, "Бухгалтерия"),
        percent,
    };
}

std::vector<ColumnDef> zman() {
    return {
        textColumn("CNZL", 14, "Страховой номер"),
        textColumn("CFZL", 28, "Фамилия"),
        textColumn("CIZL", 28, "Имя"),
        textColumn("COZL", 28, "Отчество"),
        date("DPRI", "Дата приёма"),
        date("DUVL", "Дата увольн."),
    };
}

std::vector<ColumnDef> vidd() {
    return {
        textColumn("KVD", 10, "Код вида деятельности"),
        textColumn("NAMEVD", 50, "Пояснение"),
        textColumn("DPSW", 2, "Доп. сведения"),
    };
}

}  // namespace

std::string_view tableName(TableId id) {
    static constexpr std::array<std::string_view, kTableCount> names = {
        "TableOPU1", "TableODvig", "TableOPU2", "TableOStaj", "TableOVznosy", "TableOPU3", "TableZMAN", "TableVIDD",
        "TableOSV",  "TableAPU1",  "TableADvig", "TableAPU2", "TableAStaj",  "TableAVznosy", "TableAPU3", "TableAPach",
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
    }
    s.keepTrailingBlanks = id == TableId::OPU3;
    return s;
}

std::vector<std::string> defaultOrder(TableId id) {
    switch (id) {
        case TableId::OPU1: return {"CFZL", "CIZL", "COZL", "IPU"};
        case TableId::APU1: return {"IPACH", "CFZL", "CIZL", "COZL", "IPU"};
        case TableId::OPU2: return {"CTIPF"};
        case TableId::APU2: return {"IPACH", "DNPER", "DKPER"};
        case TableId::ODvig:
        case TableId::ADvig: return {"IPU2", "CFZL", "CIZL", "COZL"};
        case TableId::OPU3: return {"CTIPF", "CFZL", "CIZL", "COZL"};
        case TableId::APU3: return {"IPACH", "CFZL", "CIZL", "COZL"};
        case TableId::OStaj:
        case TableId::AStaj: return {"IPU3", "DNPRAB", "DNKRAB"};
        case TableId::OVznosy:
        case TableId::AVznosy: return {"IPU3", "MONTH"};
        case TableId::APach: return {"GODPACH", "NOMPACH", "IPACH"};
        case TableId::ZMAN: return {"CFZL", "CIZL", "COZL"};
        case TableId::OSV:
        case TableId::VIDD: return {};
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
