// The text import and the pack writer read and write the one layout: the
// documents of clean pack files, imported into an empty working set and
// formed again, come out as packs that the library checks clean and that
// carry the same documents line for line.
#include <gmock/gmock.h>

#include "imports/pack_import.h"
#include "library_check.h"
#include "pack_clean_documents.h"
#include "pack_fixture.h"

namespace pack_test {
namespace {

class ImportRoundTripTest : public PackTest {
protected:
    // The document lines of a pack file: all after the pack's header.
    std::vector<std::string> documentLines(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<std::string> lines;
        packfile::forEachLine(text, [&](std::string_view line) { lines.push_back(codec::toUtf8(line)); });
        return {lines.begin() + std::min<std::ptrdiff_t>(3, std::ptrdiff_t(lines.size())), lines.end()};
    }
};

TEST_F(ImportRoundTripTest, CleanPacksImportedAndFormedAgainCarryTheSameDocuments) {
    addDocument(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    addDocument(TableId::OPU1, clean::pu1("И", "ВОРОНОВ", 3));
    addDocument(TableId::OPU2, clean::pu2("И"));
    addDocument(TableId::ODvig, clean::movement("СМИРНОВ", 1));
    addDocument(TableId::ODvig, clean::movement("АНТОНОВ", 2));
    addDocument(TableId::OPU3, clean::pu3("И", "ПЕТРОВ", 1));
    for (int m = 1; m <= 12; ++m) month(m, Value::integer(125000), Value::integer(0), Value::integer(43750));
    addDocument(TableId::OStaj, clean::service(1, 6, 30));
    addDocument(TableId::OStaj, clean::service(7, 12, 31));
    addDocument(TableId::OPU3, clean::pu3("К", "КОЗЛОВ", 3));
    month(12, Value::integer(7000), Value::integer(300), Value::integer(2450));
    const Generation first = generate();
    ASSERT_OK(first.failure);
    ASSERT_FALSE(first.packs.empty());
    const fs::path originals = dir / "originals";
    fs::create_directories(originals);
    for (const WrittenPack& pack : first.packs) fs::rename(packs() / pack.fileName, originals / pack.fileName);

    // An empty working set with the same payer takes the files in.
    module.reset();
    fs::remove_all(dir / "OPER");
    fs::remove_all(dir / "ARXIV");
    open();
    addPayer();
    for (const WrittenPack& pack : first.packs) {
        const auto told = ambrel::imports::importFromText(*module, originals / pack.fileName, false);
        EXPECT_FALSE(told) << told->text;
    }
    EXPECT_EQ(t(TableId::OPU1).count({}, Scope::AllRows), 2);
    EXPECT_EQ(t(TableId::ODvig).count({}, Scope::AllRows), 2);
    EXPECT_EQ(t(TableId::OStaj).count({}, Scope::AllRows), 2);

    const Generation second = generate();
    ASSERT_OK(second.failure);
    ASSERT_EQ(second.packs.size(), first.packs.size());
    for (std::size_t i = 0; i < second.packs.size(); ++i) {
        std::string findings;
        EXPECT_EQ(checkWholeFile(packs() / second.packs[i].fileName, dir / "reports", findings), 0.0) << second.packs[i].fileName << "\n" << findings;
        const auto lines = documentLines(packs() / second.packs[i].fileName);
        EXPECT_FALSE(lines.empty());
        EXPECT_EQ(lines, documentLines(originals / first.packs[i].fileName));
    }
}

}  // namespace
}  // namespace pack_test
