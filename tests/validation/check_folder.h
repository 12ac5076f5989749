// A fresh folder for the report files of a test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace checktest {

class Folder {
public:
    // mkdtemp rewrites the trailing XXXXXX of pattern in place and creates the folder, so pattern
    // must be a writable buffer. If it fails, the constructor throws and no Folder exists.
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nortak-check-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a test folder");
        path_ = pattern + "/";
    }
    ~Folder() {
        std::error_code ec;
        // Owner permissions are restored first so remove_all can clear a folder a test made
        // unreadable. The error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Ends with "/".
    const std::string& path() const { return path_; }

    // The temporary stream is closed at the end of this statement, so the returned path already
    // names the whole file.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ + name, std::ios::binary) << bytes;
        return path_ + name;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ + name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    bool has(const std::string& name) const { return std::filesystem::exists(path_ + name); }

private:
    std::string path_;
};

}  // namespace checktest
