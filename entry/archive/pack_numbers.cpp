#include "pack_numbers.h"

#include "pack_file/pack_format.h"
#include "tables/columns.h"

namespace ambrel::archive {

namespace col = tables::col;

using dataset::Status;
using dataset::Table;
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

Status renumberPack(tables::TableSet& tables, int number, pack_writer::NumberInUse& refused) {
    Table& packs = tables.table(tables::TableId::APach);
    refused = {pack_writer::NumberHolder::ArchivedPack, {}};
    if (Status s = renumberingAllowed(packs); !s.ok()) return s;
    // The pack folder may hold files the record does not know yet.
    if (Status s = pack_writer::surveyPackFiles(tables); !s.ok()) return s;
    const std::int64_t pack = packs.value(col::IPACH).asInteger();
    const int former = pack_writer::archivedPackNumber(packs.text(col::NOMPACH));
    // Its own number is an archived pack's, as any other.
    refused = pack_writer::numberInUse(tables, number, number == former ? 0 : pack);
    if (refused.holder != pack_writer::NumberHolder::None) return Status::done();
    // The files the pack was written into stay recorded as its own: the
    // next forming under the new number leaves them, while they are what
    // was written.
    Status s = packs.edit();
    if (s.ok()) s = packs.setValue(col::NOMPACH, Value::text(fiveDigits(std::to_string(number))));
    if (s.ok()) s = packs.post();
    if (!s.ok() && packs.editing()) (void)packs.cancel();
    return s;
}

}  // namespace ambrel::archive
