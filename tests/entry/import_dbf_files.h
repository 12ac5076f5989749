// DBF files of the earlier version for the import's tests and benchmark,
// written with shapelib's own writer in the layouts that version used: text
// in CP866, numbers right-aligned, dates as "YYYYMMDD".
#pragma once

#include <shapefil.h>

#include <array>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/cp1251.h"

namespace dbf_files {

// One column of a source layout, passed as is to shapelib when the file is created; every column
// is written with zero decimals, so 'N' columns hold whole numbers only.
struct Field {
    const char* name;
    char type;  // 'C', 'N' or 'D'
    int width;
};

// The layouts of the source files, by file name without folder.
inline const std::vector<Field>& layout(const std::string& file) {
    // Built once on first use and keyed by the base name without folder or extension, so the
    // archive's files such as aranketa.dbf are written with the working file's layout when the
    // caller asks for "anketa".
    static const std::map<std::string, std::vector<Field>> layouts = {
        {"obshsved", {{"NKPL", 'C', 9},      {"CNPL", 'C', 78},     {"NPACH", 'N', 5},     {"SNPACH", 'N', 5},
                      {"CTELOK", 'C', 11},   {"CTELBUX", 'C', 11},  {"CMRPUN", 'C', 28},   {"CMRRAY", 'C', 28},
                      {"CMROBL", 'C', 28},   {"CMRSTRAN", 'C', 28}, {"CPASNVYD", 'C', 56}, {"NPINDEX", 'C', 6},
                      {"CPADRES", 'C', 84},  {"DPRI", 'D', 8},      {"NKVDP", 'C', 2},     {"NREGISTR", 'C', 1},
                      {"NKODUNN", 'C', 9},   {"ARX_GOD", 'C', 4},   {"ARX_NPACH", 'N', 5}, {"ARX_TPACH", 'C', 1},
                      {"ARX_PU1", 'N', 5},   {"ARX_PU2", 'N', 5},   {"ARX_PU3", 'N', 5},   {"PROCSTRAX", 'N', 5}}},
        {"zlico", {{"CFZL", 'C', 28}, {"CIZL", 'C', 28}, {"COZL", 'C', 28}, {"CNZL", 'C', 14}, {"DPRI", 'D', 8},
                   {"DUVOL", 'D', 8}, {"NKVDP", 'C', 2}, {"NKPU", 'C', 2}, {"CKKZL", 'C', 2}, {"CNDOG", 'C', 8},
                   {"DDOG", 'D', 8}}},
        {"anketa", {{"CTIPF", 'C', 1},    {"CFZL", 'C', 28},     {"CIZL", 'C', 28},    {"COZL", 'C', 28},
                    {"CPZL", 'C', 1},     {"DRZL", 'D', 8},      {"CMRPUN", 'C', 28},  {"CMRRAY", 'C', 28},
                    {"CMROBL", 'C', 28},  {"CMRSTRAN", 'C', 28}, {"CPASSER", 'C', 10}, {"NPASNOM", 'C', 9},
                    {"DPASDVYD", 'D', 8}, {"CPASNVYD", 'C', 56}, {"CGRZL", 'C', 1},    {"CPASLNOM", 'C', 14},
                    {"NPINDEX", 'C', 6},  {"CPADRES", 'C', 84},  {"CSSSNZL", 'C', 14}, {"CSSSFZL", 'C', 28},
                    {"CSSSIZL", 'C', 28}, {"CSSSOZL", 'C', 28},  {"DSSSRZL", 'D', 8},  {"CDTEL", 'C', 11},
                    {"CRTEL", 'C', 11},   {"DDOC", 'D', 8},      {"GODPACH", 'C', 4},  {"NOMPACH", 'N', 5}}},
        {"priemuv", {{"CTIPF", 'C', 1}, {"DNPER", 'D', 8},   {"DKPER", 'D', 8},   {"CTELNAN", 'C', 11},
                     {"DDOC", 'D', 8},  {"CFZL", 'C', 28},   {"CIZL1", 'C', 28},  {"COZL1", 'C', 28},
                     {"CNZL", 'C', 14}, {"DPRI", 'D', 8},    {"DUVOL", 'D', 8},   {"NKVDP", 'C', 2},
                     {"NKVDU", 'C', 2}, {"NKPU", 'C', 2},    {"GODPACH", 'C', 4}, {"NOMPACH", 'N', 5}}},
        {"indsved", {{"CTIPF", 'C', 1}, {"CFZL", 'C', 28}, {"CIZL", 'C', 28},   {"COZL", 'C', 28},  {"CNZL", 'C', 14},
                     {"CKKZL", 'C', 2}, {"CNDOG", 'C', 8}, {"DDOG", 'D', 8},    {"DNPER", 'D', 8},  {"DKPER", 'D', 8},
                     {"DDOC", 'D', 8},  {"GODPACH", 'C', 4}, {"NOMPACH", 'N', 5}}},
        {"staj", {{"CTIPF", 'C', 1},  {"CNZL", 'C', 14},  {"CKKZL", 'C', 2}, {"CNDOG", 'C', 8},  {"DDOC", 'D', 8},
                  {"GOD", 'C', 4},    {"DNPRAB", 'D', 8}, {"DKPRAB", 'D', 8}, {"KOKPD", 'C', 5}, {"KVD", 'C', 10},
                  {"POKAZ", 'N', 4},  {"RDN", 'N', 1},    {"DPSW", 'C', 2},  {"GODPACH", 'C', 4}, {"NOMPACH", 'N', 5}}},
        {"vznosy", {{"CTIPF", 'C', 1}, {"CNZL", 'C', 14}, {"CKKZL", 'C', 2},    {"CNDOG", 'C', 8},
                    {"DDOC", 'D', 8},  {"MES", 'C', 2},   {"GOD", 'C', 4},      {"VYPLAT", 'N', 10},
                    {"BOLNICH", 'N', 10}, {"STVZNOS", 'N', 10}, {"GODPACH", 'C', 4}, {"NOMPACH", 'N', 5}}},
    };
    // at() throws std::out_of_range for a name not in the map, so a misspelled layout stops the
    // test before any file is written.
    return layouts.at(file);
}

// Windows-1251 text in CP866, through the suite's codec read backwards.
inline std::string toCp866(std::string_view cp1251) {
    // Inverts the suite's CP866-to-Windows-1251 codec: each of the 256 bytes is decoded once, and
    // the table records which CP866 byte gave each Windows-1251 byte. A Windows-1251 byte that no
    // CP866 byte decodes to stays zero, from the value-initialised table.
    static const std::array<char, 256> back = [] {
        std::array<char, 256> table{};
        // Runs from 255 down to 0, so where two CP866 bytes decode to the same Windows-1251 byte,
        // the lower one is written last and wins.
        for (int b = 255; b >= 0; --b) table[std::size_t(static_cast<unsigned char>(codec::cp866ToCp1251(std::string(1, char(b)))[0]))] = char(b);
        return table;
    }();
    // Byte for byte, so the CP866 text has the same length as its Windows-1251 input; for example
    // an input of 8 bytes gives 8 bytes out.
    std::string out;
    for (char c : cp1251) out += back[static_cast<unsigned char>(c)];
    return out;
}

// One file: each record is a map of field names to values. Text is UTF-8
// and written in CP866; a value written as is goes under the name prefixed
// with "!" (bad dates and numbers, bytes the writer would not produce).
class DbfFile {
public:
    using Record = std::map<std::string, std::string>;

    // The layout is taken by value, so a test can append columns to a copy of a standard layout
    // (KVRT and GOD for ПУ-2 and ПУ-3) and write a file with them.
    DbfFile(std::filesystem::path path, std::vector<Field> fields) : path_(std::move(path)), fields_(std::move(fields)) {}
    // Records are kept in the order they are added, and that order becomes their record numbers in
    // the file. Returning *this lets a test chain add() calls up to write(). deleted sets the
    // record's DBF deletion flag, not its values.
    DbfFile& add(const Record& record, bool deleted = false) {
        records_.push_back({record, deleted});
        return *this;
    }
    // Written under the file's name exactly as given, whatever its case.
    void write() const {
        // shapelib creates the file under the fixed name writing.dbf in the target folder, and
        // rename() gives it its final name. The name a test asks for, such as ANKETA.DBF or
        // Zlico.Dbf, therefore reaches the disk letter for letter.
        const std::filesystem::path temp = path_.parent_path() / "writing.dbf";
        // Lets a test name nested paths such as OPER/anketa.dbf or ARXIV/arstaj.dbf without making
        // the folders first.
        std::filesystem::create_directories(path_.parent_path());
        DBFHandle h = DBFCreate(temp.c_str());
        // A failed create stops the test with the temporary path rather than leaving a
        // half-written fixture behind.
        if (!h) throw std::runtime_error("cannot create " + temp.string());
        // Columns are added in layout order, which is also the order of the index i used below
        // when values are written.
        for (const Field& f : fields_) DBFAddNativeFieldType(h, f.name, f.type, f.width, 0);
        for (std::size_t r = 0; r < records_.size(); ++r) {
            const auto& [record, deleted] = records_[r];
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                const Field& f = fields_[i];
                std::string bytes;
                // A "!"-prefixed key wins over the plain one, and its bytes go in without
                // conversion. {"!POKAZ", "1A  "} writes those four bytes into a numeric column,
                // and {"!DKPRAB", "20031345"} writes a date with month 13.
                if (auto raw = record.find(std::string("!") + f.name); raw != record.end()) bytes = raw->second;
                else if (auto v = record.find(f.name); v != record.end())
                    bytes = f.type == 'C' ? toCp866(codec::fromUtf8(v->second)) : v->second;
                // Numbers are right-aligned by left padding: "17" in the width-5 NPACH becomes "
                // 17" and "-12" in the width-4 POKAZ becomes " -12". A value as wide as its column
                // or wider is not padded.
                if (f.type == 'N' && int(bytes.size()) < f.width) bytes.insert(0, std::size_t(f.width) - bytes.size(), ' ');
                // A column the record does not name, and an empty text such as {"CNZL", ""}, are
                // both written as a single space, which the reader sees as blank.
                if (bytes.empty()) bytes = " ";
                // Writes the record in its raw form by record number r and column number i, both
                // taken from the order of add() and of the layout.
                DBFWriteAttributeDirectly(h, int(r), int(i), bytes.data());
            }
            // Marks the record deleted after its values are written; the importer is expected to
            // load it anyway.
            if (deleted) DBFMarkRecordDeleted(h, int(r), 1);
        }
        // The file is closed before the rename, so the finished file, not one still open, is what
        // appears under the final name.
        DBFClose(h);
        // rename() replaces a file already at the target, so writing twice to the same path keeps
        // only the second version.
        std::filesystem::rename(temp, path_);
    }

private:
    // Target path, including the exact letter case of the file name.
    std::filesystem::path path_;
    std::vector<Field> fields_;
    // Each record with its deletion flag, in add order.
    std::vector<std::pair<Record, bool>> records_;
};

}  // namespace dbf_files
