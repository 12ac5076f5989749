// The whole-file check over fixture files: each gives exactly its expected
// result and report files, in a clean library state on a fixed day, and so
// does its CP866 twin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "check_fixture.h"
#include "check_folder.h"
#include "clock.h"
#include "codec/cp1251.h"
#include "library_state.h"
#include "line_reader.h"
#include "nortak.h"
#include "pack_generator.h"

using namespace codec::literals;

namespace {

struct Outcome {
    double result;
    std::string errors, identities;
};

Outcome checkInCleanLibrary(const fixtures::CheckFixture& fixture, const std::string& fileBytes) {
    nortak::state() = nortak::LibraryState{};
    const nortak::FixedToday today(fixture.today);
    const checktest::Folder folder;
    const std::string path = folder.write(fixture.fileName, fileBytes);
    Outcome outcome;
    outcome.result = CHECKFILE(path.c_str(), folder.path().c_str());
    outcome.errors = folder.read("errors.txt");
    outcome.identities = folder.read("errorskv.txt");
    EXPECT_FALSE(folder.has("data.tmp"));
    return outcome;
}

void expectReports(const Outcome& got, const fixtures::CheckFixture& expected) {
    EXPECT_DOUBLE_EQ(got.result, expected.result);
    // Compared as readable text first, then byte for byte.
    EXPECT_EQ(codec::toUtf8(got.errors), codec::toUtf8(expected.errors));
    EXPECT_EQ(codec::toUtf8(got.identities), codec::toUtf8(expected.identities));
    EXPECT_EQ(got.errors, expected.errors);
    EXPECT_EQ(got.identities, expected.identities);
}

class FixtureCheck : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(FixtureCheck, GivesItsResultAndReports) {
    const auto fixture = fixtures::readFixture(GetParam());
    expectReports(checkInCleanLibrary(fixture, fixture.file), fixture);
}

TEST_P(FixtureCheck, Cp866TwinGivesTheSameReports) {
    const auto fixture = fixtures::readFixture(GetParam());
    const auto twin = fixtures::toCp866(fixture.file);
    if (!fixture.file.starts_with("ЗГЛВ="_w) || !twin) GTEST_SKIP() << "no CP866 twin";
    expectReports(checkInCleanLibrary(fixture, *twin), fixture);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureCheck, ::testing::ValuesIn(fixtures::fixturePaths(CHECK_FIXTURE_DIR)),
                         [](const auto& info) { return std::filesystem::path(info.param).stem().string(); });

// Cancelling service rows outside any document are not bounded by a
// document's 255 rows; each is compared with no more later rows than a
// document could hold, so the report grows linearly with such a file.
TEST(WholeFileCheck, CancellingRowsOutsideADocumentReachAsFarAsADocumentWould) {
    nortak::state() = nortak::LibraryState{};
    const nortak::FixedToday today(std::chrono::sys_days{std::chrono::year{2004} / 6 / 15});
    std::string file(std::string("ЗГЛВ=1.3=\r\n<ПАЧК=100000007=123456789=ООО РОМАШКА=1= = =1=\r\nТИПД=ПУ-3=1= = = =>\r\n"_w));
    constexpr int kRows = 600;
    // Rows differ in their profession code, so none repeats another.
    for (int i = 0; i < kRows; ++i) file += std::string("СТАЖ= = ="_w) + std::to_string(i) + std::string("=Х= = =\r\n"_w);
    const checktest::Folder folder;
    CHECKFILE(folder.write("00001.txt", file).c_str(), folder.path().c_str());

    const std::string errors = folder.read("errors.txt");
    const std::string_view message = "Отменяющая запись о стаже может быть только одна."_w;
    long long reported = 0;
    for (std::size_t at = errors.find(message); at != std::string::npos; at = errors.find(message, at + 1)) ++reported;
    long long expected = 0;
    for (int row = 0; row < kRows; ++row) expected += std::min(kRows - 1 - row, 254);
    EXPECT_EQ(reported, expected);
}

// A line is read in upper case, in place when it is written in capitals
// already: every character that upper case changes is found, wherever it
// stands in the line.
TEST(LineReading, EveryCharacterIsReadInUpperCase) {
    std::string text;
    std::vector<std::string> expected;
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (c == '\r' || c == '\n' || c == '=') continue;
        for (std::size_t before = 0; before < 16; ++before) {
            const std::string field = std::string(before, 'A') + c;
            text += field + "=\r\n";
            expected.push_back(codec::toUpper(field));
        }
    }
    const nortak::DocumentLines lines(nortak::LargeVector<char>(text.begin(), text.end()));
    const nortak::LineReader reader(lines);
    ASSERT_EQ(reader.count(), static_cast<int>(expected.size()));
    std::string upper;
    std::vector<std::string_view> items;
    for (int line = 1; line <= reader.count(); ++line) {
        reader.readItems(line, 2, upper, items);
        EXPECT_EQ(items[1], expected[static_cast<std::size_t>(line - 1)]) << "line " << line;
        EXPECT_EQ(items[2], nortak::kNoText);
    }
}

// Large generated packs with planted duplicates of every kind the
// look-aheads search for, and faults in any field: their reports are those
// the check has always given, kept as sizes and checksums.
namespace {

std::uint64_t checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return hash;
}

struct PlantedCase {
    packgen::PlantedPack pack;
    double result;
    std::size_t errorsSize;
    std::uint64_t errorsChecksum;
    std::size_t identitiesSize;
    std::uint64_t identitiesChecksum;
};

using packgen::Form;

const PlantedCase kPlantedCases[] = {
    {{Form::Pu1, 1500, 1}, 10353.05305, 1136265, 0xE7BEFD2045E9DEB6ULL, 969005, 0x21DFA1E2C68AECC0ULL},
    {{Form::Pu1, 300, 2, "1.0", true}, 3084.00828, 274862, 0x375A741192B12092ULL, 280259, 0x3824D347816E5609ULL},
    {{Form::Pu2, 600, 3}, 10942.00042, 1128333, 0xE0B120BA1846C93FULL, 1313232, 0x35A1AD9822418F4EULL},
    {{Form::Pu2, 200, 4, "1.1", true}, 11575.00014, 1059886, 0xCD86469AD2DE4CCCULL, 1270952, 0x3B9F96B0B55C2512ULL},
    {{Form::Pu3, 500, 5}, 25572.00012, 1911300, 0xAE31A1272A7C2936ULL, 2363887, 0x373D30F1A15E2E57ULL},
    {{Form::Pu3, 200, 6, "1.2"}, 11198.00002, 826478, 0xFDBD7FC1776C7832ULL, 1031233, 0x82096C2872A31782ULL},
    {{Form::Pu3, 200, 7, "1.3", true}, 4619.00003, 333684, 0xCE743BEA80EA6BF0ULL, 417096, 0x62BF203E79F22487ULL},
};

}  // namespace

TEST(WholeFileCheck, PlantedPacksKeepTheirReports) {
    for (const PlantedCase& c : kPlantedCases) {
        nortak::state() = nortak::LibraryState{};
        const nortak::FixedToday today(std::chrono::sys_days{std::chrono::year{2004} / 12 / 31});
        const checktest::Folder folder;
        const std::string file = folder.write("00001.txt", packgen::plantedPack(c.pack));
        const double result = CHECKFILE(file.c_str(), folder.path().c_str());
        const std::string errors = folder.read("errors.txt"), identities = folder.read("errorskv.txt");
        SCOPED_TRACE("seed " + std::to_string(c.pack.seed));
        EXPECT_DOUBLE_EQ(result, c.result);
        EXPECT_EQ(errors.size(), c.errorsSize);
        EXPECT_EQ(checksum(errors), c.errorsChecksum);
        EXPECT_EQ(identities.size(), c.identitiesSize);
        EXPECT_EQ(checksum(identities), c.identitiesChecksum);
    }
}
