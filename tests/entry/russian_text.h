// Whether a message for the user says everything in Russian: no run of
// three lower-case Latin letters, which is how the database engine's or the
// system's English shows. Names in quotes, upper-case column names and the
// engine's own name (with a code number in the details) are not words.
#pragma once

#include <gtest/gtest.h>

#include <string>

inline ::testing::AssertionResult saysInRussian(const std::string& message) {
    std::string said = message;
    for (std::size_t open; (open = said.find("«")) != std::string::npos;) {
        const std::size_t close = said.find("»", open);
        if (close == std::string::npos) break;
        said.erase(open, close + std::string("»").size() - open);
    }
    for (std::size_t name; (name = said.find("SQLite")) != std::string::npos;) said.erase(name, 6);
    const auto lower = [&](std::size_t i) { return said[i] >= 'a' && said[i] <= 'z'; };
    for (std::size_t i = 0; i + 2 < said.size(); ++i)
        if (lower(i) && lower(i + 1) && lower(i + 2)) return ::testing::AssertionFailure() << "English in: " << message;
    return ::testing::AssertionSuccess();
}
