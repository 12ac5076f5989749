// The number coding keys on a real ПУ-3: in the card's insurance-number
// field and in the ПУ-3 grid, in the normal and the no-personal-number mode.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>

#include "cards/document_cards.h"
#include "cards_fixture.h"
#include "dataset_widgets/table_model.h"
#include "nortak.h"
#include "pick_lists/coding_keys.h"

using namespace ambrel::pick_lists;
using namespace ambrel::dataset;
using ambrel::tables::TableId;
using ambrel::tables::View;
using namespace cards_test;
using namespace codec::literals;

namespace {

// The stored insurance number, with Latin letters throughout.
const std::string kNumber = "3120000A000PB1";

// The expected coding is computed by CodeLn directly on the stored text.
std::string coded(const std::string& number) { return CodeLn(number.c_str()); }

class CodingKeysTest : public TablesFixture {
protected:
    // The tables opened again in a mode, with one posted ПУ-3 current.
    void openIn(bool noPersonalNumbers) {
        // The tables are closed and opened again, with data folders made for the chosen mode, so a
        // loop can run the same checks in both modes. Posting leaves the new ПУ-3 current and in
        // Browse.
        auto& tables = module->tables();
        tables.closeAll();
        tables.setNoPersonalNumbers(noPersonalNumbers);
        ASSERT_OK(tables.makeDataFolders(noPersonalNumbers));
        ASSERT_OK(tables.openWorkingTables());
        ASSERT_OK(tables.openArchiveTables());
        ASSERT_OK(tables.showWorkingSet());
        Table& documents = table(TableId::OPU3);
        ASSERT_OK(documents.append());
        ASSERT_OK(documents.setText("CTIPF", "И"_w));
        ASSERT_OK(documents.setText("CFZL", "ИВАНОВ"_w));
        ASSERT_OK(documents.setValue("CNZL", Value::text(kNumber)));
        ASSERT_OK(documents.post());
    }
    // This reads the table's field rather than the widget, so the checks see what was stored.
    std::string number() { return table(TableId::OPU3).text("CNZL"); }
    static void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(w, key, modifiers); }

    // Coding needs Ctrl and Shift together.
    static constexpr Qt::KeyboardModifiers kBoth = Qt::ControlModifier | Qt::ShiftModifier;
};

TEST_F(CodingKeysTest, TheCardsFieldCodesAndDecodesTheStoredNumberInBothModes) {
    for (const bool noPersonalNumbers : {false, true}) {
        openIn(noPersonalNumbers);
        ambrel::cards::Pu3Card card;
        card.bindTo(&table(TableId::OPU3));
        showActive(card);
        auto* field = qobject_cast<QLineEdit*>(card.control(1));
        ASSERT_TRUE(field);
        new CodingKeys(field, [&card] { return card.table(); });
        field->setFocus();

        // Ctrl+Shift+Up puts the table into Edit and stores the coded number. The field then shows
        // it converted to UTF-8.
        press(field, Qt::Key_Up, kBoth);
        EXPECT_EQ(table(TableId::OPU3).state(), State::Edit);
        EXPECT_EQ(number(), coded(kNumber));
        EXPECT_NE(number(), kNumber);
        EXPECT_EQ(field->text().toStdString(), codec::toUtf8(coded(kNumber)));

        // Ctrl+Shift+Down decodes back to the exact stored number, and posting keeps it.
        press(field, Qt::Key_Down, kBoth);
        EXPECT_EQ(number(), kNumber);
        ASSERT_OK(table(TableId::OPU3).post());
        EXPECT_EQ(number(), kNumber);
    }
}

TEST_F(CodingKeysTest, OnlyBothCtrlAndShiftWithAnArrowUpOrDownCode) {
    openIn(false);
    ambrel::cards::Pu3Card card;
    card.bindTo(&table(TableId::OPU3));
    showActive(card);
    QWidget* field = card.control(1);
    new CodingKeys(field, [&card] { return card.table(); });
    field->setFocus();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // An arrow without both modifiers, or Left or Right with both, leaves the number and the
    // Browse state untouched.
    for (const Key k : {Key{Qt::Key_Up, {}}, Key{Qt::Key_Up, Qt::ControlModifier}, Key{Qt::Key_Up, Qt::ShiftModifier},
                        Key{Qt::Key_Down, Qt::ControlModifier}, Key{Qt::Key_Down, Qt::ShiftModifier},
                        Key{Qt::Key_Left, kBoth}, Key{Qt::Key_Right, kBoth}}) {
        press(field, k.key, k.modifiers);
        EXPECT_EQ(number(), kNumber) << k.key << " " << k.modifiers;
        EXPECT_EQ(table(TableId::OPU3).state(), State::Browse) << k.key << " " << k.modifiers;
    }
    // The keypad flag does not stop coding.
    press(field, Qt::Key_Up, kBoth | Qt::KeypadModifier);  // the arrows of the number pad
    EXPECT_EQ(number(), coded(kNumber));
}

// A number typed and not yet handed over is what gets coded: it goes through
// the number's input rule first, which replaces Cyrillic look-alikes in the
// normal mode only. The coded number stays as coded when the field is left.
TEST_F(CodingKeysTest, ANumberJustTypedIsHandedOverFirst) {
    // The normal mode's input rule turns these look-alikes into Latin letters, so the result
    // equals coded(kNumber). The no-personal-number mode keeps them, and their coding contains a
    // '-'.
    const std::string typedCp1251("3120000А000РВ1"_w);  // Cyrillic А, Р, В
    struct Case {
        bool noPersonalNumbers;
        std::string expected;
    };
    for (const Case& c : {Case{false, coded(kNumber)}, Case{true, coded(typedCp1251)}}) {
        openIn(c.noPersonalNumbers);
        ambrel::cards::Pu3Card card;
        card.bindTo(&table(TableId::OPU3));
        showActive(card);
        auto* field = qobject_cast<QLineEdit*>(card.control(1));
        new CodingKeys(field, [&card] { return card.table(); });
        field->setFocus();
        field->selectAll();
        typeKeys(field, codec::toQString(typedCp1251));
        press(field, Qt::Key_Up, kBoth);
        EXPECT_EQ(number(), c.expected) << c.noPersonalNumbers;
        if (c.noPersonalNumbers) {
            EXPECT_NE(c.expected.find('-'), std::string::npos);  // outside the plain alphabet
        }

        // Leaving the field with Tab does not hand the typed text over again over the coded
        // number.
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(number(), c.expected) << c.noPersonalNumbers;
        ASSERT_OK(table(TableId::OPU3).post());
        EXPECT_EQ(number(), c.expected) << c.noPersonalNumbers;
    }
}

TEST_F(CodingKeysTest, TheGridCodesInTheNumbersColumnOnly) {
    openIn(true);
    QTableView grid;
    TableModel model(module->view(View::PU3));
    model.attachView(&grid);
    new CodingKeys(&grid, [this] { return &module->view(View::PU3); });
    showActive(grid);
    grid.setFocus();
    const auto goTo = [&](const char* column) {
        grid.setCurrentIndex(model.index(0, model.modelColumn(model.table().columnIndex(column))));
    };
    // The surname column ignores the keys; only the CNZL column codes and decodes.
    goTo("CFZL");
    press(&grid, Qt::Key_Up, kBoth);
    EXPECT_EQ(number(), kNumber);
    goTo("CNZL");
    press(&grid, Qt::Key_Up, kBoth);
    EXPECT_EQ(number(), coded(kNumber));
    // The model shows the coded number converted to UTF-8.
    EXPECT_EQ(model.index(0, grid.currentIndex().column()).data().toString().toStdString(),
              codec::toUtf8(coded(kNumber)));
    press(&grid, Qt::Key_Down, kBoth);
    EXPECT_EQ(number(), kNumber);
    // The model is a later local than the grid, so it is destroyed first. Detaching it here keeps
    // the grid from holding a destroyed model.
    grid.setModel(nullptr);
}

TEST_F(CodingKeysTest, AnArchivedDocumentThatCannotChangeIsReported) {
    openIn(false);
    ASSERT_OK(module->tables().showArchive());
    Table& archived = table(TableId::APU3);
    module->tables().setArchiveReadOnly(false);
    {
        // The pack row can only be created while this scope object lives, so the block ends it.
        const auto allowed = module->packCreationScope();
        Table& packs = table(TableId::APach);
        ASSERT_OK(packs.append());
        ASSERT_OK(packs.setValue("NOMPACH", Value::text("00001")));
        ASSERT_OK(packs.post());
    }
    ASSERT_OK(archived.append());
    ASSERT_OK(archived.setValue("CNZL", Value::text(kNumber)));
    ASSERT_OK(archived.post());
    // With the archive read-only again, the archived document cannot be edited.
    module->tables().setArchiveReadOnly(true);

    QLineEdit field;
    auto* keys = new CodingKeys(&field, [&archived] { return &archived; });
    QSignalSpy failures(keys, &CodingKeys::operationFailed);
    press(&field, Qt::Key_Up, kBoth);
    // The key raises operationFailed once, and the stored number stays as it was.
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(archived.text("CNZL"), kNumber);
}

}  // namespace
