// Packs written from clean documents pass the validation library's check of
// a whole file with no error and no warning: the writer and the library
// read the one layout alike.
#include <gmock/gmock.h>

#include "checks/document_checks.h"
#include "library_check.h"
#include "pack_clean_documents.h"
#include "pack_fixture.h"

namespace pack_test {
namespace {

class PackLibraryTest : public PackTest {};

TEST_F(PackLibraryTest, EveryPackOfCleanDocumentsPassesTheWholeFileCheck) {
    addDocument(TableId::OPU1, clean::pu1("Р", "АНКЕТОВ", 1));
    addDocument(TableId::OPU1, clean::pu1("Р", "БОРИСОВ", 2));
    addDocument(TableId::OPU1, clean::pu1("И", "ВОРОНОВ", 3));

    addDocument(TableId::OPU2, clean::pu2("И"));
    addDocument(TableId::ODvig, clean::movement("СМИРНОВ", 1));
    addDocument(TableId::ODvig, clean::movement("АНТОНОВ", 2));
    addDocument(TableId::OPU2, clean::pu2("О"));

    addDocument(TableId::OPU3, clean::pu3("И", "ПЕТРОВ", 1));
    for (int m = 1; m <= 12; ++m) month(m, Value::integer(125000), Value::integer(0), Value::integer(43750));
    addDocument(TableId::OStaj, clean::service(1, 6, 30));
    addDocument(TableId::OStaj, clean::service(7, 12, 31));
    addDocument(TableId::OPU3, clean::pu3("И", "ЗАХАРОВ", 2));
    month(3, Value::integer(5000), Value(), Value::integer(1750));
    addDocument(TableId::OPU3, clean::pu3("К", "КОЗЛОВ", 3));
    month(12, Value::integer(7000), Value::integer(300), Value::integer(2450));

    // The program's own checks find them clean too.
    ambrel::checks::Findings findings(*module);
    EXPECT_FALSE(ambrel::checks::RecordChecks(*module, findings).payer());
    const auto run = ambrel::checks::DocumentChecks(*module, findings).checkDocuments({true, true, true});
    ASSERT_OK(run.status);
    for (const auto& finding : findings.list()) ADD_FAILURE() << finding.text;

    const Generation g = generate();
    ASSERT_OK(g.failure);
    ASSERT_EQ(g.packs.size(), 5u);
    for (const WrittenPack& pack : g.packs) {
        std::string findings;
        EXPECT_EQ(checkWholeFile(packs() / pack.fileName, dir / "reports", findings), 0.0) << pack.fileName << "\n" << findings;
    }
}

}  // namespace
}  // namespace pack_test
