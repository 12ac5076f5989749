// The dialog of making electronic documents and the window of the packs
// written, driven by clicks: the control pass on the first "OK", what the
// marks and the exclude box allow, and the counts of one pack or of all.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "dialogs/formed_packs_window.h"
#include "dialogs/make_documents_dialog.h"

namespace {

using namespace ambrel::dialogs;
using ambrel::pack_writer::Form;
using ambrel::pack_writer::FormChoice;
using ambrel::pack_writer::WrittenPack;

// Finds a child widget of type T by object name anywhere below the window; if none has that name
// the test records a failure naming it, and nullptr is returned.
template <typename T>
T* part(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Drives the dialog with its control pass replaced by a lambda, so no real check runs; each test
// sets `outcome` before clicking "OK", and afterwards reads `passes` and `enabledDuringPass` to
// see what the pass was given.
class MakeDocumentsDialogTest : public ::testing::Test {
protected:
    MakeDocumentsDialog dialog;
    std::vector<FormChoice> passes;         // the choices the control pass was run with
    ControlPassOutcome outcome;             // what it finds
    // Starts true and is overwritten from inside the pass, so a false value shows that the dialog
    // was disabled while the pass ran.
    bool enabledDuringPass = true;

    void SetUp() override {
        // `outcome` is read when the pass is called, not when it is set up, so changes a test
        // makes after SetUp still reach the dialog.
        dialog.setControlPass([this](const FormChoice& forms) {
            passes.push_back(forms);
            enabledDuringPass = dialog.isEnabled();
            return outcome;
        });
        // prepare(false) is the working-set showing; the tests use prepare(true, form) for an
        // archived pack.
        dialog.prepare(false);
        dialog.show();
        // Lets the show take effect, so visibility checks and clicks reach laid-out widgets.
        QApplication::processEvents();
    }

    QCheckBox* box(const char* name) { return part<QCheckBox>(dialog, name); }
    QLabel* label(const char* name) { return part<QLabel>(dialog, name); }
    QPushButton* ok() { return part<QPushButton>(dialog, "ButtonOK"); }
    // Clicks at a fixed point near the widget's top-left corner rather than its centre.
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
};

// All three forms start ticked and the default outcome is clean, so unticking ПУ-2 makes the pass
// see ПУ-1 and ПУ-3 alone. The second "OK" writes without another pass.
TEST_F(MakeDocumentsDialogTest, TheFirstOkChecksTheChosenFormsAndACleanResultLetsTheSecondOkWrite) {
    click(box("CheckBoxPU2"));
    click(ok());
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_TRUE(passes[0].pu1 && !passes[0].pu2 && passes[0].pu3);
    EXPECT_FALSE(enabledDuringPass);
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open with the result";
    EXPECT_TRUE(label("LabelMes")->isVisible());
    EXPECT_EQ(label("LabelMes")->text(), "Ошибок не обнаружено");
    EXPECT_FALSE(box("CheckBoxWErr")->isEnabled());
    EXPECT_FALSE(box("CheckBoxPU2")->isEnabled()) << "a form left out cannot be added after the pass";
    EXPECT_TRUE(box("CheckBoxPU1")->isEnabled());

    click(ok());
    EXPECT_EQ(passes.size(), 1u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

// erroneousForms runs in the order ПУ-1, ПУ-2, ПУ-3, so {true, false, false} marks ПУ-1 alone and
// only LabelPU1 shows. "OK" then follows the exclude box until ПУ-1 is left out, and goes off
// again once no form is ticked.
TEST_F(MakeDocumentsDialogTest, ErroneousDocumentsHoldOkUntilTheirFormIsLeftOutOrTheUserAgreesToLeaveThemOut) {
    outcome.erroneousForms = {true, false, false};
    outcome.errors = true;
    click(box("CheckBoxPU2"));
    click(ok());
    EXPECT_TRUE(label("LabelPU1")->isVisible());
    EXPECT_FALSE(label("LabelPU2")->isVisible());
    EXPECT_EQ(label("LabelMes")->text(), "Данные содержат ошибки!");
    EXPECT_TRUE(box("CheckBoxWErr")->isEnabled());
    EXPECT_FALSE(ok()->isEnabled());

    click(box("CheckBoxWErr"));
    EXPECT_TRUE(ok()->isEnabled());
    click(box("CheckBoxWErr"));
    EXPECT_FALSE(ok()->isEnabled());

    click(box("CheckBoxPU1"));
    EXPECT_TRUE(ok()->isEnabled()) << "ПУ-3 alone is clean";
    EXPECT_FALSE(box("CheckBoxPU1")->isEnabled()) << "once left out, ПУ-1 cannot come back";
    click(box("CheckBoxPU3"));
    EXPECT_FALSE(ok()->isEnabled()) << "no form left";
}

// The pass here finds ПУ-2 erroneous. Consent is given, the dialog is accepted, and it is then
// prepared again for the working set.
TEST_F(MakeDocumentsDialogTest, EachShowingStartsAfreshAndKeepsTheFormTicksAndTheExcludeBoxsTick) {
    outcome.erroneousForms = {false, true, false};
    outcome.errors = true;
    click(box("CheckBoxPU3"));
    click(ok());
    click(box("CheckBoxWErr"));
    click(ok());
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    dialog.prepare(false);
    dialog.show();
    EXPECT_TRUE(box("CheckBoxWErr")->isChecked()) << "the consent is kept in the working set";
    EXPECT_FALSE(box("CheckBoxWErr")->isEnabled());
    EXPECT_FALSE(label("LabelPU2")->isVisible());
    EXPECT_FALSE(label("LabelMes")->isVisible());
    EXPECT_TRUE(box("CheckBoxPU1")->isChecked());
    EXPECT_FALSE(box("CheckBoxPU3")->isChecked()) << "the ticks are kept";
    EXPECT_TRUE(box("CheckBoxPU3")->isEnabled());
    EXPECT_TRUE(ok()->isEnabled());

    // The next pass finds errors again: the kept consent lets "OK" write.
    click(ok());
    // The same outcome still marks ПУ-2, so its label returns. "OK" stays enabled only because the
    // exclude box kept its tick.
    EXPECT_TRUE(label("LabelPU2")->isVisible());
    EXPECT_TRUE(box("CheckBoxWErr")->isEnabled());
    EXPECT_TRUE(ok()->isEnabled());

    // The archive asks for it afresh.
    dialog.prepare(true, Form::PU2);
    EXPECT_FALSE(box("CheckBoxWErr")->isChecked());
    EXPECT_FALSE(box("CheckBoxWErr")->isEnabled());
    // The outcome still marks ПУ-2, the archived pack's own form, and the consent was cleared, so
    // the pass leaves "OK" disabled.
    click(ok());
    EXPECT_FALSE(ok()->isEnabled()) << "the archived pack's erroneous documents need the consent again";
}

// An archived pack ticks only its own form and locks all three boxes, both before and after the
// pass.
TEST_F(MakeDocumentsDialogTest, AnArchivedPackOffersItsOwnFormAlone) {
    dialog.prepare(true, Form::PU2);
    EXPECT_FALSE(box("CheckBoxPU1")->isChecked());
    EXPECT_TRUE(box("CheckBoxPU2")->isChecked());
    EXPECT_FALSE(box("CheckBoxPU3")->isChecked());
    for (const char* name : {"CheckBoxPU1", "CheckBoxPU2", "CheckBoxPU3"}) EXPECT_FALSE(box(name)->isEnabled()) << name;
    click(ok());
    EXPECT_FALSE(box("CheckBoxPU2")->isEnabled());
    EXPECT_TRUE(box("CheckBoxPU2")->isChecked());

    // Without a form, nothing is ticked and "OK" has nothing to offer.
    dialog.prepare(true);
    EXPECT_FALSE(ok()->isEnabled()) << "a pack of no known form offers nothing";
}

// Archived showings in between do not overwrite the working set's ticks: ПУ-2, unticked before
// them, is still unticked after prepare(false), and the pass gets ПУ-1 and ПУ-3.
TEST_F(MakeDocumentsDialogTest, TheWorkingSetsFormsComeBackAfterAnArchivedPackWasWrittenAgain) {
    click(box("CheckBoxPU2"));
    dialog.prepare(true, Form::PU3);
    dialog.prepare(true, Form::PU1);
    dialog.prepare(false);
    EXPECT_TRUE(box("CheckBoxPU1")->isChecked());
    EXPECT_FALSE(box("CheckBoxPU2")->isChecked());
    EXPECT_TRUE(box("CheckBoxPU3")->isChecked());
    for (const char* name : {"CheckBoxPU1", "CheckBoxPU2", "CheckBoxPU3"}) EXPECT_TRUE(box(name)->isEnabled()) << name;
    click(ok());
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_TRUE(passes[0].pu1 && !passes[0].pu2 && passes[0].pu3);
}

// completed = false stands for a pass that could not finish: the dialog is rejected and hidden
// instead of showing a result.
TEST_F(MakeDocumentsDialogTest, APassThatFailsClosesTheDialog) {
    outcome.completed = false;
    click(ok());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(MakeDocumentsDialogTest, CancelClosesWithoutAPass) {
    click(part<QPushButton>(dialog, "ButtonCancel"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(passes.empty());
}

// Cancel must not leave "OK" as anything other than the button Return triggers on the next
// showing. The dialog is made the active window so the key event reaches it.
TEST_F(MakeDocumentsDialogTest, EnterRunsTheControlPassAlsoAfterTheLastShowingWasCancelled) {
    QApplication::setActiveWindow(&dialog);
    click(part<QPushButton>(dialog, "ButtonCancel"));
    ASSERT_EQ(dialog.result(), QDialog::Rejected);

    dialog.prepare(false);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    // Falls back to the dialog itself when no widget has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Return);
    EXPECT_EQ(passes.size(), 1u);
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open with the result";
}

// The window lists the written packs under a "ВСЕГО" row of totals; each count label is read by
// its object name.
class FormedPacksWindowTest : public ::testing::Test {
protected:
    FormedPacksWindow window;

    QString count(const char* name) { return part<QLabel>(window, name)->text(); }
    QListWidget* list() { return part<QListWidget>(window, "ListBox1"); }
    // Clicks the centre of the row's rectangle in viewport coordinates, so the current row changes
    // through the mouse as a user would change it.
    void clickEntry(int row) {
        QListWidget* files = list();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(row)).center());
    }
};

// Four packs, each given as a file name and a string of counts. "ВСЕГО" comes first and is current
// after showTotals, so the labels start with the totals of all packs.
TEST_F(FormedPacksWindowTest, TotalsOfAllPacksAndOfTheOneChosen) {
    window.addPack({"00001.txt", "1000040000200001000010000000000"});
    window.addPack({"00002.txt", "2000010000100000000000000000120"});
    window.addPack({"00003.txt", "2000010000000000000010000000000"});
    window.addPack({"00004.txt", "3000020000100001000000000000002"});
    window.showTotals();
    window.show();
    QApplication::processEvents();

    QStringList files;
    for (int i = 0; i < list()->count(); ++i) files << list()->item(i)->text();
    EXPECT_EQ(files, QStringList({"ВСЕГО", "00001.txt", "00002.txt", "00003.txt", "00004.txt"}));
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(count("NPach"), "4");
    const std::pair<const char*, const char*> totals[] = {
        {"PU1S", "4"}, {"PU1R", "2"}, {"PU1I", "1"}, {"PU1V", "1"}, {"PU2S", "2"}, {"PU2I", "1"},  {"PU2O", "1"},
        {"PU2K", "0"}, {"PU2R", "0"}, {"DvS", "120"}, {"DvI", "120"}, {"DvO", "0"}, {"PU3S", "2"}, {"PU3I", "1"},
        {"PU3K", "1"}, {"PU3O", "0"}, {"PU3P", "0"},
    };
    // Each label is checked on its own and named in a failure.
    for (const auto& [label, value] : totals) EXPECT_EQ(count(label), value) << label;

    // Row 2 is 00002.txt: its own counts replace the totals, while the number of packs stays that
    // of all packs.
    clickEntry(2);
    EXPECT_EQ(count("PU2S"), "1");
    EXPECT_EQ(count("DvS"), "120");
    EXPECT_EQ(count("DvI"), "120");
    EXPECT_EQ(count("PU1S"), "0");
    EXPECT_EQ(count("NPach"), "4") << "the number of packs stays";

    clickEntry(0);
    EXPECT_EQ(count("PU1S"), "4");
}

// With no row current, a click near the list's bottom edge must leave the shown totals as they
// were.
TEST_F(FormedPacksWindowTest, ClickingTheListWithNothingChosenChangesNothing) {
    window.addPack({"00001.txt", "1000040000200001000010000000000"});
    window.showTotals();
    window.show();
    list()->setCurrentRow(-1);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(5, list()->viewport()->height() - 5));
    EXPECT_EQ(count("PU1S"), "4");
}

// reset drops the packs added before it. The list still holds the "ВСЕГО" row, and every count
// shows zero.
TEST_F(FormedPacksWindowTest, AGenerationStartsFromNothing) {
    window.addPack({"00001.txt", "1000040000200001000010000000000"});
    window.reset();
    window.showTotals();
    EXPECT_EQ(count("NPach"), "0");
    EXPECT_EQ(count("PU1S"), "0");
    EXPECT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), "ВСЕГО");
}

}  // namespace
