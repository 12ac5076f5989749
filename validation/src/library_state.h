// The library's process-wide state: one instance per process, shared by the
// field checks and the whole-file check. Callers use it from one thread.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace nortak {

// Receives each finding before it joins the ErrorList; the whole-file check
// installs one to write its report lines.
class FindingObserver {
public:
    virtual ~FindingObserver() = default;
    virtual void onFinding(char kind, int number) = 0;
};

struct LibraryState {
    // Error-list protocol.
    std::string errorList;
    std::array<std::string, 2> params;
    int paramSlot = 0;
    std::string fieldCaption;  // fills "#2"; set only during a whole-file check
    std::string messageResult;
    FindingObserver* observer = nullptr;

    // 1: the normal mode; 0: the no-personal-number mode.
    std::uint8_t withPersonalNumbers = 1;
    std::string codingResult;

    std::string formatVersion = "1.3";
    std::string controlNumberResult;

    // Facts about the service rows of the ПУ-3 document under a whole-file
    // check, for the category rule: 0 absent, 1 present, 255 unknown (their
    // value at every other time).
    struct ActivityFlags {
        std::uint8_t contract = 255;        // a "ДОГОВОР" row
        std::uint8_t unemployed = 255;      // a "БЕЗРАБОТН" row
        std::uint8_t convict = 255;         // a "УИК93" row
        std::uint8_t collectiveFarm = 255;  // a "КОЛХОЗ" or "КОЛХОЗФАКТ" row
    } activityFlags;

    // The document's contract date, kept by the contract-date rule for the
    // month rule of its accrual rows.
    std::string keptContractDate;
    // Months 1..12 met in the accrual rows of the document; the whole-file
    // check empties the set at each ПУ-3 line.
    std::bitset<13> monthsSeen;

    // What the record checks of a whole-file check keep from one record for
    // the next ones; it outlives the check.
    struct RecordContext {
        std::string packPeriodStart, packPeriodEnd;  // ПАЧК, before "1.3"
        std::string documentType;                    // of the ПУ-2 or ПУ-3
        std::string documentPeriodStart, documentPeriodEnd;
        std::string category;                        // of the ПУ-3
    } recordContext;
};

// Made on first use, so that no order of start-up finds it unmade; inline,
// since the rules ask for it at every step.
inline LibraryState& state() {
    static LibraryState instance;
    return instance;
}

}  // namespace nortak
