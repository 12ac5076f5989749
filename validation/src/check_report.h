// The two report files of a whole-file check, Windows-1251 with CR LF line
// ends: "errors.txt" gets every finding with its place, "errorskv.txt" every
// error after the identity of the person concerned.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace nortak {

class CheckReport {
public:
    // Creates (or empties) both files in the folder, which ends with "/".
    // Throws FolderWriteError when a file cannot be created.
    explicit CheckReport(std::string_view outputFolder);
    // A check cut short leaves the report lines made so far, as close()
    // would.
    ~CheckReport();
    CheckReport(const CheckReport&) = delete;
    CheckReport& operator=(const CheckReport&) = delete;

    // letter: the record class, a blank for none; message: the finding's
    // full text ("Ошибка:..." or "Предупреждение:...").
    void add(bool isError, char letter, int line, int position, std::string_view message,
             std::string_view identity);

    // Writes what is held and closes both files; throws FolderWriteError
    // with the first failure's error number when anything failed to reach
    // them.
    void close();

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    using File = std::unique_ptr<std::FILE, Closer>;

    // A file with the text that has yet to reach it: report lines are
    // gathered and written a large piece at a time.
    struct Output {
        File file;
        std::string pending;
    };

    static File create(const std::string& path);
    void flushIfFull(Output& output);
    void flush(Output& output);
    void noteFailure();

    Output errors_, identities_;
    bool failed_ = false;
    int error_ = 0;  // the system's error number of the first failure
};

}  // namespace nortak
