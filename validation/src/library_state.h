// The library's process-wide state: one instance per process, shared by the
// field checks and the whole-file check. Callers use it from one thread.
#pragma once

#include <array>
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
};

LibraryState& state();

}  // namespace nortak
