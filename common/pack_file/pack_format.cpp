#include "pack_file/pack_format.h"

#include <array>
#include <string>

#include "codec/cp1251.h"

namespace packfile {

using namespace codec::literals;

namespace {

// How one kind of record is laid out: its tag, its letter in the check report,
// its fields and the records it may follow.
struct RecordLayout {
    std::string_view tag;
    char letter;
    // Field counts in "1.0", "1.1", "1.2" and "1.3".
    std::array<int, 4> fieldCounts;
    // Field marks of the widest layout, one character per field from field 1:
    // '.' none, 'Z' zero is empty, 'O' optional.
    std::string_view marks;
    std::span<const Record> predecessors;
    std::span<const std::string_view> names;
};

constexpr Record kAfterHeader[] = {Record::Header};
constexpr Record kAfterPack[] = {Record::Pack};
constexpr Record kAfterPu1[] = {Record::DocType, Record::Pu1};
constexpr Record kAfterPu2[] = {Record::DocType, Record::Movement, Record::Pu1};
constexpr Record kAfterMovement[] = {Record::Pu2, Record::Movement};
constexpr Record kAfterPu3[] = {Record::DocType, Record::Accrual, Record::Seniority, Record::Pu3};
constexpr Record kAfterAccrual[] = {Record::Pu3, Record::Accrual};
constexpr Record kAfterSeniority[] = {Record::Pu3, Record::Accrual, Record::Seniority};

constexpr std::string_view kPackNames[] = {
    "Тип записи"_w,
    "УНН предприятия"_w,
    "Регистрационный номер предприятия"_w,
    "Наименование предриятия"_w,
    "Номер пачки"_w,
    "Дата начала периода"_w,
    "Дата конца периода"_w,
    "Количество типов документов"_w,
};

constexpr std::string_view kDocTypeNames[] = {
    "Тип записи"_w,
    "Код формы (тип ЭД)"_w,
    "Число док. данного типа в пачке"_w,
    "Сумма по пачке выплат"_w,
    "Сумма по пачке пособий"_w,
    "Сумма по пачке страховых взносов"_w,
};

constexpr std::string_view kPu1Names[] = {
    "Тип записи"_w,
    "Тип формы"_w,
    "Регистрационный номер предприятия"_w,
    "Фамилия"_w,
    "Имя"_w,
    "Отчество"_w,
    "Пол"_w,
    "Гражданство"_w,
    "Дата рождения"_w,
    "Место рождения: город (село,дер.)"_w,
    "Место рождения: район"_w,
    "Место рождения: область (край,республика)"_w,
    "Место рождения: страна"_w,
    "Паспорт: серия"_w,
    "Паспорт: номер"_w,
    "Паспорт: дата выдачи"_w,
    "Паспорт: кем выдан"_w,
    "Паспорт: Личный номер"_w,
    "Место постоянного жительства: индекс"_w,
    "Место постоянного жительства: адрес"_w,
    "Телефоны: служебный"_w,
    "Телефоны: домашний"_w,
    "Дата заполнения"_w,
    "Страховой номер"_w,
    "Фамилия"_w,
    "Имя"_w,
    "Отчество"_w,
    "Дата рождения"_w,
};

constexpr std::string_view kPu2Names[] = {
    "Тип записи"_w,
    "Тип формы"_w,
    "Регистрационный номер предприятия"_w,
    "Дата начала периода"_w,
    "Дата конца периода"_w,
    "Количество"_w,
    "Телефон"_w,
    "Дата заполнения"_w,
    "Кварталы"_w,
    "Год"_w,
};

constexpr std::string_view kMovementNames[] = {
    "Тип записи"_w,
    "Фамилия"_w,
    "Инициалы: Имя"_w,
    "Инициалы: Отчество"_w,
    "Страховой номер"_w,
    "Дата приема на работу"_w,
    "Прием на работу: код вида договора"_w,
    "Дата увольнения с работы"_w,
    "Увольнение: код вида договора"_w,
    "Увольнение: причина"_w,
};

constexpr std::string_view kPu3Names[] = {
    "Тип записи"_w,
    "Тип формы"_w,
    "Регистрационный номер предприятия"_w,
    "Страховой номер"_w,
    "Фамилия"_w,
    "Инициалы: Имя"_w,
    "Инициалы: Отчество"_w,
    "Код категории застрахованного лица"_w,
    "Номер договора"_w,
    "Дата заключения договора"_w,
    "Отчетный период: Начало"_w,
    "Отчетный период: Конец"_w,
    "Итого: Выплат"_w,
    "Итого: Пособий"_w,
    "Итого: Страхрвых взносов"_w,
    "Число записей о начислениях"_w,
    "Число записей о стаже"_w,
    "Дата заполнения"_w,
    "Кварталы"_w,
    "Год"_w,
};

constexpr std::string_view kAccrualNames[] = {
    "Тип записи"_w,
    "Номер месяца"_w,
    "Выплат"_w,
    "Пособий"_w,
    "Страховых взносов"_w,
};

constexpr std::string_view kSeniorityNames[] = {
    "Тип записи"_w,
    "Период работы: Начало"_w,
    "Период работы: Конец"_w,
    "Код профессии (должности) по ОКПД"_w,
    "Вид деятельности (код)"_w,
    "Доп. свед.: Показатель"_w,
    "Доп. свед.: Раб. неделя (в днях)"_w,
};

// In "1.0" the pack description has no УНН: every later field, and its
// mark, stands one position lower.
constexpr std::string_view kPackMarksV1_0 = "...Z..Z";

constexpr RecordLayout kRecords[kRecordCount] = {
    {"ЗГЛВ"_w, ' ', {2, 2, 2, 2}, "..", {}, {}},
    {"ПАЧК"_w, "П"_w[0], {7, 8, 8, 8}, "....Z..Z", kAfterHeader, kPackNames},
    {"ТИПД"_w, "Т"_w[0], {3, 3, 6, 6}, "..ZZZZ", kAfterPack, kDocTypeNames},
    {"ПУ-1"_w, "А"_w[0], {28, 28, 28, 28}, "..O...............O.........", kAfterPu1, kPu1Names},
    {"ПУ-2"_w, "С"_w[0], {8, 8, 8, 10}, "..O..O....", kAfterPu2, kPu2Names},
    {"ДВИЖ"_w, "Д"_w[0], {10, 10, 10, 10}, "......O.OO", kAfterMovement, kMovementNames},
    {"ПУ-3"_w, "И"_w[0], {18, 18, 18, 20}, "............OOOOO...", kAfterPu3, kPu3Names},
    {"НЧСЛ"_w, "Н"_w[0], {5, 5, 5, 5}, ".....", kAfterAccrual, kAccrualNames},
    {"СТАЖ"_w, "Р"_w[0], {7, 7, 7, 7}, "...O.OO", kAfterSeniority, kSeniorityNames},
};

constexpr std::string_view kVersions[] = {"1.0", "1.1", "1.2", "1.3"};

const RecordLayout& layoutOf(Record record) { return kRecords[static_cast<int>(record)]; }

}  // namespace

std::string_view tag(Record record) { return layoutOf(record).tag; }

std::optional<Record> recordOfTag(std::string_view tag) {
    for (int i = 0; i < kRecordCount; ++i)
        if (kRecords[i].tag == tag) return static_cast<Record>(i);
    return std::nullopt;
}

std::span<const Record> allowedPredecessors(Record record) { return layoutOf(record).predecessors; }

char recordLetter(Record record) { return layoutOf(record).letter; }

std::string_view versionText(Version version) { return kVersions[static_cast<int>(version)]; }

std::optional<Version> versionOf(std::string_view text) {
    for (int i = 0; i < 4; ++i)
        if (kVersions[i] == text) return static_cast<Version>(i);
    return std::nullopt;
}

int fieldCount(Record record, Version version) { return layoutOf(record).fieldCounts[static_cast<int>(version)]; }

FieldMark fieldMark(Record record, Version version, int field) {
    if (field < 1 || field > fieldCount(record, version)) return FieldMark::None;
    const std::string_view marks =
        record == Record::Pack && version == Version::V1_0 ? kPackMarksV1_0 : layoutOf(record).marks;
    switch (marks[field - 1]) {
        case 'Z': return FieldMark::ZeroIsEmpty;
        case 'O': return FieldMark::Optional;
        default: return FieldMark::None;
    }
}

std::span<const std::string_view> fieldNames(Record record) { return layoutOf(record).names; }

std::string_view fieldName(Record record, int field) {
    const auto names = fieldNames(record);
    return field >= 1 && static_cast<std::size_t>(field) <= names.size() ? names[field - 1] : std::string_view();
}

std::string packFileName(int packNumber, bool withoutPersonalNumbers) {
    return packFileName(std::to_string(packNumber), withoutPersonalNumbers);
}

std::string packFileName(std::string_view packNumber, bool withoutPersonalNumbers) {
    constexpr std::size_t kDigits = 5;
    std::string name(packNumber.size() < kDigits ? kDigits - packNumber.size() : 0, '0');
    name += packNumber;
    name += withoutPersonalNumbers ? ".ver" : ".txt";
    return name;
}

}  // namespace packfile
