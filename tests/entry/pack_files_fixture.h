// The pack files tests' fixture: formings answered "No" and "Yes", checks,
// renumberings, and where each document's line stands among the files.
#pragma once

#include <gmock/gmock.h>

#include "archive/pack_mover.h"
#include "archive/pack_numbers.h"
#include "file_output/whole_file.h"
#include "import_dbf_files.h"
#include "imports/dbf_import.h"
#include "imports/pack_import.h"
#include "pack_fixture.h"

namespace pack_test {

class PackFilesTest : public PackTest {
protected:
    void TearDown() override {
        setFolderSync({});
        setPackFileHook({});
        PackTest::TearDown();
    }

    void setCounter(int n) { ASSERT_OK(setPackCounter(t(TableId::OSV), n)); }

    // The record of pack files gone, as in a folder of an earlier version.
    void loseRecord() {
        const bool archive = module->tables().archiveShown();
        module.reset();
        fs::remove(dir / "OPER/TablePackFiles.cds");
        open();
        if (archive) ASSERT_OK(module->tables().showArchive());
    }

    // A load into the archive of a copy of a file, outside the pack folder.
    std::string loadedCopy(const std::string& name) {
        const fs::path copy = dir / ("copy-" + name);
        fs::copy_file(packs() / name, copy, fs::copy_options::overwrite_existing);
        const auto told = ambrel::imports::importFromText(*module, copy, true);
        return told ? told->text : "";
    }

    void expectEachSurnameInOneFile() {
        for (const auto& [surname, in] : filesOfSurnames()) EXPECT_EQ(in.size(), 1u) << surname;
    }

    // The first run's load of the earlier version's data, with a pack of
    // that number and year in its archive holding questionnaires of those
    // surnames: what the load tells.
    std::string loadedEarlierPack(const char* number, const char* year, std::initializer_list<const char*> surnames) {
        const fs::path old = dir / "old";
        const auto file = [&](const char* path, const char* layout) {
            return dbf_files::DbfFile(old / path, dbf_files::layout(layout));
        };
        file("OPER/obshsved.dbf", "obshsved").add({{"NKPL", "123456789"}, {"CNPL", "ООО ЛАНДЫШ"}}).write();
        auto questionnaires = file("ARXIV/aranketa.dbf", "anketa");
        for (const char* surname : surnames)
            questionnaires.add({{"CTIPF", "Р"}, {"CFZL", surname}, {"GODPACH", year}, {"NOMPACH", number}});
        questionnaires.write();
        const auto loaded = ambrel::imports::importDbfFolder(*module, old, ambrel::imports::DbfRun::FirstRun);
        EXPECT_THAT(loaded.problems, ::testing::IsEmpty());
        return loaded.notice;
    }

    static std::string heldBy(const std::string& holder) {
        return "Файл пачки с таким номером уже есть в папке EZUL: " + holder;
    }

    // Two questionnaires no table holds, under a number.
    std::string foreignFile(const char* name) {
        fs::create_directories(packs());
        const std::string text = packText({"ЗГЛВ=1.3=", "<ПАЧК=100000007=123456789=ООО РОМАШКА=5= = =1=",
                                           "ТИПД=ПУ-1=2= = = = =>", "<ПУ-1=Р=123456789=ЧУЖОВ=ИВАН=ИВАНОВИЧ=М=1=>",
                                           "<ПУ-1=Р=123456789=ЧУЖАКОВ=ПЁТР=ИВАНОВИЧ=М=1=>"});
        std::ofstream(packs() / name, std::ios::binary) << text;
        return text;
    }

    static constexpr char kNotTheTables[] =
        "В нём записаны документы, которых в таком виде нет ни в оперативных данных, ни в архиве.";

    std::string keptFile(const char* name, const std::string& why) const {
        return "Файл оставлен в папке EZUL как есть, и его номер не будет дан другим пачкам:\r" +
               (packs() / name).string() + "\r" + why;
    }

    std::string notWrittenOver(const char* name) const {
        return "Ошибка записи файла!\r" + (packs() / name).string() +
               "\rФайл с таким именем уже есть в папке пачек: записать поверх него нельзя.";
    }


    // "No" to the archive question: the counter as it was before.
    Generation formed(FormChoice forms = {}) {
        const int before = counter();
        Generation g = generate(forms);
        EXPECT_OK(g.failure);
        setCounter(before);
        return g;
    }

    // "Yes" to the archive question.
    void moved(FormChoice forms = {}) {
        const Generation g = generate(forms);
        ASSERT_OK(g.failure);
        ASSERT_OK(ambrel::archive::movePacksToArchive(*module, g.registry));
    }

    // A check of every working-set document that finds nothing.
    void checked() {
        for (const TableId id : {TableId::OPU1, TableId::OPU2, TableId::OPU3}) {
            std::vector<std::int64_t> keys;
            t(id).forEach({}, Scope::AllRows, [&](const RowRef& row) { keys.push_back(row.value("IPU").asInteger()); });
            for (const std::int64_t key : keys) setStatus(id, key, "O");
        }
    }

    void setStatus(TableId id, std::int64_t key, const char* status) {
        Table& documents = t(id);
        ASSERT_TRUE(documents.locate(whereEqual("IPU", Value::integer(key))).found);
        ASSERT_OK(documents.edit());
        ASSERT_OK(documents.setValue("CSTATUS", Value::text(status)));
        ASSERT_OK(documents.post());
    }

    // The pack files that hold each line of a document or a row, by the
    // line's surname (every document here has its own).
    std::map<std::string, std::vector<std::string>> filesOfSurnames() const {
        static const std::map<std::string, int> surnameField = {{"ПУ-1", 4}, {"ПУ-3", 5}, {"ДВИЖ", 2}};
        std::map<std::string, std::vector<std::string>> out;
        for (const std::string& name : packFiles())
            for (const std::string& line : packLines(name)) {
                const auto it = surnameField.find(std::string(packfile::stripUnitMarks(field(line, 1))));
                if (it != surnameField.end()) out[field(line, it->second)].push_back(name);
            }
        return out;
    }

    void currentPack(std::int64_t key) {
        ASSERT_TRUE(t(TableId::APach).locate(whereEqual("IPACH", Value::integer(key))).found);
    }

    NumberHolder renumbered(int number) { return renumberedTold(number).holder; }
    NumberInUse renumberedTold(int number) {
        NumberInUse refused;
        EXPECT_OK(ambrel::archive::renumberPack(module->tables(), number, refused));
        return refused;
    }

    // Every working-set document marked as packed stands in the file its
    // number names, and no other file holds it.
    void expectMarksNameTheirFiles() {
        const auto files = filesOfSurnames();
        for (const TableId id : {TableId::OPU1, TableId::OPU3})
            t(id).forEach(whereEqual("CSTATUS", Value::text("D")), Scope::AllRows, [&](const RowRef& row) {
                const std::string surname = codec::toUtf8(row.text("CFZL"));
                const auto it = files.find(surname);
                ASSERT_NE(it, files.end()) << surname << " is in no file";
                EXPECT_THAT(it->second, ::testing::ElementsAre(packfile::packFileName(std::string(row.text("NOMPACH")), false)))
                    << surname;
            });
    }
};


}  // namespace pack_test
