#include "check_report.h"

#include <stdexcept>

#include "document_file.h"
#include "pack_file/pack_text.h"

namespace nortak {

CheckReport::CheckReport(std::string_view outputFolder)
    : errors_(create(systemPath(outputFolder) + "errors.txt")),
      identities_(create(systemPath(outputFolder) + "errorskv.txt")) {}

CheckReport::File CheckReport::create(const std::string& path) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error("a report file could not be created");
    return file;
}

void CheckReport::add(bool isError, char letter, int line, int position, std::string_view message,
                      std::string_view identity) {
    line_.clear();
    line_ += letter;
    line_ += " [";
    line_ += std::to_string(line);
    line_ += ':';
    line_ += std::to_string(position);
    line_ += "] ";
    line_ += message;
    line_ += packfile::kLineEnd;
    write(errors_.get(), line_);
    if (!isError) return;

    line_.assign(identity);
    line_ += packfile::kLineEnd;
    line_ += message;
    line_ += packfile::kLineEnd;
    write(identities_.get(), line_);
}

void CheckReport::write(std::FILE* file, std::string_view text) {
    // A failed write is remembered; close() reports it.
    if (!failed_ && std::fwrite(text.data(), 1, text.size(), file) != text.size()) failed_ = true;
}

void CheckReport::close() {
    const bool errorsClosed = std::fclose(errors_.release()) == 0;
    const bool identitiesClosed = std::fclose(identities_.release()) == 0;
    if (failed_ || !errorsClosed || !identitiesClosed) throw std::runtime_error("a report file could not be written");
}

}  // namespace nortak
