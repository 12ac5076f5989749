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
#include "nortak.h"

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
