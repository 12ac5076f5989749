// Record checks of the file header (ЗГЛВ) and the pack header (ПАЧК, ТИПД).
#include "check_engine.h"
#include "codec/cp1251.h"
#include "error_list.h"
#include "pack_checks.h"
#include "record_checks.h"
#include "shared_field_checks.h"

namespace nortak {

using namespace codec::literals;
using packfile::Record;
using packfile::Version;

// The line is split into three fields so that anything after the version lands in field 3. A
// header on a later line still has its version checked and reports error 10, but a known version
// there leaves the engine's version unchanged.
void checkHeaderRecord(CheckEngine& e) {
    e.beginRecord(true);
    e.splitLine(3);
    // Nothing may follow the "=" after the version.
    if (e.field(3) != kNoText) {
        e.setPosition(3);
        addError(Kind::Error, 4);
    }
    // Error 10 belongs at field 1, so the position set for error 4 has to be replaced first.
    e.setPosition(1);
    if (e.currentLine() != 1) addError(Kind::Error, 10);

    // Only line 1 sets the version; an unknown one leaves the last version read.
    if (const auto version = packfile::versionOf(e.field(2))) {
        if (e.currentLine() == 1) e.setVersion(*version);
    } else {
        e.setPosition(2);
        addError(Kind::Error, 2);
    }
}

void checkPackRecord(CheckEngine& e) {
    e.beginRecord(true);
    // Every ПАЧК line is counted in the file tallies. The second and each later one report error
    // 11 but are still checked in full.
    addChecked(e.tallies().packLinesMet, 1);
    if (e.tallies().packLinesMet > 1) addError(Kind::Error, 11);
    e.checkOrder(Record::Pack, "ЗГЛВ"_w, 90);
    if (!e.readRecord(Record::Pack)) return;

    // "1.0" has no УНН: every later field stands one position lower.
    const Version version = e.version();
    const int shift = version == Version::V1_0 ? 1 : 0;
    // The lambda moves the engine's position and reads the field in one step. For example, in 1.0
    // at(3) reads field 2 and at(8) reads field 7.
    const auto at = [&](int field) {
        e.at(field - shift);
        return e.field(field - shift);
    };
    const std::string& formatVersion = state().formatVersion;
    auto& context = state().recordContext;

    if (version != Version::V1_0) checkPayerUnn(at(2));
    checkRegNom(at(3), "");
    checkPayerName(at(4));
    verifyPackNo(at(5), e.fileStem());
    // Version 1.3 keeps no pack period. Both texts are emptied, so the ПУ-2 and ПУ-3 period checks
    // that receive them see no period left over from an earlier pack.
    if (version == Version::V1_3) {
        context.packPeriodStart.clear();
        context.packPeriodEnd.clear();
    } else {
        context.packPeriodStart = at(6);
        verifyPackPeriodStart(context.packPeriodStart, formatVersion);
        context.packPeriodEnd = at(7);
        verifyPackPeriodEnd(context.packPeriodEnd, context.packPeriodStart, formatVersion);
    }
    verifyDocTypeCount(at(8), e.tallies().docTypeLines);
}

void checkDocTypeRecord(CheckEngine& e) {
    e.beginRecord(true);
    if (e.previousTagIs(Record::DocType)) addError(Kind::Error, 96);
    e.checkOrder(Record::DocType, "ПАЧК"_w, 90);
    if (!e.readRecord(Record::DocType)) return;

    const std::string_view formCode = e.field(2);
    e.setPosition(2);
    verifyTypeFormCode(formCode);

    const FileTallies& tallies = e.tallies();
    std::int32_t documents = -1;
    // A code that maps to no form, or to a form other than ПУ-1, ПУ-2 or ПУ-3, leaves the document
    // count at -1 for verifyTypeDocCount.
    switch (packfile::formOfCode(formCode).value_or(Record::Header)) {
        case Record::Pu1: documents = tallies.pu1Lines; break;
        case Record::Pu2: documents = tallies.pu2Lines; break;
        case Record::Pu3: documents = tallies.pu3Lines; break;
        default: break;
    }
    e.setPosition(3);
    verifyTypeDocCount(e.field(3), formCode, documents);

    // Files before 1.2 carry no sums. From 1.2 on, each PackTotal's value is also the field it is
    // read from.
    if (e.version() < Version::V1_2) return;
    const std::pair<PackTotal, std::int32_t> totals[] = {
        {PackTotal::Payments, tallies.payments},
        {PackTotal::Benefits, tallies.benefits},
        {PackTotal::Contributions, tallies.contributions},
    };
    for (const auto& [total, actual] : totals) {
        const int position = static_cast<int>(total);
        e.setPosition(position);
        verifyTypeSums(e.field(position), formCode, actual, total);
    }
}

}  // namespace nortak
