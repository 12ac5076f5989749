/*
 * Collects the findings of a check in memory and writes them to two report files once 256 KiB or
 * more is pending for a file. add() puts each finding into the errors output and, for errors only,
 * the identity and message into the identities output. The first write failure is kept in failed_
 * and error_, and pending text is then dropped unwritten. close() writes the rest, closes both
 * files and throws on any failure; the destructor writes what is left when close() was not
 * reached.
 */
#include "check_report.h"

#include <cerrno>
#include <charconv>

#include "document_file.h"
#include "folder_write_error.h"
#include "pack_file/pack_text.h"

namespace nortak {

namespace {

// What a report file gathers before it is written.
constexpr std::size_t kPiece = std::size_t{1} << 18;

void appendNumber(std::string& text, int value) {
    char digits[16];
    // An int needs at most 11 characters with its sign, so 16 always suffice.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

}  // namespace

CheckReport::CheckReport(std::string_view outputFolder)
    : errors_{create(systemPath(outputFolder) + "errors.txt"), {}},
      identities_{create(systemPath(outputFolder) + "errorskv.txt"), {}} {}

CheckReport::~CheckReport() {
    for (Output* output : {&errors_, &identities_})
        if (output->file) flush(*output);
}

CheckReport::File CheckReport::create(const std::string& path) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) throw FolderWriteError("a report file could not be created", errno);
    return file;
}

void CheckReport::add(bool isError, char letter, int line, int position, std::string_view message,
                      std::string_view identity) {
    std::string& errors = errors_.pending;
    errors += letter;
    errors += " [";
    appendNumber(errors, line);
    errors += ':';
    appendNumber(errors, position);
    errors += "] ";
    errors += message;
    errors += packfile::kLineEnd;
    flushIfFull(errors_);
    // Warnings reach errors.txt only.
    if (!isError) return;

    std::string& identities = identities_.pending;
    identities += identity;
    identities += packfile::kLineEnd;
    identities += message;
    identities += packfile::kLineEnd;
    flushIfFull(identities_);
}

void CheckReport::flushIfFull(Output& output) {
    if (output.pending.size() >= kPiece) flush(output);
}

void CheckReport::flush(Output& output) {
    // A failed write is remembered; close() reports it.
    const std::string& text = output.pending;
    if (!failed_ && std::fwrite(text.data(), 1, text.size(), output.file.get()) != text.size()) noteFailure();
    output.pending.clear();
}

void CheckReport::noteFailure() {
    if (failed_) return;
    failed_ = true;
    error_ = errno;
}

void CheckReport::close() {
    flush(errors_);
    flush(identities_);
    for (Output* output : {&errors_, &identities_})
        if (std::fclose(output->file.release()) != 0) noteFailure();
    if (failed_) throw FolderWriteError("a report file could not be written", error_);
}

}  // namespace nortak
