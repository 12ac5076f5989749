// Taking an electronic document file in for the whole-file check: its
// Windows-1251 lines, the temporary copy "data.tmp" in the output folder,
// and the file names the check works with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "large_buffer.h"

namespace nortak {

// The lines of the file under check, numbered from 1, as loaded.
class DocumentLines {
public:
    DocumentLines() = default;
    // Throws std::length_error for a text of 4 GB or more.
    explicit DocumentLines(LargeVector<char> text);

    int count() const { return static_cast<int>(spans_.size()); }
    std::string_view raw(int line) const {
        const Span& s = spans_[static_cast<std::size_t>(line - 1)];
        return std::string_view(text_.data() + s.start, s.size);
    }

private:
    struct Span {
        std::uint32_t start, size;
    };

    LargeVector<char> text_;
    LargeVector<Span> spans_;
};

enum class LoadResult { Loaded = 0, CannotOpen = 1, UnknownFormat = 2, CannotDeleteTemporary = 3 };

// Reads the file, converts a CP866 file to Windows-1251, leaves the
// Windows-1251 text in outputFolder + "data.tmp" and fills lines. Throws
// when the file fails to read after its first line or the copy cannot be
// written.
LoadResult loadDocumentFile(std::string_view fileName, std::string_view outputFolder, DocumentLines& lines);

// Clears the read-only mark of outputFolder + "data.tmp" and deletes it;
// false when it is still there.
bool removeTemporaryCopy(std::string_view outputFolder);

// A folder as the report paths need it: ending with "/", also when it was
// given with a final "\" or none.
std::string outputFolderOf(std::string_view folder);

// The part of a file name between the last "." and the "/" or "\" before
// it; empty when the name has no ".".
std::string_view nameStem(std::string_view fileName);

// A Windows-1251 file name as the file system spells it (UTF-8).
std::string systemPath(std::string_view name);

}  // namespace nortak
