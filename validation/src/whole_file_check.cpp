/*
 * Runs a whole-file check and turns its outcome into one number: a negative failure code, or the
 * error count with warnings as a fraction. Any exception during loading or checking becomes
 * kCheckFailed.
 */
#include "whole_file_check.h"

#include <algorithm>

#include "check_engine.h"
#include "document_file.h"
#include "folder_write_error.h"

namespace nortak {

double encodeCounts(long long errors, long long warnings) {
    // Warnings are capped at 99999, so the fraction stays below 1 and never adds to the error
    // count. For example, 3 errors and 12 warnings give 3.00012.
    const long double fraction = static_cast<long double>(std::min(warnings, kMaxEncodedWarnings)) / 100000.0L;
    return static_cast<double>(static_cast<long double>(errors) + fraction);
}

double checkFile(std::string_view fileName, std::string_view folder, int& writeError) {
    // The error number is reset first, so a caller sees 0 unless a FolderWriteError is caught.
    writeError = 0;
    // This return comes before the output folder is derived, so no temporary copy is removed.
    if (folder.empty()) return kCheckFailed;
    const std::string outputFolder = outputFolderOf(folder);
    double result = kCheckFailed;
    try {
        DocumentLines lines;
        switch (loadDocumentFile(fileName, outputFolder, lines)) {
            case LoadResult::CannotOpen: result = kCannotOpen; break;
            case LoadResult::UnknownFormat: result = kUnknownFormat; break;
            case LoadResult::CannotDeleteTemporary: result = kCannotDeleteTemporary; break;
            case LoadResult::Loaded: {
                CheckEngine engine(lines, fileName, outputFolder);
                const CheckCounts counts = engine.run();
                result = encodeCounts(counts.errors, counts.warnings);
                break;
            }
        }
    } catch (const FolderWriteError& e) {
        result = kCheckFailed;
        writeError = e.error();
    } catch (...) {
        result = kCheckFailed;
    }
    // This runs after both the normal path and every caught exception.
    removeTemporaryCopy(outputFolder);
    return result;
}

}  // namespace nortak
