// The validation library's check of a whole pack file, for the tests of what
// the data-entry program writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "codec/cp1251.h"
#include "nortak.h"

// The check's result for a file, its report written into the reports
// folder; the findings, in UTF-8, when it has some.
inline double checkWholeFile(const std::filesystem::path& file, const std::filesystem::path& reports, std::string& findings) {
    std::filesystem::create_directories(reports);
    const double result = CHECKFILE(file.string().c_str(), reports.string().c_str());
    std::ifstream in(reports / "errors.txt", std::ios::binary);
    findings = codec::toUtf8(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    return result;
}
