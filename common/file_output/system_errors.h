// What the system's error numbers mean, in the user's words. The system's
// own texts (strerror, std::error_code::message) are English, so a message
// never shows them: it shows these, and a number the user is not expected
// to meet is named by its code.
#pragma once

#include <exception>
#include <string>
#include <system_error>

namespace fileio {

// The reason a file operation failed, as a Russian sentence with its full
// stop: "На диске нет места."
std::string reasonText(int error);
std::string reasonText(const std::error_code& ec);

// What an exception tells the user. The standard library's own texts are
// English; the one a user can meet, running out of memory, is said in
// Russian.
std::string exceptionText(const std::exception& e);

}  // namespace fileio
