// Exports of the error-list protocol, the mode and the number coding.
#include "export_shell.h"
#include "number_coding.h"

using namespace nortak;

NORTAK_API int GetErrNo(const char* List, int Position) {
    return guarded(-1, [&] { return errorNumberAt(text(List), Position); });
}

NORTAK_API const char* GetErrorStr(int Code) {
    return guarded("", [&]() -> const char* {
        auto message = errorText(Code);
        if (!message) return "";
        // The text is kept in the library state, so the returned pointer stays valid until the
        // next GetErrorStr call.
        state().messageResult = std::move(*message);
        return state().messageResult.c_str();
    });
}

NORTAK_API int SetModeNotLN(int NotLN) {
    auto& s = state();
    // Only a low byte of exactly 1 stores 0. A value of 0 stores 1, and a value of 2 stores 3,
    // which CheckD_04_SN reads as non-zero.
    s.withPersonalNumbers = static_cast<std::uint8_t>((NotLN & 0xFF) ^ 1);
    return s.withPersonalNumbers;
}

NORTAK_API const char* CodeLn(const char* Number) {
    return guarded("", [&] {
        // CodeLn and DecodeLn share one result buffer, so each call overwrites the text the other
        // one returned.
        state().codingResult = codeNumber(text(Number));
        return state().codingResult.c_str();
    });
}

NORTAK_API const char* DecodeLn(const char* Number) {
    return guarded("", [&] {
        state().codingResult = decodeNumber(text(Number));
        return state().codingResult.c_str();
    });
}
