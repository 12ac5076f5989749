// The outcome of every table operation and event handler. A refusal is a
// handler's deliberate, silent "no" (the caller does nothing more); a failure
// carries a message the program shows to the user. Messages are UTF-8: they
// are meant for the screen, never for table data.
#pragma once

#include "file_output/system_errors.h"

#include <string>
#include <utility>

namespace ambrel::dataset {

class [[nodiscard]] Status {
public:
    enum class Kind { Done, Refused, Failed };
    // What a failure is, where a handler words one kind its own way: a row
    // whose key its file already holds.
    enum class Cause { Other, KeyClash };

    Status() = default;
    static Status done() { return {}; }
    static Status refused() { return Status(Kind::Refused, {}); }
    static Status failed(std::string message, Cause cause = Cause::Other) {
        return Status(Kind::Failed, std::move(message), cause);
    }

    Kind kind() const { return kind_; }
    bool ok() const { return kind_ == Kind::Done; }
    bool isRefused() const { return kind_ == Kind::Refused; }
    bool isFailed() const { return kind_ == Kind::Failed; }
    Cause cause() const { return cause_; }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }

private:
    Status(Kind kind, std::string message, Cause cause = Cause::Other)
        : kind_(kind), cause_(cause), message_(std::move(message)) {}
    Kind kind_ = Kind::Done;
    Cause cause_ = Cause::Other;
    std::string message_;
};

using fileio::exceptionText;

}  // namespace ambrel::dataset
