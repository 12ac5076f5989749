/*
 * Keeps the findings of the current check in the library state as one text of four-character
 * codes, next to two message parameter slots and a field caption. Rules append codes through
 * addError. Callers later read a code back by its position and expand it into message text, where
 * "#1" is filled from the parameter slots and "#2" from the caption.
 */
#include "error_list.h"

#include "codec/cp1251.h"
#include "library_state.h"
#include "message_catalogue.h"

namespace nortak {

using namespace codec::literals;

void resetErrors() {
    auto& s = state();
    s.errorList.clear();
    for (std::string& param : s.params) param.clear();
    s.paramSlot = 0;
}

// Only the first call after a reset fills slot 0, and every later call overwrites slot 1.
void addParam(std::string_view text) {
    auto& s = state();
    s.params[s.paramSlot] = text;
    s.paramSlot = 1;
}

// The code is the kind digit followed by the number's last three digits. Error 57 appends "1057"
// and Warning 5 appends "0005"; a number of 1000 or more keeps only its last three digits.
void addError(Kind kind, int number) {
    auto& s = state();
    if (s.observer) s.observer->onFinding(static_cast<char>(kind), number);
    s.errorList += kind == Kind::Error ? '1' : '0';
    s.errorList += static_cast<char>('0' + number / 100 % 10);
    s.errorList += static_cast<char>('0' + number / 10 % 10);
    s.errorList += static_cast<char>('0' + number % 10);
}

void addError(Kind kind, int number, std::string_view value) {
    // A message reads its single "#1" from slot 0.
    auto& s = state();
    s.params[0] = value;
    s.paramSlot = 1;
    addError(kind, number);
}

const std::string& errorList() { return state().errorList; }

// Codes sit four characters apart. In "10570023", position 2 gives 23 and position 3 gives -1, and
// a non-digit inside the code also gives -1.
int errorNumberAt(std::string_view list, long long position) {
    if (position < 1 || static_cast<unsigned long long>(position) > list.size() / 4) return -1;
    int code = 0;
    for (char c : list.substr(static_cast<std::size_t>(position - 1) * 4, 4)) {
        if (c < '0' || c > '9') return -1;
        code = code * 10 + (c - '0');
    }
    return code;
}

std::optional<std::string> errorText(int code) {
    std::string text;
    if (!appendErrorText(code, text)) return std::nullopt;
    return text;
}

bool appendErrorText(int code, std::string& text) {
    const bool isError = code >= 1000;
    const int number = isError ? code - 1000 : code;
    if (number < 0 || number >= kMessageCount) return false;

    auto& s = state();
    const std::string_view message = messageText(number);
    text += isError ? "Ошибка:"_w : "Предупреждение:"_w;
    bool captionDone = false;
    // The slot restarts for each message. The first "#1" shows slot 0 and every later one shows
    // slot 1, and only the first "#2" takes the caption, so "a #1 b #1 #2 #2" becomes "a p0 b p1
    // caption #2".
    s.paramSlot = 0;
    // Placeholders come from the message only: inserted texts are never
    // rescanned. A "#" that starts no placeholder is text.
    std::size_t copied = 0;
    for (std::size_t at = message.find('#'); at != std::string_view::npos && at + 1 < message.size();
         at = message.find('#', at + 1)) {
        const char which = message[at + 1];
        if (which != '1' && (which != '2' || captionDone)) continue;
        text += message.substr(copied, at - copied);
        if (which == '1') {
            text += s.params[s.paramSlot];
            s.paramSlot = 1;
        } else {
            text += s.fieldCaption;
            captionDone = true;
        }
        copied = ++at + 1;
    }
    text += message.substr(copied);
    return true;
}

}  // namespace nortak
