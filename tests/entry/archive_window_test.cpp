// The archive's page as a user works it: the caption and form pages of the
// current pack, the search with its edits, button and list of results,
// "Изменить номер пачки" from the packs' pop-up menu, "Все документы" and
// "Разрешить редактирование документа".
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "window_fixture.h"

namespace window_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fixed part of the archive title; the tests append the pack caption to it, either " Нет
// данных." or "  2003г. № ...".
const QString kArchiveCaption = QStringLiteral("ЗУЛ - Обработка архивных данных");

// Drives the main window through its actions and through widgets found by object name, and checks
// the messages the fixture records in `shown` against the answers queued in `answers`.
class ArchiveWindowTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Runs after the base SetUp, so every test starts with a window on which it can trigger
        // MArxiv.
        start();
    }

    // A document of the current pack: surname and insurance number.
    void document(TableId id, const char* surname, const char* number) {
        // Held from the append to the post, as the program does when it writes its own rows.
        const auto internal = window->data().internalOperationScope();
        dataset::Table& t = table(id);
        ASSERT_OK(t.append());
        ASSERT_OK(t.setValue("CFZL", dataset::Value::text(codec::fromQString(surname))));
        // Questionnaires keep the insurance number in CSSSNZL and the other forms in CNZL; fill()
        // uses only APU1 and APU3.
        ASSERT_OK(t.setValue(id == TableId::APU1 ? "CSSSNZL" : "CNZL", dataset::Value::text(number)));
        ASSERT_OK(t.post());
    }
    // One ПУ-3 pack of 2002 with one individual, then a ПУ-1 pack of 2003 with two questionnaires;
    // the ПУ-1 pack, made last, is current when the archive opens.
    void fill() {
        addPack("ПУ-3", "2002", "00005");
        document(TableId::APU3, "ЯКОВЛЕВ", "3000000A000PB1");
        addPack("ПУ-1", "2003", "00017");
        document(TableId::APU1, "БОРИСОВ", "3100000A000PB1");
        document(TableId::APU1, "АНКЕТОВ", "4100000A000PB1");
    }

    template <typename T>
    T* part(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        // A missing widget is reported by name before the null pointer is used.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Looking the widget up as QAbstractButton lets click() serve both the find button and the
    // check boxes.
    void click(const char* name) { QTest::mouseClick(part<QAbstractButton>(name), Qt::LeftButton, {}, QPoint(5, 5)); }

    std::vector<bool> tabs() const {
        std::vector<bool> out;
        // The pages are visited in the order ПУ-1, ПУ-2, ПУ-3, the same order formPagesShown uses.
        for (const int page : {app::kPu1Page, app::kPu2Page, app::kPu3Page}) out.push_back(window->pages()->isTabVisible(page));
        return out;
    }
    std::vector<QStringList> results() const {
        std::vector<QStringList> out;
        const auto* list = part<QTreeWidget>("ListView1");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList row;
            // Every column is taken, empty ones included, so whole rows are compared.
            for (int c = 0; c < list->columnCount(); ++c) row << list->topLevelItem(i)->text(c);
            out.push_back(row);
        }
        return out;
    }

    // Types a number into the number dialog and accepts it.
    void answerNumber(int number) {
        // Set up before the action is triggered: the handler sets the spin box named Edit to the
        // number and presses OK.
        cards_test::whenModal([number](QWidget* dialog) {
            auto* edit = dialog->findChild<QSpinBox*>(QStringLiteral("Edit"));
            ASSERT_NE(edit, nullptr);
            edit->setValue(number);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    }
};

TEST_F(ArchiveWindowTest, AnEmptyArchiveSaysSoAndShowsNoFormPage) {
    action("MArxiv")->trigger();
    EXPECT_EQ(window->windowTitle(), kArchiveCaption + " Нет данных.");
    // With no pack the archive shows no form page.
    EXPECT_THAT(tabs(), ElementsAre(false, false, false));
    // Both check boxes stay disabled while there is no pack; the all-documents test shows them
    // enabled once packs exist.
    EXPECT_FALSE(part<QCheckBox>("CheckBoxAllArxiv")->isEnabled());
    EXPECT_FALSE(part<QCheckBox>("CheckBoxEdit")->isEnabled());

    action("MOper")->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ЗУЛ - Обработка оперативных данных"));
    // Back in the working set, every page comes back.
    EXPECT_THAT(tabs(), ElementsAre(true, true, true));
}

TEST_F(ArchiveWindowTest, AnImportedPacksNumberGetsItsFiveDigitsWhenItIsShown) {
    // The number is stored unpadded, as an import leaves it.
    addPack("ПУ-2", "2003", "17");
    action("MArxiv")->trigger();
    // Showing the archive pads the current pack's number, in the caption and in the stored row
    // alike.
    EXPECT_EQ(window->windowTitle(), kArchiveCaption + "  2003г. № 00017 ПУ-2");
    EXPECT_EQ(table(TableId::APach).text("NOMPACH"), "00017");
    EXPECT_THAT(tabs(), ElementsAre(false, true, false));
}

TEST_F(ArchiveWindowTest, TheSearchIsEnteredThenRunAndAResultShowsItsPack) {
    fill();
    action("MArxiv")->trigger();
    auto* number = part<QLineEdit>("EditSNom");
    auto* surname = part<QLineEdit>("EditF");
    auto* find = part<QPushButton>("SpeedButtonFind");
    auto* list = part<QTreeWidget>("ListView1");
    // Until the search is opened, the edits are disabled and the results list is hidden.
    EXPECT_FALSE(number->isEnabled());
    EXPECT_FALSE(list->isVisible());

    // The first click opens the search: the edits are enabled, the button reads Начать, and the
    // number edit gets the focus.
    click("SpeedButtonFind");
    EXPECT_TRUE(number->isEnabled());
    EXPECT_TRUE(surname->isEnabled());
    EXPECT_EQ(find->text(), QStringLiteral("Начать"));
    EXPECT_TRUE(number->hasFocus());
    typeKeys(number, QStringLiteral("3"));
    // The second click runs the search, disables the edits again, restores the Поиск label and
    // shows the results.
    click("SpeedButtonFind");
    EXPECT_FALSE(number->isEnabled());
    EXPECT_EQ(find->text(), QStringLiteral("Поиск"));
    ASSERT_TRUE(list->isVisible());
    // Each row holds the number, the surname, two empty columns, then the form, pack number and
    // year; АНКЕТОВ's number starts with 4, so he is not listed.
    EXPECT_THAT(results(), ElementsAre(QStringList({"3100000A000PB1", "БОРИСОВ", "", "", "ПУ-1", "00017", "2003"}),
                                       QStringList({"3000000A000PB1", "ЯКОВЛЕВ", "", "", "ПУ-3", "00005", "2002"})));
    // Each column is as wide as its caption and values.
    for (int c = 0; c < list->columnCount(); ++c) {
        const QFontMetrics metrics = list->fontMetrics();
        // The header is measured with its own font and the items with the list's font; each column
        // must be at least as wide as the widest of these.
        int widest = list->header()->fontMetrics().horizontalAdvance(list->headerItem()->text(c));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(list->topLevelItem(i)->text(c)));
        EXPECT_GE(list->columnWidth(c), widest) << c;
    }

    // The ПУ-3 found: its pack becomes current, with its page alone.
    const QRect second = list->visualItemRect(list->topLevelItem(1));
    // Clicking the centre of the second row picks ЯКОВЛЕВ's result.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(table(TableId::APach).text("NOMPACH"), "00005");
    EXPECT_EQ(window->windowTitle(), kArchiveCaption + "  2002г. № 00005 ПУ-3");
    EXPECT_THAT(tabs(), ElementsAre(false, false, true));
    // The PU3 view now holds only the one document of pack 00005.
    EXPECT_EQ(view(View::PU3).recordCount(), 1);

    // A surname is typed in capitals; the edits start empty each time.
    click("SpeedButtonFind");
    // The "3" typed before is gone when the search opens again.
    EXPECT_TRUE(number->text().isEmpty());
    surname->setFocus();
    typeKeys(surname, QStringLiteral("бор"));
    // Lower-case letters come out in capitals, as the surnames are stored; the search itself is
    // case-sensitive.
    EXPECT_EQ(surname->text(), QStringLiteral("БОР"));
    click("SpeedButtonFind");
    // Only БОРИСОВ starts with БОР among the three documents.
    EXPECT_THAT(results(), ElementsAre(QStringList({"3100000A000PB1", "БОРИСОВ", "", "", "ПУ-1", "00017", "2003"})));

    // Nothing typed: the list is hidden.
    click("SpeedButtonFind");
    // Running with both edits empty hides the list, whereas searchArchive given two empty values
    // returns every row.
    click("SpeedButtonFind");
    EXPECT_FALSE(list->isVisible());
    EXPECT_THAT(texts(), IsEmpty());
}

TEST_F(ArchiveWindowTest, APackIsRenumberedAfterTheQuestionToANumberNoPackCarries) {
    fill();
    action("MArxiv")->trigger();
    // The ПУ-1 pack, made last, is the current one.
    ASSERT_EQ(table(TableId::APach).text("NOMPACH"), "00017");

    // A single answer of No ends the command after the question: one message is shown and no
    // number dialog opens.
    answers = {Answer::No};
    action("MChangeNom")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Вопрос");
    EXPECT_EQ(shown[0].buttons, data_module::Buttons::YesNo);
    // The lines of the question are joined with \r.
    EXPECT_THAT(shown[0].text, ::testing::StartsWith("Вы действительно хотите изменить номер текущей пачки в архиве?\r"
                                                     "Номера пачек не должны повторяться!\r"));
    EXPECT_THAT(shown[0].text, ::testing::EndsWith("Продолжить?"));

    // A number a pack of another year carries: refused.
    shown.clear();
    answers = {Answer::Yes};
    // The 2002 ПУ-3 pack carries 00005, so the refusal comes as the second message, an error
    // warning, after the question.
    answerNumber(5);
    action("MChangeNom")->trigger();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Пачка с таким номером уже есть в архиве!");
    EXPECT_EQ(shown[1].caption, "Предупреждение");
    EXPECT_EQ(shown[1].icon, data_module::Icon::Error);
    EXPECT_EQ(table(TableId::APach).text("NOMPACH"), "00017");

    shown.clear();
    answers = {Answer::Yes};
    answerNumber(42);
    action("MChangeNom")->trigger();
    // With 42 free only the question is shown, and the title follows the new number at once.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(table(TableId::APach).text("NOMPACH"), "00042");
    EXPECT_EQ(window->windowTitle(), kArchiveCaption + "  2003г. № 00042 ПУ-1");
}

// With no pack, or with the documents of every pack shown, there is no
// pack to renumber: the command says so before it asks anything.
TEST_F(ArchiveWindowTest, RenumberingIsRefusedBeforeTheQuestionWithoutAPackOrWithAllDocuments) {
    action("MArxiv")->trigger();
    action("MChangeNom")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    // With an empty archive the error is the only message, with no question before it.
    EXPECT_EQ(shown[0].text, "В архиве нет пачки, номер которой можно изменить.");
    EXPECT_EQ(shown[0].caption, "Ошибка");

    // fill() is run from the working set, then the archive is shown again with its packs.
    action("MOper")->trigger();
    fill();
    action("MArxiv")->trigger();
    // Ticking all documents makes the first pack, 00005, current, and it is still current after
    // the refusal.
    click("CheckBoxAllArxiv");
    shown.clear();
    action("MChangeNom")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Номер пачки нельзя изменить, пока отмечено «Все документы».");
    EXPECT_EQ(table(TableId::APach).text("NOMPACH"), "00005");
}

TEST_F(ArchiveWindowTest, AllDocumentsShowsEveryPackAndLeavesNothingToEditOrWrite) {
    fill();
    action("MArxiv")->trigger();
    auto* all = part<QCheckBox>("CheckBoxAllArxiv");
    auto* editing = part<QCheckBox>("CheckBoxEdit");
    ASSERT_TRUE(all->isEnabled());
    // With packs present both check boxes are enabled.
    ASSERT_TRUE(editing->isEnabled());

    // Editing allowed, then every pack's documents: editing goes.
    click("CheckBoxEdit");
    // Allowing editing makes the archive's document tables writable.
    EXPECT_FALSE(table(TableId::APU1).readOnly());
    click("CheckBoxAllArxiv");
    EXPECT_TRUE(all->isChecked());
    // Turning all documents on unticks and disables editing, makes the documents and packs
    // read-only and disables MForm, so nothing can be edited or formed in this view.
    EXPECT_FALSE(editing->isChecked());
    EXPECT_FALSE(editing->isEnabled());
    EXPECT_TRUE(table(TableId::APU1).readOnly());
    EXPECT_TRUE(table(TableId::APach).readOnly());
    EXPECT_FALSE(action("MForm")->isEnabled());
    EXPECT_THAT(tabs(), ElementsAre(true, true, true));
    // Every page is shown, and the views hold every pack's documents: 2 questionnaires and 1
    // individual.
    EXPECT_EQ(view(View::PU1).recordCount(), 2);
    EXPECT_EQ(view(View::PU3).recordCount(), 1);

    click("CheckBoxAllArxiv");
    EXPECT_TRUE(editing->isEnabled());
    EXPECT_TRUE(action("MForm")->isEnabled());
    EXPECT_FALSE(table(TableId::APach).readOnly());
    // Turning it off makes the first pack current again: only its ПУ-3 page is shown and the PU1
    // view is empty, while editing and MForm are enabled again.
    EXPECT_EQ(table(TableId::APach).text("NOMPACH"), "00005") << "the first pack";
    EXPECT_THAT(tabs(), ElementsAre(false, false, true));
    EXPECT_EQ(view(View::PU1).recordCount(), 0);

    // Editing allowed survives a visit to the working set.
    click("CheckBoxEdit");
    action("MOper")->trigger();
    action("MArxiv")->trigger();
    EXPECT_TRUE(editing->isChecked());
    EXPECT_FALSE(table(TableId::APU3).readOnly());
    click("CheckBoxEdit");
    // Unticking the box makes APU3 read-only again, so it is the box alone that decides this.
    EXPECT_TRUE(table(TableId::APU3).readOnly());
}

}  // namespace
}  // namespace window_test
