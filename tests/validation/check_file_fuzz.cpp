// Arbitrary bytes as a pack file: the whole-file check must end with one of
// its results and consistent report files, never a crash, a hang or a leak.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "nortak.h"

namespace {

class FuzzFolder {
public:
    FuzzFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nortak-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern + "/";
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const FuzzFolder& folder() {
    static const FuzzFolder instance;
    return instance;
}

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

long countLines(const std::string& text) {
    long lines = 0;
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    return lines;
}

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = folder().path();
    const std::string file = dir + "00001.txt";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::remove((dir + "errors.txt").c_str());

    // -2.0: no known code page; -4.0: a sum or row count of the file overflows.
    const double result = CHECKFILE(file.c_str(), dir.c_str());
    require(result == -2.0 || result == -4.0 || result >= 0.0);
    require(!std::filesystem::exists(dir + "data.tmp"));
    if (result >= 0.0) {
        // One report line per finding; two identity-report lines per error.
        const long errors = static_cast<long>(result);
        const long warnings = std::lround((result - static_cast<double>(errors)) * 100000);
        const std::string report = readFile(dir + "errors.txt");
        if (warnings < 99999) require(countLines(report) == errors + warnings);
        require(countLines(readFile(dir + "errorskv.txt")) == 2 * errors);
    }

    require(std::strlen(CONTROLNUMBER(file.c_str())) == 8);
    return 0;
}
