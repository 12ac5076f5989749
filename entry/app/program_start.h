// Starting another program without waiting for it.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>

namespace ambrel::app {

// Starts the program in the folder; true when it was started. Nothing is
// looked up on the search path: the program is named with its folder.
bool runProgram(const std::filesystem::path& program, const QStringList& arguments,
                const std::filesystem::path& workingFolder);

// The checking program beside this program's executable, started in the
// data folder with the folder of the pack files as its argument.
inline constexpr char kCheckerArgument[] = "EZUL\\";
bool startChecker(const std::filesystem::path& programFolder, const std::filesystem::path& dataFolder);

}  // namespace ambrel::app
