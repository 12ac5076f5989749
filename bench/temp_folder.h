// A folder of a benchmark's own below the system's temporary folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace benchfolder {

// A new, empty folder named from the prefix and six characters that no
// other folder there has; the caller removes it.
inline std::filesystem::path makeTempFolder(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
    return pattern;
}

}  // namespace benchfolder
