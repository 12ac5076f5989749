/*
 * Keeps the findings of field and record checks. report turns each library code or own message
 * into a Finding at the current position, counts it as an error or a warning by its text prefix,
 * and shows it in a box while messages are on. It then adds the finding to the ordered list and to
 * an index by form and IPU. isCellInError reads that index to mark cells, matching grid rows only
 * to the header view's current document. reportCheckResult and reportNumberOwner report nothing
 * while the data module's internal operation is set.
 */
#include "finding_lists.h"

#include "codec/cp1251.h"
#include "nortak.h"
#include "tables/columns.h"

namespace ambrel::checks {

namespace col = tables::col;

using data_module::Buttons;
using data_module::Icon;
using data_module::Message;

namespace {

// Any other text, including "Предупреждение:", counts as a warning.
constexpr std::string_view kErrorPrefix = "Ошибка:";

// The header's current document, for the rows of its form; none when it
// has no stored record.
std::optional<std::int64_t> currentDocument(tables::TableSet& tables, int formCode) {
    // Only the three row forms have a header document. Any other code gives no document, so
    // isCellInError lets every parent match.
    if (formCode != tables::kDvig && formCode != tables::kStaj && formCode != tables::kVznosy) return std::nullopt;
    // Movement rows hang under the ПУ-2 view; both ПУ-3 row forms hang under the ПУ-3 view.
    const dataset::Table& header = tables.view(formCode == tables::kDvig ? tables::View::PU2 : tables::View::PU3);
    const dataset::Value ipu = header.isOpen() ? header.value(col::IPU) : dataset::Value();
    // A closed view or a null IPU gives -2 rather than none, so that no row finding matches
    // instead of all of them.
    if (ipu.kind() != dataset::Value::Kind::Integer) return -2;  // matches no parent
    return ipu.asInteger();
}

}  // namespace

// A movement row gives, for example, {812, 3, 21, 57} → "812:3<21>57".
std::string FindingPosition::text() const {
    return std::to_string(ipu) + ":" + std::to_string(field) + "<" + std::to_string(form) + ">" + std::to_string(parent);
}

bool Finding::isError() const { return text.starts_with(kErrorPrefix); }

Findings::Findings(data_module::DataModule& data) : data_(data) {}

Findings::RecordCheck::RecordCheck(Findings& findings)
    : silent_(findings.showMessages_, false), checking_(findings.checkMode_, true) {
    // errorFound starts false, so it collects only this record's errors.
    findings.errorFound_ = false;
}

void Findings::reportCheckResult(std::string_view errorList) {
    const std::string list(errorList);  // the library's text changes with its next check
    // Outside a record check each call starts from false, so errorFound tells only about this
    // call. Inside one, the flag accumulates over all fields.
    if (!checkMode_) errorFound_ = false;
    // The return comes after the clear, so a field check during an internal operation still reads
    // no error.
    if (data_.internalOperation()) return;
    // Codes are fetched by index from 1 upward until GetErrNo gives a negative value. Each code's
    // library text is converted to UTF-8.
    for (int i = 1;; ++i) {
        const int code = GetErrNo(list.c_str(), i);
        if (code < 0) break;
        report(codec::toUtf8(GetErrorStr(code)));
    }
}

void Findings::reportOwnCode(std::string_view code) {
    // Every field check starts by emptying the message parameters; an empty
    // phone number raises nothing and sets none.
    (void)Check_00_Tel("");
    reportCheckResult(code);
}

void Findings::reportNumberOwner(std::string_view ownerCp1251) {
    // Same clearing rule as reportCheckResult. The text starts with the error prefix, so it always
    // counts as an error.
    if (!checkMode_) errorFound_ = false;
    if (data_.internalOperation()) return;
    report("Ошибка: Владельцем страхового номера по ранее введенным данным (возможно ошибочно) является " +
           codec::toUtf8(ownerCp1251));
}

// One finding at the current position: counted, shown when boxes are on,
// and listed once its box is closed.
void Findings::report(std::string utf8) {
    // The finding copies the position, so later setField calls do not move it.
    Finding finding{std::move(utf8), position_};
    const bool error = finding.isError();
    if (error) {
        // Only set to true here. A warning never clears it.
        errorFound_ = true;
        ++errorCount_;
    } else {
        ++warningCount_;
    }
    if (showMessages_)
        data_.frontend().ask({finding.text, error ? "Ошибка" : "Предупреждение", error ? Icon::Error : Icon::Information,
                              Buttons::Ok});
    add(std::move(finding));
}

void Findings::addText(std::string utf8) { add({std::move(utf8), std::nullopt}); }

void Findings::add(Finding finding) {
    // Only positioned findings enter the index, and repeats are kept. Lines from addText go only
    // to the list.
    if (const auto& p = finding.position) byRecord_[{p->form, p->ipu}].emplace_back(p->field, p->parent);
    list_.push_back(std::move(finding));
}

void Findings::clearErrorLists() {
    emptyLists();
    resetCounters();
}

void Findings::emptyLists() {
    list_.clear();
    byRecord_.clear();
    // Line numbers taken from the old list become invalid here.
    ++generation_;
}

Message Findings::checkSummary() const {
    // The counts are those since the last clearErrorLists or resetCounters. "\r" splits the two
    // lines in the box.
    return {"Ошибок : ___________ " + std::to_string(errorCount_) + "\rПредупреждений : ___ " +
                std::to_string(warningCount_),
            "Информация", Icon::Information, Buttons::Ok};
}

void Findings::showCheckSummary() { data_.frontend().ask(checkSummary()); }

bool Findings::isCellInError(int fieldIndex, std::int64_t ipu, int formCode, RowMatch match) const {
    const auto found = byRecord_.find({formCode, ipu});
    if (found == byRecord_.end()) return false;
    tables::TableSet& tables = data_.tables();
    const std::optional<std::int64_t> document =
        match == RowMatch::CurrentDocument ? currentDocument(tables, formCode) : std::nullopt;
    // A stored logical field is mapped to its column in the view's table before comparing. With
    // CurrentDocument, a movement finding whose parent is 57 marks its cell only while the ПУ-2
    // view stands on document 57.
    for (const auto& [field, parent] : found->second)
        if (tables.logicalFieldIndex(formCode, field) == fieldIndex && (!document || *document == parent)) return true;
    return false;
}

}  // namespace ambrel::checks
