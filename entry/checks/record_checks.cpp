/*
 * Runs the record checks of the payer, ПУ-1 documents, ПУ-2 headers with their movement rows, and
 * ПУ-3 headers with their service-period and amounts rows. Each check opens a RecordCheck scope,
 * sets the finding position and loads the record into the buffer. It then passes each field with
 * its related fields to the library and reports the returned list at that field, returning whether
 * any error was found. Duplicate numbers are tracked across records in a SeenNumbers the caller
 * owns. Rows take their type, period and year from their document.
 */
#include "record_checks.h"

#include "codec/cp1251.h"
#include "input_rules/text_rules.h"
#include "nortak.h"
#include "tables/columns.h"

namespace ambrel::checks {

namespace col = tables::col;

using namespace codec::literals;
using dataset::RowRef;
using dataset::Value;
using input_rules::latinLookAlike;

namespace {

// In ПУ-1 a number equal to this skips the duplicate check and both owner checks. In movement rows
// it skips only the owner check.
constexpr std::string_view kRefused = "00000000000000";  // a person who refused an insurance number
// Document types passed to the library: registration, individual information.
const std::string kRegistration{"Р"_w};
const std::string kIndividual{"И"_w};

// A kind of activity that one category of insured person requires and every
// other category forbids.
struct CategoryRule {
    // An empty second entry means the rule has a single category.
    std::string_view categories[2];
    std::string_view activity;
    // Both codes are reported at the category field through reportOwnCode.
    const char* missing;    // the category's document without the row
    const char* forbidden;  // another category's document with the row
};

// Category "04" without a "БЕЗРАБОТН" row gives 1133 unless the document is cancelling. Category
// "03" with such a row gives 1134.
const CategoryRule kCategoryRules[] = {
    {{"03", "11"}, "ДОГОВОР"_w, "1112", "1126"},
    {{"04", ""}, "БЕЗРАБОТН"_w, "1133", "1134"},
    {{"05", ""}, "УИК93"_w, "1135", "1136"},
};

}  // namespace

std::int64_t ipuOf(const RowRef& record) {
    // A missing row or a non-integer IPU gives 0.
    const Value ipu = record ? record.value(col::IPU) : Value();
    return ipu.kind() == Value::Kind::Integer ? ipu.asInteger() : 0;
}

// Numbers are compared upper-cased, so two spellings differing only in case count as duplicates.
// Only the first sight returns true.
bool SeenNumbers::firstTime(std::string_view number) { return numbers_.insert(codec::toUpper(number)).second; }

RecordChecks::RecordChecks(data_module::DataModule& data, Findings& findings) : data_(data), findings_(findings) {}

// The position of the record's findings and its fields in the buffer.
void RecordChecks::start(const RowRef& record, int form, std::int64_t parent) {
    // The field stays 0 until a check sets it. The buffer is indexed by the same field numbers
    // that check() uses.
    findings_.setPosition({ipuOf(record), 0, form, parent});
    buffer_.load(data_.tables(), form, record);
}

// The library call in the argument has already run when the field is set, so only the reporting
// depends on the position.
void RecordChecks::check(int k, const char* errorList) {
    findings_.setField(k);
    findings_.reportCheckResult(errorList);
}

// Logical field k of a document, as its text when the row's check runs.
std::string RecordChecks::fieldOf(const RowRef& document, int form, int k) const {
    // The document row is read directly, so logical field k is mapped to its column here, not
    // through the buffer.
    return document.text(data_.tables().logicalFieldIndex(form, k));
}

// A number that the register gives to a person of another name. The
// register's own filter hides no numbered person, so all its rows count.
void RecordChecks::checkOwner(int k, const std::string& number, const Person& holder) {
    // The register is built once, on the first call, and kept for this object's life. Rows with a
    // null number are skipped, and try_emplace keeps the first person found for a repeated number.
    if (!register_) {
        register_.emplace();
        const dataset::Table& persons = data_.table(tables::TableId::ZMAN);
        const int key = persons.columnIndex(col::CNZL), surname = persons.columnIndex(col::CFZL),
                  name = persons.columnIndex(col::CIZL), patronymic = persons.columnIndex(col::COZL);
        persons.forEach({}, dataset::Scope::AllRows, [&](const RowRef& row) {
            if (!row.value(key).isNull())
                register_->try_emplace(row.text(key), Person{row.text(surname), row.text(name), row.text(patronymic)});
        });
    }
    const auto owner = register_->find(number);
    if (owner == register_->end()) return;
    const Person& p = owner->second;
    // A number not in the register, or one whose register entry has exactly the same three names,
    // raises nothing.
    if (p.surname == holder.surname && p.name == holder.name && p.patronymic == holder.patronymic) return;
    findings_.setField(k);
    findings_.reportNumberOwner(p.surname + " " + p.name + " " + p.patronymic);
}

bool RecordChecks::payer() {
    const auto scope = findings_.recordCheck();
    findings_.setPosition({0, 0, tables::kPayer, -1});
    const dataset::Table& osv = data_.table(tables::TableId::OSV);
    // With the table closed or no current row, all 17 texts stay empty and every check sees empty
    // fields.
    const RowRef record = osv.isOpen() ? osv.current() : RowRef();
    std::string v[17];
    if (record)
        for (int k = 0; k < 17; ++k) v[k] = record.text(k);
    const auto V = [&](int k) { return v[k].c_str(); };
    // The payer's checks get empty strings for their related arguments.
    check(0, Check_00_RegNom(V(0), ""));
    check(1, CheckP_01_UNN(V(1)));
    check(2, CheckP_03_N(V(2)));
    check(4, CheckA_08_GOR(V(4), "", ""));
    check(5, CheckA_09_RAY(V(5)));
    check(6, CheckA_10_OBL(V(6)));
    check(7, CheckA_11_STRN(V(7), "", "", ""));
    check(8, CheckA_15_PKV(V(8), "", ""));
    check(9, CheckA_17_IND(V(9), "", ""));
    check(10, CheckA_18_ADDR(V(10), "", ""));
    check(11, CheckD_05_DPR(V(11), "", "", "", "", ""));
    check(12, CheckD_06_KODP(V(12), "", ""));
    check(14, Check_00_Tel(V(14)));
    check(15, Check_00_Tel(V(15)));
    return findings_.errorFound();
}

bool RecordChecks::pu1(const RowRef& document, SeenNumbers& seen) {
    const auto scope = findings_.recordCheck();
    start(document, tables::kPU1, -1);
    CheckBuffer& v = buffer_;
    // The number is normalized in the buffer itself, so the duplicate check, both owner checks and
    // the library all see the same text.
    v[15] = latinLookAlike(v[15]);
    if (!v[15].empty() && v[15] != kRefused) {
        if (!seen.firstTime(v[15])) {
            findings_.setField(15);
            // The duplicate is reported at the number's field before that field's library check
            // runs.
            findings_.reportOwnCode("1076");
        }
        checkOwner(15, v[15], {v[1], v[2], v[3]});
        // The owner of field 21 is checked against fields 22–24, and only when field 15 passed the
        // guard above.
        checkOwner(21, v[21], {v[22], v[23], v[24]});
    }
    const auto V = [&](int k) { return v.arg(k); };
    const char* type = V(0);
    const char* number = V(15);
    check(0, CheckA_01_TYP(type));
    check(1, CheckA_02_FIO(V(1), type, 1, 1));
    check(2, CheckA_02_FIO(V(2), type, 2, 1));
    check(3, CheckA_02_FIO(V(3), type, 3, 1));
    check(4, CheckA_05_POL(V(4), type, number));
    check(5, CheckA_06_GR(V(5), type, number));
    check(6, CheckA_07_DR(V(6), type, V(20), number));
    check(7, CheckA_08_GOR(V(7), type, number));
    check(8, CheckA_09_RAY(V(8)));
    check(9, CheckA_10_OBL(V(9)));
    check(10, CheckA_11_STRN(V(10), type, V(5), number));
    check(11, CheckA_12_PSER(V(11), type, V(5), V(12), number));
    check(12, CheckA_13_PNOM(V(12), type, V(5), number));
    check(13, CheckA_14_PDV(V(13), type, V(6), V(20), number));
    check(14, CheckA_15_PKV(V(14), type, number));
    check(15, CheckA_16_PLN(number, type, V(4), V(6), V(5), V(11)));
    check(16, CheckA_17_IND(V(16), type, number));
    check(17, CheckA_18_ADDR(V(17), type, number));
    check(18, Check_00_Tel(V(18)));
    check(19, Check_00_Tel(V(19)));
    check(20, Check_00_DDOC(V(20)));
    check(21, CheckA_22_SNom(V(21), type, V(4), V(25), number));
    check(22, CheckA_23_FIO(V(22), type, 1));
    check(23, CheckA_23_FIO(V(23), type, 2));
    check(24, CheckA_23_FIO(V(24), type, 3));
    check(25, CheckA_26_DR(V(25), type, V(20)));
    return findings_.errorFound();
}

bool RecordChecks::pu2Header(const RowRef& document) {
    const auto scope = findings_.recordCheck();
    start(document, tables::kPU2, -1);
    const auto V = [&](int k) { return buffer_.arg(k); };
    // Nothing in a ПУ-2 header is checked for duplicates; fields 1, 2 and 7 get no check.
    check(0, CheckC_01_TYP(V(0)));
    check(3, Check_00_Tel(V(3)));
    check(4, Check_00_DDOC(V(4)));
    check(5, Check_00_KVRT(V(5), V(0), V(4)));
    check(6, Check_00_YEAR(V(6), V(4)));
    return findings_.errorFound();
}

bool RecordChecks::movement(const RowRef& row, const RowRef& document, SeenNumbers& seen) {
    const auto scope = findings_.recordCheck();
    start(row, tables::kDvig, ipuOf(document));
    CheckBuffer& v = buffer_;
    // The owner check runs on the number as stored, before normalization, which happens only when
    // noPersonalNumbers() is false.
    if (v[3] != kRefused) checkOwner(3, v[3], {v[0], v[1], v[2]});
    if (!noPersonalNumbers()) v[3] = latinLookAlike(v[3]);
    // A refused number is not exempt here: two refused rows are reported as duplicates with 0077.
    if (!v[3].empty() && !seen.firstTime(v[3])) {
        findings_.setField(3);
        findings_.reportOwnCode("0077");
    }
    // Type, reporting period and year come from document fields 0, 5 and 6.
    const std::string type = fieldOf(document, tables::kPU2, 0);
    const std::string period = fieldOf(document, tables::kPU2, 5);
    const std::string year = fieldOf(document, tables::kPU2, 6);
    const auto V = [&](int k) { return v.arg(k); };
    check(0, CheckD_01_FIO(V(0), 1));
    check(1, CheckA_02_FIO(V(1), kRegistration.c_str(), 2, 0));
    check(2, CheckA_02_FIO(V(2), kRegistration.c_str(), 3, 0));
    // The number check receives 1 only when the document's type is registration.
    check(3, CheckD_04_SN(V(3), type == kRegistration ? 1 : 0));
    check(4, CheckD_05_DPR(V(4), type.c_str(), V(6), V(5), period.c_str(), year.c_str()));
    check(5, CheckD_06_KODP(V(5), type.c_str(), V(4)));
    check(6, CheckD_07_DUV(V(6), type.c_str(), period.c_str(), year.c_str()));
    check(8, CheckD_09_PRU(V(8), type.c_str()));
    return findings_.errorFound();
}

bool RecordChecks::pu3Header(const RowRef& document, std::span<const RowRef> serviceRows, SeenNumbers& seen) {
    const auto scope = findings_.recordCheck();
    start(document, tables::kPU3, -1);
    CheckBuffer& v = buffer_;
    if (!noPersonalNumbers()) v[1] = latinLookAlike(v[1]);
    // Duplicate numbers are reported only for categories "01" and "02".
    if (!v[1].empty() && (v[5] == "01" || v[5] == "02") && !seen.firstTime(v[1])) {
        findings_.setField(1);
        findings_.reportOwnCode("1095");
    }
    const auto V = [&](int k) { return v.arg(k); };
    check(0, CheckI_01_TYP(V(0)));
    check(1, CheckA_22_SNom(V(1), kIndividual.c_str(), "", "", ""));
    check(2, CheckD_01_FIO(V(2), 1));
    check(3, CheckA_02_FIO(V(3), kRegistration.c_str(), 2, 0));
    check(4, CheckA_02_FIO(V(4), kRegistration.c_str(), 3, 0));
    check(5, CheckI_07_KZL(V(5), V(0)));
    // Runs after the category's own check, and its findings stay at field 5.
    checkCategory(serviceRows);
    check(6, CheckI_08_NoD(V(6), V(5)));
    check(7, CheckI_09_DD(V(7), V(5)));
    check(10, Check_00_DDOC(V(10)));
    check(11, Check_00_KVRT(V(11), kIndividual.c_str(), V(10)));
    check(12, Check_00_YEAR(V(12), V(10)));
    return findings_.errorFound();
}

// The category against the kinds of activity of all the document's
// service-period rows, reported at the category.
void RecordChecks::checkCategory(std::span<const RowRef> serviceRows) {
    std::unordered_set<std::string> kinds;
    if (!serviceRows.empty()) {
        // The column index is looked up once in the first row's table and then used for every row.
        const int column = serviceRows.front().table().columnIndex(col::KVD);
        for (const RowRef& row : serviceRows) kinds.insert(row.text(column));
    }
    const std::string& category = buffer_[5];
    const bool cancelling = buffer_[0] == "О"_w;  // a cancelling document needs no rows
    findings_.setField(5);
    // One rule can report the missing code or the forbidden code, never both, because they need
    // opposite values of own.
    for (const CategoryRule& rule : kCategoryRules) {
        const bool present = kinds.contains(std::string(rule.activity));
        const bool own = category == rule.categories[0] || (!rule.categories[1].empty() && category == rule.categories[1]);
        if (own && !present && !cancelling) findings_.reportOwnCode(rule.missing);
        if (!own && present) findings_.reportOwnCode(rule.forbidden);
    }
    // This check ignores whether the document is cancelling.
    if ((kinds.contains(std::string("КОЛХОЗ"_w)) || kinds.contains(std::string("КОЛХОЗФАКТ"_w))) && category != "02")
        findings_.reportOwnCode("1127");
}

bool RecordChecks::amounts(const RowRef& row, const RowRef& document) {
    const auto scope = findings_.recordCheck();
    const tables::TableSet& t = data_.tables();
    // A row with all three amount fields null is not checked and returns false. Because the scope
    // cleared errorFound, errorFound() is false as well.
    if (row.value(t.logicalFieldIndex(tables::kVznosy, 1)).isNull() &&
        row.value(t.logicalFieldIndex(tables::kVznosy, 2)).isNull() &&
        row.value(t.logicalFieldIndex(tables::kVznosy, 3)).isNull())
        return false;
    start(row, tables::kVznosy, ipuOf(document));
    // Type, contract date and year come from document fields 0, 7 and 12.
    const std::string type = fieldOf(document, tables::kPU3, 0);
    const std::string contractDate = fieldOf(document, tables::kPU3, 7);
    const std::string year = fieldOf(document, tables::kPU3, 12);
    const auto V = [&](int k) { return buffer_.arg(k); };
    check(0, CheckN_01_M(V(0), V(1), V(2), contractDate.c_str(), year.c_str(), 0));
    check(1, CheckN_02_VP(V(1), V(2), V(3), type.c_str()));
    check(2, CheckN_03_BL(V(2)));
    check(3, CheckN_04_VZ(V(3), V(1)));
    return findings_.errorFound();
}

bool RecordChecks::service(const RowRef& row, const RowRef& document) {
    const auto scope = findings_.recordCheck();
    start(row, tables::kStaj, ipuOf(document));
    // Type, category, period and year come from document fields 0, 5, 11 and 12.
    const std::string type = fieldOf(document, tables::kPU3, 0);
    const std::string category = fieldOf(document, tables::kPU3, 5);
    const std::string period = fieldOf(document, tables::kPU3, 11);
    const std::string year = fieldOf(document, tables::kPU3, 12);
    const auto V = [&](int k) { return buffer_.arg(k); };
    check(0, CheckS_01_DNP(V(0), V(3), V(1), period.c_str(), year.c_str()));
    check(1, CheckS_02_DKP(V(1), V(3), period.c_str(), year.c_str()));
    check(2, CheckS_03_OKPD(V(2), V(3)));
    check(3, CheckS_04_VD(V(3), type.c_str(), category.c_str()));
    check(4, CheckS_05_PKZ(V(4), V(3)));
    check(5, CheckS_06_RN(V(5), V(3), V(2)));
    return findings_.errorFound();
}

}  // namespace ambrel::checks
