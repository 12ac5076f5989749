// What the data module asks of the window around it: the message boxes of
// its guards and questions, and the few controls its handlers touch. The
// program implements it with its main window and message boxes, tests with
// a recorder.
#pragma once

#include <string>

namespace ambrel::data_module {

enum class Icon { Error, Warning, Question, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    std::string text;     // UTF-8; "\r" breaks the lines
    std::string caption;  // "Ошибка", "Предупреждение", "Вопрос", "Информация"
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
};

class Frontend {
public:
    virtual ~Frontend() = default;
    // Shows a modal message box and returns the button pressed.
    virtual Answer ask(const Message& message) = 0;
    // The error list panel is closed.
    virtual void closeErrorPanel() {}
    // Status bar panel 1 (created), 2 (last edited) or 3 (record count).
    virtual void setStatusText(int /*panel*/, const std::string& /*utf8*/) {}
    // The tool button "Оперативный контроль".
    virtual bool operationalControl() const { return false; }
    virtual void setOperationalControl(bool /*down*/) {}
    // Another pack of the archive became current: the window shows its
    // pages and names it in the caption.
    virtual void packScrolled() {}
};

// Releases "Оперативный контроль" for the life of a scope and gives it back
// its former state however the scope ends: the program's own moves through
// the tables start no field-exit checks.
class [[nodiscard]] OperationalControlReleased {
public:
    explicit OperationalControlReleased(Frontend& frontend)
        : frontend_(frontend), saved_(frontend.operationalControl()) {
        frontend_.setOperationalControl(false);
    }
    ~OperationalControlReleased() { frontend_.setOperationalControl(saved_); }
    OperationalControlReleased(const OperationalControlReleased&) = delete;
    OperationalControlReleased& operator=(const OperationalControlReleased&) = delete;

private:
    Frontend& frontend_;
    bool saved_;
};

}  // namespace ambrel::data_module
