// Where packs end: 199 ПУ-1 or ПУ-3 documents a pack, a ПУ-2 document of
// more than 7955 rows going on in the next pack, one ПУ-3 type a pack.
#include <gmock/gmock.h>

#include "pack_fixture.h"

namespace pack_test {
namespace {

using ::testing::ElementsAre;

class PackSplitTest : public PackTest {
protected:
    // Questionnaires straight into the table: the types given in turn, the
    // surnames numbered so that the view's order is the order given.
    void questionnaires(const std::vector<const char*>& types) {
        writeTable(TableId::OPU1, int(types.size()), [&](int i, std::map<std::string, Value>& row) {
            row["CTIPF"] = Value::text(codec::fromUtf8(types[std::size_t(i)]));
            // Adding 100000 keeps every number at six digits, so rows 9 and 10 get "ФАМИЛИЯ100009"
            // and "ФАМИЛИЯ100010", which sort as text in the order given.
            row["CFZL"] = Value::text(codec::fromUtf8("ФАМИЛИЯ") + std::to_string(100000 + i));
        });
    }

    // The document type line and the number of lines of each tag.
    struct Shape {
        std::string docType;
        std::map<std::string, int> tags;
    };
    Shape shape(const std::string& file) {
        Shape out;
        const std::vector<std::string> lines = packLines(file);
        // Index 2 is the document type line; at() throws if the file has fewer than three lines.
        out.docType = lines.at(2);
        // Each later line is counted under its field 1 with unit marks stripped, so a line
        // starting "<ПУ-1" counts under "ПУ-1".
        for (std::size_t i = 3; i < lines.size(); ++i) ++out.tags[std::string(packfile::stripUnitMarks(field(lines[i], 1)))];
        return out;
    }
};

// Two hundred questionnaires of one type split 199 + 1, and each row is marked with the number of
// the pack that holds it.
TEST_F(PackSplitTest, The200thQuestionnaireStartsASecondPack) {
    questionnaires(std::vector<const char*>(200, "Р"));
    const Generation g = generate();
    ASSERT_OK(g.failure);
    ASSERT_THAT(fileNames(g), ElementsAre("00001.txt", "00002.txt"));
    EXPECT_EQ(shape("00001.txt").docType, "ТИПД=ПУ-1=199= = = =>");
    EXPECT_EQ(shape("00001.txt").tags["ПУ-1"], 199);
    EXPECT_EQ(shape("00002.txt").docType, "ТИПД=ПУ-1=1= = = =>");
    EXPECT_EQ(column(TableId::OPU1, 199, "NOMPACH"), "1");
    EXPECT_EQ(column(TableId::OPU1, 200, "NOMPACH"), "2");
    // Two pack numbers were taken, so the counter stands at 3.
    EXPECT_EQ(counter(), 3);
}

// There are 199 "Р", then 2 "И" and 1 "В". The first pack fills exactly when the "Р" rows end, so
// the three remaining documents of two types share the second pack.
TEST_F(PackSplitTest, QuestionnaireTypesShareAPackAndAFullPackIsWrittenAtATypesEnd) {
    std::vector<const char*> types(199, "Р");
    types.insert(types.end(), {"И", "И", "В"});
    questionnaires(types);
    const Generation g = generate();
    ASSERT_OK(g.failure);
    ASSERT_THAT(fileNames(g), ElementsAre("00001.txt", "00002.txt"));
    EXPECT_EQ(g.packs[0].statistics, "1001990019900000000000000000000");
    EXPECT_EQ(shape("00002.txt").docType, "ТИПД=ПУ-1=3= = = =>");
    EXPECT_EQ(g.packs[1].statistics, "1000030000000002000010000000000");
}

// The 8000 rows split as 7955 + 45. Each file has three header lines, one document line carrying
// its own row count in field 6, and then the rows.
TEST_F(PackSplitTest, APu2DocumentOfMoreThan7955RowsGoesOnInTheNextPackWithItsOwnHeaderLine) {
    longPu2(8000);
    const Generation g = generate();
    ASSERT_OK(g.failure);
    ASSERT_THAT(fileNames(g), ElementsAre("00001.txt", "00002.txt"));
    const std::vector<std::string> first = packLines("00001.txt");
    const std::vector<std::string> second = packLines("00002.txt");
    EXPECT_EQ(first.size(), 3u + 1u + 7955u);
    EXPECT_EQ(field(first[3], 1), "<ПУ-2");
    EXPECT_EQ(field(first[3], 6), "7955");
    // Surnames are numbered from 100000, so the 7955th row, index 7954, is "ФАМИЛИЯ107954".
    EXPECT_EQ(field(first.back(), 2), "ФАМИЛИЯ107954");
    EXPECT_TRUE(first.back().ends_with("=>"));
    EXPECT_EQ(second.size(), 3u + 1u + 45u);
    EXPECT_EQ(second[2], "ТИПД=ПУ-2=1= = = =>");
    EXPECT_EQ(field(second[3], 1), "<ПУ-2");
    EXPECT_EQ(field(second[3], 6), "45");
    EXPECT_EQ(field(second[4], 2), "ФАМИЛИЯ107955");
    EXPECT_EQ(g.packs[0].statistics, "2000010000100000000000000007955");
    EXPECT_EQ(g.packs[1].statistics, "2000010000100000000000000000045");
    // The document carries the number of the pack in which it begins.
    EXPECT_EQ(column(TableId::OPU2, 1, "NOMPACH"), "1");
    EXPECT_EQ(counter(), 3);
}

TEST_F(PackSplitTest, A7955RowPu2FillsOnePackExactly) {
    // Exactly 7955 rows fit in one pack. At 7956 rows, the single extra row opens a second pack
    // whose document line counts 1.
    for (const auto& [rows, files] : std::vector<std::pair<int, std::size_t>>{{7955, 1}, {7956, 2}}) {
        // This clears the pack folder so the second run does not meet files from the first.
        fs::remove_all(packs());
        longPu2(rows);
        const Generation g = generate();
        ASSERT_OK(g.failure);
        EXPECT_EQ(g.packs.size(), files) << rows;
        if (files == 2) {
            EXPECT_EQ(field(packLines(g.packs[1].fileName)[3], 6), "1");
        }
    }
}

// Rows 0–2 are "И", rows 3–4 are "К", and rows 5–204 are "П". Because each type opens its own
// pack, the 200 "П" documents split 199 + 1, giving four files.
TEST_F(PackSplitTest, Pu3TypesNeverShareAPackAnd199DocumentsFillOne) {
    writeTable(TableId::OPU3, 205, [](int i, std::map<std::string, Value>& row) {
        row["CTIPF"] = Value::text(codec::fromUtf8(i < 3 ? "И" : i < 5 ? "К" : "П"));
        row["CFZL"] = Value::text(codec::fromUtf8("ФАМИЛИЯ") + std::to_string(100000 + i));
    });
    const Generation g = generate();
    ASSERT_OK(g.failure);
    ASSERT_THAT(fileNames(g), ElementsAre("00001.txt", "00002.txt", "00003.txt", "00004.txt"));
    EXPECT_EQ(shape("00001.txt").docType, "ТИПД=ПУ-3=3=0=0=0=>");
    EXPECT_EQ(shape("00002.txt").docType, "ТИПД=ПУ-3=2=0=0=0=>");
    EXPECT_EQ(shape("00003.txt").tags["ПУ-3"], 199);
    EXPECT_EQ(shape("00004.txt").tags["ПУ-3"], 1);
    EXPECT_EQ(g.packs[3].statistics, "3000010000000000000000000100000");
}

}  // namespace
}  // namespace pack_test
