// The sources of the import benchmarks at an office's largest sizes: the
// earlier version's DBF tables of 10,000 ПУ-1 and 2,000 ПУ-3 documents with
// their twelve month amounts and two service rows each, and the electronic
// document files of the same documents (one pack file per form).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "import_dbf_files.h"
#include "pack_generator.h"

namespace importsources {

namespace fs = std::filesystem;

constexpr long kQuestionnaires = 10000;
constexpr long kIndividuals = 2000;

inline std::string number(long n) { return std::to_string(n); }

// The earlier version's working documents, written into the folder.
inline void writeDbfFolder(const fs::path& f) {
    dbf_files::DbfFile questionnaires(f / "anketa.dbf", dbf_files::layout("anketa"));
    for (long i = 0; i < kQuestionnaires; ++i)
        questionnaires.add({{"CTIPF", "И"}, {"CFZL", "ИВАНОВ" + number(i)}, {"CIZL", "ИВАН"}, {"COZL", "ИВАНОВИЧ"},
                            {"CPZL", "М"}, {"DRZL", "19700517"}, {"CMRPUN", "МИНСК"}, {"CMRSTRAN", "БЕЛАРУСЬ"},
                            {"CPASSER", "МР"}, {"NPASNOM", number(1000000 + i)}, {"DPASDVYD", "19900201"},
                            {"CPASNVYD", "РОВД"}, {"CGRZL", "1"}, {"CPASLNOM", packgen::personalNumber(i)},
                            {"NPINDEX", "220000"}, {"CPADRES", "г. МИНСК, ул. ЛЕНИНА, 1"}, {"DDOC", "20040110"}});
    questionnaires.write();
    dbf_files::DbfFile individuals(f / "indsved.dbf", dbf_files::layout("indsved"));
    dbf_files::DbfFile service(f / "staj.dbf", dbf_files::layout("staj"));
    dbf_files::DbfFile months(f / "vznosy.dbf", dbf_files::layout("vznosy"));
    for (long i = 0; i < kIndividuals; ++i) {
        const std::string person = packgen::personalNumber(i);
        const dbf_files::DbfFile::Record key = {{"CTIPF", "И"}, {"CNZL", person}, {"CKKZL", "01"}, {"DDOC", "20050115"}};
        auto header = key;
        header.insert({{"CFZL", "ПЕТРОВ" + number(i)}, {"CIZL", "П"}, {"COZL", "П"}, {"DNPER", "20040101"},
                       {"DKPER", "20041231"}});
        individuals.add(header);
        for (const auto& [start, end] : {std::pair{"20040101", "20040630"}, std::pair{"20040701", "20041231"}}) {
            auto row = key;
            row.insert({{"DNPRAB", start}, {"DKPRAB", end}, {"KVD", "ТРУДУВ"}});
            service.add(row);
        }
        for (int month = 1; month <= 12; ++month) {
            auto row = key;
            row.insert({{"MES", number(month)}, {"VYPLAT", "1000"}, {"BOLNICH", "0"}, {"STVZNOS", "100"}});
            months.add(row);
        }
    }
    individuals.write();
    service.write();
    months.write();
}

inline std::string questionnairePack(long documents) {
    using namespace codec::literals;
    std::string file = packgen::packHeader("ПУ-1"_w, documents);
    for (long d = 0; d < documents; ++d)
        packgen::addLine(file, std::string("<ПУ-1=И=123456789=ИВАНОВ"_w) + number(d) +
                                   std::string("=ИВАН=ИВАНОВИЧ=М=1=17/05/1970=МИНСК= = =БЕЛАРУСЬ=МР="_w) + number(1000000 + d) +
                                   std::string("=01/02/1990=РОВД="_w) + packgen::personalNumber(d) +
                                   std::string("=220000=АДРЕС= = =10/01/2004= = = = = =>"_w));
    return file;
}

// The electronic document files written into the folder: the ПУ-1 pack
// number 1, then the ПУ-3 pack number 2 (the archive takes no number twice).
inline std::vector<fs::path> writePackFiles(const fs::path& f) {
    fs::create_directories(f);
    std::ofstream(f / "00001.txt", std::ios::binary) << questionnairePack(kQuestionnaires);
    std::string individuals = packgen::individualPack(kIndividuals);
    const std::string firstNumber(codec::fromUtf8("=ООО РОМАШКА=1="));
    individuals.replace(individuals.find(firstNumber), firstNumber.size(), codec::fromUtf8("=ООО РОМАШКА=2="));
    std::ofstream(f / "00002.txt", std::ios::binary) << individuals;
    return {f / "00001.txt", f / "00002.txt"};
}

// The earlier version's working documents, written once into the run's folder.
inline const fs::path& dbfFolderIn(const fs::path& run) {
    static const fs::path folder = [&] {
        const fs::path f = run / "dbf";
        writeDbfFolder(f);
        return f;
    }();
    return folder;
}

// The same documents laid out as the first run finds the earlier version's
// folder: the working documents below OPER.
inline const fs::path& dbfFirstRunFolderIn(const fs::path& run) {
    static const fs::path folder = [&] {
        const fs::path f = run / "dbf-first-run";
        writeDbfFolder(f / "OPER");
        return f;
    }();
    return folder;
}

// The electronic document files, written once into the run's folder.
inline const std::vector<fs::path>& packFilesIn(const fs::path& run) {
    static const std::vector<fs::path> files = writePackFiles(run / "packs");
    return files;
}

}  // namespace importsources
