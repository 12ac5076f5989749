// The record checks of the whole-file check, one per record kind: the
// record's place in the file, its fields, the rules across its fields and
// the look-aheads over the records after it. Each runs with the engine's
// current line on its record.
#pragma once

#include "pack_file/pack_format.h"

namespace nortak {

class CheckEngine;

void checkHeaderRecord(CheckEngine& engine);            // ЗГЛВ
void checkPackRecord(CheckEngine& engine);              // ПАЧК
void checkDocTypeRecord(CheckEngine& engine);           // ТИПД
void checkQuestionnaireRecord(CheckEngine& engine);     // ПУ-1
void checkMovementHeaderRecord(CheckEngine& engine);    // ПУ-2
void checkMovementRecord(CheckEngine& engine);          // ДВИЖ
void checkIndividualDataRecord(CheckEngine& engine);    // ПУ-3
void checkAccrualRecord(CheckEngine& engine);           // НЧСЛ
void checkSeniorityRecord(CheckEngine& engine);         // СТАЖ

using RecordCheck = void (*)(CheckEngine&);

// The check of each record kind, in the order of packfile::Record.
inline constexpr RecordCheck kRecordChecks[packfile::kRecordCount] = {
    checkHeaderRecord,         checkPackRecord,     checkDocTypeRecord,
    checkQuestionnaireRecord,  checkMovementHeaderRecord, checkMovementRecord,
    checkIndividualDataRecord, checkAccrualRecord,  checkSeniorityRecord,
};

}  // namespace nortak
