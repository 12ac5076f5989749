/*
 * Recomputes the contributions of the shown month rows from their payments and the payer's rate.
 * The public command checks, in order, that the month table is open, that it may be edited, that a
 * real rate is set and that the user agrees; only then does it change the state. It saves the
 * operational-control flag and the user's row, turns display controls off, walks the rows, and
 * gives all of these back whether the walk succeeded or failed.
 */
#include "recalculation.h"

#include "codec/cp1251.h"
#include "input_rules/field_rules.h"
#include "tables/columns.h"

namespace ambrel::pick_lists {

namespace col = tables::col;
namespace {

using data_module::Answer;
using data_module::Buttons;
using data_module::Icon;
using dataset::Status;
using dataset::Table;
using dataset::Value;

// Sets the contribution of each shown month row whose payment gives another
// one; moving to the next row posts the one before, the last row is posted
// when the walk ends.
Status recalculate(Table& months, double percent) {
    // Both column indexes are looked up once, before the walk.
    const int payment = months.columnIndex(col::VYPLAT), due = months.columnIndex(col::STVZNOS);
    if (Status s = months.first(); !s.ok()) return s;
    while (!months.eof()) {
        if (const Value amount = months.value(payment); !amount.isNull()) {
            const auto contribution = input_rules::contribution(amount.asInteger(), percent);
            // An empty result means the computed amount does not fit the contribution field, and
            // the walk stops there.
            if (!contribution) return Status::failed("Страховые взносы слишком велики для поля «Страховых взносов».");
            const Value was = months.value(due);
            // A stored null counts as 0, so a payment whose contribution is 0 leaves an empty cell
            // empty. Example: a payment of 1000 at a rate of 20 gives 200, and a row already
            // holding 200 is not edited.
            if (*contribution != (was.isNull() ? 0 : was.asInteger())) {
                if (Status s = months.edit(); !s.ok()) return s;
                if (Status s = months.setValue(due, Value::integer(*contribution)); !s.ok()) return s;
            }
        }
        if (Status s = months.next(); !s.ok()) return s;
    }
    // After the last row, next() has nothing to post into, so an edit still open on that row is
    // posted here.
    return months.editing() ? months.post() : Status::done();
}

}  // namespace

Status recalculateContributions(data_module::DataModule& data) {
    Table& months = data.view(tables::View::Vznosy);
    data_module::Frontend& frontend = data.frontend();
    // With no month table open there is nothing to recalculate, and that is not an error.
    if (!months.isOpen()) return Status::done();
    if (months.readOnly()) {
        frontend.ask({"Редактирование запрещено. Если вы хотите редактировать документ, установите соответствующий "
                      "флажок на закладке \"Пачки архива\"",
                      "Предупреждение", Icon::Warning, Buttons::Ok});
        return Status::done();
    }
    Table& payer = data.table(tables::TableId::OSV);
    // When the payer table is closed, the rate is a null Value, which fails the Real check below.
    const Value percent = payer.isOpen() ? payer.value(col::PERCENT) : Value();
    if (percent.kind() != Value::Kind::Real) {
        frontend.ask({"Тариф страхового взноса не задан, страховые взносы не пересчитаны. Укажите тариф на закладке "
                      "\"Общие сведения\".",
                      "Информация", Icon::Information, Buttons::Ok});
        return Status::done();
    }
    // The rate is shown to the user as its stored text, not as the number used for the
    // calculation.
    const std::string rate = codec::toUtf8(payer.text(col::PERCENT));
    if (frontend.ask({"Пересчитать страховые взносы по тарифу " + rate + "% ?", "Вопрос", Icon::Question,
                      Buttons::YesNo}) != Answer::Yes)
        return Status::done();

    const bool operationalControl = frontend.operationalControl();
    frontend.setOperationalControl(false);
    const dataset::Bookmark users = months.bookmark();
    months.disableControls();
    Status s = recalculate(months, percent.asReal());
    if (!s.ok() && months.editing()) (void)months.cancel();  // the failed row as it is stored
    // The user's row is restored only on success. If its bookmark is no longer valid, the cursor
    // stays where the walk ended.
    if (s.ok() && months.bookmarkValid(users)) s = months.gotoBookmark(users);
    months.enableControls();
    frontend.setOperationalControl(operationalControl);
    return s;
}

}  // namespace ambrel::pick_lists
