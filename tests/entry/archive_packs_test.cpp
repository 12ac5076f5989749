// The archive's packs without the window: the search by number and surname
// and its order, a found pack made current, renumbering and its refusal,
// the caption and pages of the current pack, the five digits of an imported
// pack's number, and the documents of every pack at once.
#include <gmock/gmock.h>

#include "archive/archive_search.h"
#include "archive/pack_numbers.h"
#include "archive/pack_view.h"
#include "datamodule_fixture.h"

namespace datamodule_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace ambrel::archive;
using ambrel::pack_writer::NumberHolder;

// Builds archive packs and their documents straight through the module's tables, so the archive
// functions run without a window. pack() leaves the new pack current, and archived() adds to
// whichever pack is current, so in fill() the order of calls decides which pack each document
// belongs to.
class ArchivePacksTest : public DataModuleTest {
protected:
    // A pack of a year, number and form, current in the pack table.
    std::int64_t pack(const char* year, const char* number, std::string_view type) {
        // The pack is appended while this scope object lives; it ends with the function, after
        // IPACH has been read.
        const auto allowed = module->packCreationScope();
        Table& packs = t(TableId::APach);
        EXPECT_OK(packs.append());
        EXPECT_OK(packs.setValue("GODPACH", Value::text(year)));
        EXPECT_OK(packs.setValue("NOMPACH", Value::text(number)));
        EXPECT_OK(packs.setValue("TYPD", text(type)));
        EXPECT_OK(packs.post());
        // IPACH is read after post(), so it is the key of the stored row; the renumbering test
        // compares it afterwards to show that the same row was changed.
        return packs.value("IPACH").asInteger();
    }

    // A document of the current pack, posted as the program posts its own.
    std::int64_t archived(TableId id, std::vector<std::pair<const char*, Value>> values) {
        // Held from the append to the post inside addDocument, as the program does when it writes
        // its own rows.
        const FlagScope internal = module->internalOperationScope();
        return addDocument(id, std::move(values));
    }

    // ASCII digits go straight into Value::text; the Cyrillic values of these tests go through
    // text() instead.
    static Value number(const char* digits) { return Value::text(digits); }

    // "number surname type pack year" of each result, in UTF-8.
    std::vector<std::string> search(std::string_view number, std::string_view surname) {
        std::vector<std::string> out;
        // Both inputs are converted from UTF-8 and the results back to UTF-8, so the expected
        // strings can be written as plain literals.
        for (const Found& f : searchArchive(module->tables(), codec::fromUtf8(number), codec::fromUtf8(surname))) {
            std::string line = codec::toUtf8(f.number + " " + f.surname);
            // The pack part is added only when the result carries one, so a row whose pack is gone
            // gives just "number surname".
            if (f.pack) line += " " + codec::toUtf8(f.pack->type + " " + f.pack->number + " " + f.pack->year);
            out.push_back(line);
        }
        return out;
    }

    // Two packs of ПУ-1 and ПУ-3 and one of ПУ-2, with their people.
    void fill() {
        // The ПУ-3 pack is made first, so the order of the results cannot come from the order in
        // which the packs were made.
        pack("2002", "00005", "ПУ-3");
        archived(TableId::APU3, {{"CNZL", number("3000000A000PB1")}, {"CFZL", text("ЯКОВЛЕВ")}});
        archived(TableId::APU3, {{"CNZL", number("4000000A000PB1")}, {"CFZL", text("АНТОНОВ")}});
        pack("2003", "00017", "ПУ-1");
        archived(TableId::APU1, {{"CTIPF", text("И")}, {"CSSSNZL", number("3100000A000PB1")}, {"CFZL", text("БОРИСОВ")}});
        // This questionnaire has no CSSSNZL, so its result line starts with an empty number and a
        // space.
        archived(TableId::APU1, {{"CTIPF", text("Р")}, {"CFZL", text("АНКЕТОВ")}});
        pack("2003", "00018", "ПУ-2");
        // The ПУ-2 pack's one APU2 row has neither number nor surname; the found-pack test counts
        // it after the switch.
        archived(TableId::APU2, {{"CTIPF", text("И")}});
        archived(TableId::ADvig, {{"CNZL", number("3200000A000PB1")}, {"CFZL", text("СМИРНОВ")}});
        archived(TableId::ADvig, {{"CNZL", number("5000000A000PB1")}, {"CFZL", text("БОРОВИК")}});
    }
};

TEST_F(ArchivePacksTest, SearchListsQuestionnairesThenMovementsThenIndividualsEachInItsTablesOrder) {
    fill();
    // "3" matches БОРИСОВ's questionnaire, СМИРНОВ's movement and ЯКОВЛЕВ's individual, listed in
    // that table order even though the ПУ-3 pack is the oldest.
    EXPECT_THAT(search("3", ""), ElementsAre("3100000A000PB1 БОРИСОВ ПУ-1 00017 2003",
                                             "3200000A000PB1 СМИРНОВ ПУ-2 00018 2003",
                                             "3000000A000PB1 ЯКОВЛЕВ ПУ-3 00005 2002"));
    EXPECT_THAT(search("", "БОР"), ElementsAre("3100000A000PB1 БОРИСОВ ПУ-1 00017 2003",
                                               "5000000A000PB1 БОРОВИК ПУ-2 00018 2003"));
    // With both fields given a row must match both: БОРИСОВ's number starts with 3, so only
    // БОРОВИК is left.
    EXPECT_THAT(search("5", "БОР"), ElementsAre("5000000A000PB1 БОРОВИК ПУ-2 00018 2003"));
    // Both empty: everything, ПУ-3 by surname within its pack.
    EXPECT_EQ(search("", "").size(), 6u);
    EXPECT_THAT(search("", "АН"), ElementsAre(" АНКЕТОВ ПУ-1 00017 2003", "4000000A000PB1 АНТОНОВ ПУ-3 00005 2002"));
    // Exact and case-sensitive: the typed text is a value, never a pattern.
    EXPECT_THAT(search("", "бор"), IsEmpty());
    // % and * would be wildcards in SQL LIKE and glob patterns, and here they match nothing.
    EXPECT_THAT(search("%", ""), IsEmpty());
    EXPECT_THAT(search("", "Б*"), IsEmpty());
}

TEST_F(ArchivePacksTest, ARowWhosePackIsGoneCarriesNoPackAndAFoundPackBecomesCurrent) {
    fill();
    {
        const FlagScope internal = module->internalOperationScope();
        Table& individuals = t(TableId::APU3);
        ASSERT_OK(individuals.append());
        ASSERT_OK(individuals.setValue("CNZL", number("3900000A000PB1")));
        // IPACH 999 is a key that no pack carries, so this row stands for a document whose pack
        // was removed.
        ASSERT_OK(individuals.setValue("IPACH", Value::integer(999)));
        ASSERT_OK(individuals.post());
    }
    const std::vector<Found> found = searchArchive(module->tables(), "39", "");
    ASSERT_EQ(found.size(), 1u);
    // A missing pack gives an empty optional, not a failure of the search.
    EXPECT_FALSE(found[0].pack.has_value());

    const std::vector<Found> movement = searchArchive(module->tables(), "32", "");
    ASSERT_EQ(movement.size(), 1u);
    ASSERT_TRUE(movement[0].pack.has_value());
    Table& packs = t(TableId::APach);
    // Moving to the first pack first means the later check shows that showFoundPack really moved
    // to 00018.
    ASSERT_OK(packs.first());
    ASSERT_OK(showFoundPack(packs, movement[0].pack->key));
    EXPECT_EQ(packs.text("NOMPACH"), "00018");
    EXPECT_EQ(t(TableId::APU2).recordCount(), 1) << "the documents follow the pack";
    // A key with no pack is refused, and the current pack stays 00018.
    EXPECT_TRUE(showFoundPack(packs, 999).isRefused());
    EXPECT_EQ(packs.text("NOMPACH"), "00018");
}

TEST_F(ArchivePacksTest, APackTakesAFreeNumberInFiveDigitsAndNoNumberUsedInAnyYear) {
    pack("2002", "00017", "ПУ-1");
    pack("2003", "18", "ПУ-1");  // stored by an import in plain digits
    // The pack to renumber is made last, so it is the current one when renumberPack runs.
    const std::int64_t current = pack("2003", "00019", "ПУ-3");
    Table& packs = t(TableId::APach);
    ambrel::pack_writer::NumberInUse refused;

    // 17 is used in another year, 18 only in its unpadded form, and 19 by the current pack itself;
    // all three are refused.
    for (const int taken : {17, 18, 19}) {
        // The call returns OK even when it refuses; the refusal shows only through `refused`.
        ASSERT_OK(renumberPack(module->tables(), taken, refused));
        EXPECT_EQ(refused.holder, NumberHolder::ArchivedPack) << taken;
        EXPECT_EQ(refused.text, "Пачка с таким номером уже есть в архиве!") << taken;
        EXPECT_EQ(packs.text("NOMPACH"), "00019");
        // After a refusal the pack table is back in Browse, not left in edit.
        EXPECT_EQ(packs.state(), State::Browse);
    }
    ASSERT_OK(renumberPack(module->tables(), 42, refused));
    EXPECT_EQ(refused.holder, NumberHolder::None);
    EXPECT_EQ(packs.value("IPACH"), Value::integer(current));
    // The free number is stored padded to five digits, and IPACH is unchanged, so the same row was
    // edited.
    EXPECT_EQ(packs.text("NOMPACH"), "00042");
    // On disk at once.
    module.reset();
    open();
    EXPECT_TRUE(t(TableId::APach).lookup(whereEqual("NOMPACH", Value::text("00042")), Scope::AllRows));
}

TEST_F(ArchivePacksTest, TheCaptionNamesTheCurrentPackOrSaysThereIsNone) {
    Table& packs = t(TableId::APach);
    // With no current pack the caption has a leading space; the window appends it to its title.
    EXPECT_EQ(packCaption(packs), " Нет данных.");
    pack("2003", "00017", "ПУ-1");
    EXPECT_EQ(packCaption(packs), "  2003г. № 00017 ПУ-1");
}

TEST_F(ArchivePacksTest, OnlyThePageOfTheCurrentPacksFormKeepsItsTabInTheArchive) {
    Table& packs = t(TableId::APach);
    using Shown = std::array<bool, 3>;
    // Arguments are (archive shown, every pack's documents), and the results are ПУ-1, ПУ-2, ПУ-3
    // in that order.
    EXPECT_EQ(formPagesShown(packs, true, false), (Shown{false, false, false})) << "no pack";
    pack("2003", "00017", "ПУ-2");
    EXPECT_EQ(formPagesShown(packs, true, false), (Shown{false, true, false}));
    pack("2003", "00018", "ПУ-3");
    EXPECT_EQ(formPagesShown(packs, true, false), (Shown{false, false, true}));
    pack("2003", "00019", "ПУ-9");
    // ПУ-9 matches no page, so no tab is kept.
    EXPECT_EQ(formPagesShown(packs, true, false), (Shown{false, false, false}));
    EXPECT_EQ(formPagesShown(packs, true, true), (Shown{true, true, true})) << "every pack's documents";
    EXPECT_EQ(formPagesShown(packs, false, false), (Shown{true, true, true})) << "the working set";
}

TEST_F(ArchivePacksTest, AnImportedPacksNumberGetsItsFiveDigitsOnceItIsCurrent) {
    Table& packs = t(TableId::APach);
    pack("2003", "17", "ПУ-1");
    // padPackNumber works on the current pack: "17" becomes "00017".
    ASSERT_OK(padPackNumber(packs));
    EXPECT_EQ(packs.text("NOMPACH"), "00017");
    pack("2003", "", "ПУ-1");
    ASSERT_OK(padPackNumber(packs));
    // An empty number ends up null rather than "00000".
    EXPECT_TRUE(packs.value("NOMPACH").isNull()) << "no number is no number in five digits";
    pack("2003", "123456", "ПУ-1");
    ASSERT_OK(padPackNumber(packs));
    EXPECT_EQ(packs.text("NOMPACH"), "12345") << "cut to the column's width when stored";
}

TEST_F(ArchivePacksTest, AllDocumentsShowsEveryPacksDocumentsWithThePacksReadOnly) {
    fill();
    auto& tables = module->tables();
    // The archive is shown first; showAllDocuments then turns the all-documents state on with true
    // and off with false.
    ASSERT_OK(tables.showArchive());
    ASSERT_OK(showAllDocuments(tables, true));
    Table& packs = t(TableId::APach);
    EXPECT_TRUE(packs.readOnly());
    EXPECT_EQ(packs.text("NOMPACH"), "00005") << "the first pack";
    // The current pack is the ПУ-3 one, yet APU1 holds the 2 questionnaires, so the document
    // tables are not filtered by pack.
    EXPECT_EQ(t(TableId::APU1).recordCount(), 2);
    EXPECT_EQ(t(TableId::APU3).recordCount(), 2);
    ASSERT_OK(packs.next());
    EXPECT_EQ(t(TableId::APU3).recordCount(), 2) << "whatever pack is current";

    // Turning it off brings back the filter by pack: ПУ-3 pack 00005 shows no questionnaires, and
    // after next() pack 00017 shows its 2 and no individuals.
    ASSERT_OK(showAllDocuments(tables, false));
    EXPECT_FALSE(packs.readOnly());
    EXPECT_EQ(packs.text("NOMPACH"), "00005");
    EXPECT_EQ(t(TableId::APU1).recordCount(), 0);
    EXPECT_EQ(t(TableId::APU3).recordCount(), 2);
    ASSERT_OK(packs.next());
    EXPECT_EQ(t(TableId::APU1).recordCount(), 2);
    EXPECT_EQ(t(TableId::APU3).recordCount(), 0);
}

}  // namespace
}  // namespace datamodule_test
