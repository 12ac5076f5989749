#include "pack_numbers.h"

#include "pack_file/pack_format.h"
#include "pack_writer/pack_numbering.h"
#include "tables/columns.h"

namespace ambrel::archive {

namespace col = tables::col;

using dataset::Status;
using dataset::Value;

std::string fiveDigits(std::string_view number) {
    constexpr std::size_t kDigits = 5;
    std::string out(number.size() < kDigits ? kDigits - number.size() : 0, '0');
    out += number;
    return out;
}

std::string formCode(pack_writer::Form form) { return std::string(packfile::tag(pack_writer::documentRecord(form))); }

std::optional<pack_writer::Form> packForm(const dataset::Table& packs) {
    if (!packs.isOpen() || packs.isEmpty()) return std::nullopt;
    const std::string code = packs.text(col::TYPD);
    for (const pack_writer::Form form : pack_writer::kForms)
        if (code == formCode(form)) return form;
    return std::nullopt;
}

Status renumberingAllowed(const dataset::Table& packs) {
    if (!packs.isOpen() || packs.isEmpty()) return Status::failed("В архиве нет пачки, номер которой можно изменить.");
    if (packs.readOnly())
        return Status::failed("Номер пачки нельзя изменить, пока отмечено «Все документы».");
    return Status::done();
}

Status renumberPack(dataset::Table& packs, int number, Renumbered& outcome) {
    outcome = Renumbered::Taken;
    if (Status s = renumberingAllowed(packs); !s.ok()) return s;
    if (pack_writer::TakenPackNumbers(packs).taken(number)) return Status::done();
    Status s = packs.edit();
    if (s.ok()) s = packs.setValue(col::NOMPACH, Value::text(fiveDigits(std::to_string(number))));
    if (s.ok()) s = packs.post();
    if (!s.ok()) {
        (void)packs.cancel();
        return s;
    }
    outcome = Renumbered::Done;
    return s;
}

}  // namespace ambrel::archive
