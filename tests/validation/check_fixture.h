// Whole-file check fixtures: a pack file with the result and the exact
// report files that checking it must give, in one readable UTF-8 file:
//
//   # what the case shows (comment lines)
//   result: 3.00012
//   name: 00012.txt          (optional; the file's name, default 00001.txt)
//   today: 2004-06-15        (optional; the date the check runs on)
//   == file                  (optional words: lf, cr, no-final-eol)
//   ЗГЛВ=1.3=
//   ...
//   == errors.txt
//     [1:1] Ошибка:Пустой файл
//   == errorskv.txt
//   ...
//
// Every section becomes Windows-1251; each of its lines ends with CR LF
// (the file's with the line end its options name). "\xHH" in the file
// section stands for that byte.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

struct CheckFixture {
    std::string name;        // of the fixture file, without ".case"
    std::string fileName = "00001.txt";
    std::chrono::sys_days today;
    double result = 0;
    std::string file;        // the pack file's bytes
    std::string errors;      // "errors.txt"
    std::string identities;  // "errorskv.txt"
};

CheckFixture readFixture(const std::string& path);

// Every "*.case" file of a folder, by name.
std::vector<std::string> fixturePaths(const std::string& folder);

// The same text in code page 866; nothing when a character has no CP866
// form.
std::optional<std::string> toCp866(const std::string& cp1251);

}  // namespace fixtures
