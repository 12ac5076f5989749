// The register of insured persons (TableZMAN) kept up to date from what is
// written into packs: a ПУ-1 registration adds its person, a ПУ-1 change
// corrects the person registered before, a movement row of a ПУ-2 adds or
// updates its person. Look-ups are exact on whole values and see every row
// of the register, those without a number too; each change is posted at
// once.
#pragma once

#include "dataset/status.h"
#include "dataset/table.h"
#include "pack_writer/pack_writer.h"

namespace ambrel::insured_register {

// Rule R, a ПУ-1 of type "Р": the person (surname, name, patronymic and the
// personal number as the insurance number) is added unless a row with all
// four is there; a registration without a personal number adds a row
// without a number.
dataset::Status registerPerson(dataset::Table& persons, const dataset::RowRef& questionnaire);

// Rule C, a ПУ-1 of type "И": the row of the person as registered before
// (the issued certificate's surname, name, patronymic and number) takes the
// document's non-empty names and its personal number when given; without
// such a row nothing changes.
dataset::Status changePerson(dataset::Table& persons, const dataset::RowRef& questionnaire);

// Rule M, a movement row: nothing when its insurance number is in the
// register; otherwise the row of the person of the same names, or a new
// row, takes the number, the names and the dates of hiring and dismissal.
dataset::Status recordMovement(dataset::Table& persons, const dataset::RowRef& movement);

// A written ПУ-1: rule R for type "Р", C for "И", nothing for another type.
dataset::Status applyWrittenQuestionnaire(dataset::Table& persons, const dataset::RowRef& questionnaire);

// What the pack writer calls for each ПУ-1 and movement row it has written.
pack_writer::RegisterHooks writerHooks(dataset::Table& persons);

}  // namespace ambrel::insured_register
