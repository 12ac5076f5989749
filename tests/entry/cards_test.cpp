// The document cards, the button edit and the date picker, driven by keys
// and clicks against the program's tables in a temporary folder.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "cards/button_edit.h"
#include "cards/date_picker.h"
#include "cards/document_cards.h"
#include "cards_fixture.h"

using namespace ambrel::cards;
using namespace ambrel::dataset;
using ambrel::tables::TableId;
using namespace cards_test;
using namespace codec::literals;

namespace {

// ---- button edit -----------------------------------------------------------

TEST(ButtonEdit, TheButtonIsASquareFlushWithTheRightEdgeAndFollowsTheSize) {
    // With the edit shown first, each resize reaches the button at once: at 150 by 24 the square's
    // side is the height, 24, so it starts at 150 − 24 = 126; at 200 by 30 it moves to 170 and
    // grows to 30 by 30.
    ButtonEdit edit;
    edit.show();
    edit.resize(150, 24);
    EXPECT_EQ(edit.button()->text(), QStringLiteral("..."));
    EXPECT_EQ(edit.button()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(edit.button()->geometry(), QRect(126, 0, 24, 24));
    edit.resize(200, 30);
    EXPECT_EQ(edit.button()->geometry(), QRect(170, 0, 30, 30));
    EXPECT_TRUE(edit.showButton());
    EXPECT_TRUE(edit.button()->isVisible());
    // Hiding the button is checked on the shown edit, where isVisible reflects the setting
    // directly.
    edit.setShowButton(false);
    EXPECT_FALSE(edit.button()->isVisible());
}

TEST(ButtonEdit, CtrlEnterClicksTheButtonAndGoesNoFurther) {
    // A real dialog with a default OK button, so the test can see whether Ctrl+Return leaks out of
    // the edit and accepts the dialog.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new ButtonEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // The dialog must be the active window for setFocus and the key events below to reach the edit
    // as they would for a user.
    showActive(dialog);
    edit->setFocus();
    edit->setText(QStringLiteral("12"));

    // Nobody listens: nothing changes and the dialog's default button is
    // not pressed either.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));

    // The spy is made only now, so the Ctrl+Return above ran with nothing connected; from here
    // each Ctrl+Enter on the keypad or mouse click on the button counts once.
    QSignalSpy clicks(edit, &ButtonEdit::buttonClicked);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(edit->button(), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(edit->hasFocus());  // the button never takes the focus
}

// ---- date picker -----------------------------------------------------------

TEST(DatePickerPlacement, BelowTheEditUnlessTheScreenEnds) {
    // In the first case the picker's left edge is 300 + 20 − 120 = 200 and its top is the button's
    // bottom, 100 + 20 = 120; at y 550 that top would put the bottom at 750, past 600, so it goes
    // up to 550 − 180 = 370.
    const QRect screen(0, 0, 800, 600);
    const QSize button(20, 20), picker(200, 180);
    struct Case {
        const char* what;
        QPoint buttonAt;
        QPoint expected;
    } cases[] = {
        {"below, left edges together", {300, 100}, {200, 120}},
        {"near the bottom: above the edit", {300, 550}, {200, 370}},
        {"near the right: right edges together", {780, 100}, {600, 120}},
        {"in the corner: above and right-aligned", {780, 550}, {600, 370}},
    };
    // SCOPED_TRACE labels any failure with the case's description, since all four cases share one
    // EXPECT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pickerPosition(c.buttonAt, button, 120, picker, screen), c.expected);
    }
}

TEST(DatePickerKeys, KeysActOnReleaseWithinTheCalendarsLimits) {
    // A fresh picker starts on 19 February 2002 with 1 January 1900 as its lower limit, the start
    // point of every step below.
    DatePicker picker;
    EXPECT_EQ(picker.date(), QDate(2002, 2, 19));
    EXPECT_EQ(picker.calendar()->minimumDate(), QDate(1900, 1, 1));
    // The keys go to the calendar's focus proxy when it has one, the widget that actually takes
    // the calendar's keys.
    QWidget* target = picker.calendar()->focusProxy() ? picker.calendar()->focusProxy() : picker.calendar();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDate expected;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, {2002, 2, 20}},  {Qt::Key_Down, Qt::NoModifier, {2002, 2, 27}},
        {Qt::Key_Up, Qt::NoModifier, {2002, 2, 20}},     {Qt::Key_Left, Qt::NoModifier, {2002, 2, 19}},
        {Qt::Key_End, Qt::ControlModifier, {2002, 12, 31}}, {Qt::Key_Home, Qt::ControlModifier, {2002, 1, 1}},
        {Qt::Key_Home, Qt::NoModifier, {2002, 1, 1}},    // not a key of the picker
    };
    // Each step sends press and release separately, and the date is checked only after the
    // release; the steps chain, so Down from the 20th gives the 27th and Ctrl+End, then Ctrl+Home,
    // jump to the year's ends.
    for (const Step& s : steps) {
        QTest::keyPress(target, s.key, s.modifiers);
        QTest::keyRelease(target, s.key, s.modifiers);
        EXPECT_EQ(picker.date(), s.expected) << QTest::toString(s.expected);
    }
    QTest::keyPress(target, Qt::Key_Right);  // a press alone does nothing
    EXPECT_EQ(picker.date(), QDate(2002, 1, 1));
    QTest::keyRelease(target, Qt::Key_Right);
    // From 3 January 1900, Up would go a week back into 1899; the date stops at the calendar's
    // minimum instead.
    picker.setDate(QDate(1900, 1, 3));
    QTest::keyClick(target, Qt::Key_Up);
    EXPECT_EQ(picker.date(), QDate(1900, 1, 1));  // the earliest date holds
}

// ---- cards -----------------------------------------------------------------

class CardTest : public TablesFixture {
protected:
    // One picker serves every card a test opens, so a date it was left on is still there the next
    // time it opens.
    DatePicker picker;

    // Generic over the card class so Pu1Card, Pu2Card and Pu3Card all share one opening sequence:
    // picker, table, size, then shown active so that focus and Tab behave as for a user.
    template <class Card>
    void open(Card& card, TableId id) {
        card.setDatePicker(&picker);
        card.bindTo(&table(id));
        card.resize(900, 700);
        showActive(card);
    }
    // Focuses a control, types as a user does and leaves it by Tab.
    static void enter(QWidget* control, const QString& keys) {
        control->setFocus(Qt::TabFocusReason);
        // A masked edit is moved to its start without a selection, so the typed keys fill the mask
        // from its first position.
        if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->inputMask().isEmpty()) edit->home(false);
        typeKeys(control, keys);
        // Tab goes to whatever holds the focus now, which may be a child of the control, such as a
        // combo box's own line edit, rather than the control itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    static QRadioButton* typeButton(DocumentCard& card, int id) {
        // The cast is unchecked: it relies on every button of the type group being a radio button.
        return static_cast<QRadioButton*>(card.typeGroup()->button(id));
    }
    // A click on the button's circle, where the user aims.
    static void chooseType(DocumentCard& card, int id) {
        QRadioButton* b = typeButton(card, id);
        // The point is six pixels in from the left, halfway down, in the button's own coordinates.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Adds a posted record and leaves it current.
    void addRecord(TableId id, std::initializer_list<std::pair<const char*, std::string_view>> values) {
        // ASSERT_OK inside this helper ends only the helper on failure, not the calling test.
        Table& t = table(id);
        ASSERT_OK(t.append());
        for (auto [column, value] : values) ASSERT_OK(t.setText(column, value));
        ASSERT_OK(t.post());
    }
};

TEST_F(CardTest, AQuestionnaireFilledByKeysIsStoredInItsColumns) {
    Pu1Card card;
    // The table starts empty, so nothing is current until the type is chosen.
    open(card, TableId::OPU1);
    Table& t = table(TableId::OPU1);
    chooseType(card, 1);  // "Изменение анкетных данных"
    EXPECT_EQ(t.state(), State::Insert);  // the first choice starts a new record of the empty table
    const struct {
        int k;
        const char* keys;
    } input[] = {
        {1, "иванов"}, {2, "Иван"}, {3, "иванович"}, {4, "м"}, {5, "1"}, {6, "15031980"},
        {7, "минск"}, {8, "минский"}, {9, "минская область"}, {10, "беларусь"},
        {11, "мр"}, {12, "1234567"}, {13, "01022000"}, {14, "РУВД"}, {15, "3150380a001pb5"},
        {16, "220000"}, {17, "ул. лесная, 5"}, {18, "2223344"}, {19, "2556677"}, {20, "10012003"},
        {21, "3150380a001pb5"}, {22, "иванов"}, {23, "иван"}, {24, "иванович"}, {25, "15031980"},
    };
    // Each control is focused directly, so the fields are filled in number order rather than the
    // Tab order checked below; leaving each by Tab writes its text into the record.
    for (const auto& in : input) enter(card.control(in.k), QString::fromUtf8(in.keys));
    ASSERT_OK(t.post());
    // Lowercase letters, Cyrillic and Latin alike, come back as capitals ("3150380a001pb5" is
    // stored as "3150380A001PB5"), eight typed digits come back as a date with slashes, and the
    // second type button is stored as "И".
    const std::pair<const char*, std::string_view> stored[] = {
        {"CTIPF", "И"_w}, {"CFZL", "ИВАНОВ"_w}, {"CIZL", "ИВАН"_w}, {"COZL", "ИВАНОВИЧ"_w}, {"CPZL", "М"_w},
        {"CGRZL", "1"}, {"DRZL", "15/03/1980"}, {"CMRPUN", "МИНСК"_w}, {"CMRRAY", "МИНСКИЙ"_w},
        {"CMROBL", "МИНСКАЯ ОБЛАСТЬ"_w}, {"CMRSTRAN", "БЕЛАРУСЬ"_w}, {"CPASSER", "МР"_w}, {"NPASNOM", "1234567"},
        {"DPASDVYD", "01/02/2000"}, {"CPASNVYD", "РУВД"_w}, {"CPASLNOM", "3150380A001PB5"}, {"NPINDEX", "220000"},
        {"CPADRES", "УЛ. ЛЕСНАЯ, 5"_w}, {"CRTEL", "2223344"}, {"CDTEL", "2556677"}, {"DDOC", "10/01/2003"},
        {"CSSSNZL", "3150380A001PB5"}, {"CSSSFZL", "ИВАНОВ"_w}, {"CSSSIZL", "ИВАН"_w}, {"CSSSOZL", "ИВАНОВИЧ"_w},
        {"DSSSRZL", "15/03/1980"},
    };
    // The column name is streamed into any failure message so a mismatch points at its column.
    for (auto [column, value] : stored) EXPECT_EQ(t.text(column), value) << column;
}

// The card shows the stored text as it is; only what the user types becomes
// capitals, and no more of it than the column holds.
TEST_F(CardTest, TheQuestionnaireShowsWhatIsStoredAndCapitalisesOnlyTypedLetters) {
    // The stored values are in mixed case, which typing through the card could never produce.
    addRecord(TableId::OPU1, {{"CFZL", "Иванов"_w}, {"CMRPUN", "Минск"_w}, {"CPADRES", "ул. Лесная, 5"_w}});
    Pu1Card card;
    open(card, TableId::OPU1);
    EXPECT_EQ(static_cast<QLineEdit*>(card.control(1))->text(), QString::fromUtf8("Иванов"));
    EXPECT_EQ(static_cast<QLineEdit*>(card.control(7))->text(), QString::fromUtf8("Минск"));
    EXPECT_EQ(static_cast<QLineEdit*>(card.control(17))->text(), QString::fromUtf8("ул. Лесная, 5"));

    auto* town = static_cast<QLineEdit*>(card.control(7));
    town->setFocus(Qt::TabFocusReason);
    // The cursor goes to the end without selecting, so the typed text is appended and the stored
    // "Минск" keeps its lowercase letters.
    town->end(false);
    typeKeys(town, QString::fromUtf8("-северный"));
    EXPECT_EQ(town->text(), QString::fromUtf8("Минск-СЕВЕРНЫЙ"));
    QTest::keyClick(town, Qt::Key_Tab);
    EXPECT_EQ(table(TableId::OPU1).text("CMRPUN"), "Минск-СЕВЕРНЫЙ"_w);

    auto* surname = static_cast<QLineEdit*>(card.control(1));
    surname->setFocus(Qt::TabFocusReason);
    surname->selectAll();
    // 33 letters of the alphabet and 14 more, 47 in all, replace the selected surname; only the
    // first 28, up to "Ъ", are stored.
    typeKeys(surname, QString::fromUtf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюяабвгдеёжзийклм"));
    QTest::keyClick(surname, Qt::Key_Tab);
    EXPECT_EQ(table(TableId::OPU1).text("CFZL"), "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪ"_w);
}

TEST_F(CardTest, TabGoesThroughTheQuestionnaireInTheFormsOrder) {
    Pu1Card card;
    open(card, TableId::OPU1);
    // The walk starts on the first type button, field 0, set as if reached by Tab.
    typeButton(card, 0)->setFocus(Qt::TabFocusReason);
    std::vector<int> order = {card.fieldOf(QApplication::focusWidget())};
    // At most 40 Tabs are sent, so a field the focus never reaches ends the loop instead of
    // hanging it; a Tab that stays within one field number, as between parts of a field, adds
    // nothing.
    for (int i = 0; i < 40 && order.size() < 26; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const int k = card.fieldOf(QApplication::focusWidget());
        if (k != order.back()) order.push_back(k);
    }
    // Fields 6 and 5, 15 and 14, 17 and 16, 19 and 18 come in swapped pairs: Tab follows the
    // form's layout, not the field numbers.
    const std::vector<int> expected = {0, 1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13, 15, 14,
                                       17, 16, 19, 18, 20, 21, 22, 23, 24, 25};
    EXPECT_EQ(order, expected);
}

TEST_F(CardTest, ThePhonesAreMarkedAndEnteredByTheirOwnNumbers) {
    Pu1Card card;
    open(card, TableId::OPU1);
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    // The phone controls are found through their labels' buddies, so the test checks the labels
    // and the controls are tied together.
    QWidget* work = card.findChild<QLabel*>(QStringLiteral("labelTR"))->buddy();
    QWidget* home = card.findChild<QLabel*>(QStringLiteral("labelTD"))->buddy();
    ASSERT_EQ(card.findChild<QLabel*>(QStringLiteral("labelTR"))->text(), QStringLiteral("раб."));
    ASSERT_EQ(card.findChild<QLabel*>(QStringLiteral("labelTD"))->text(), QStringLiteral("дом."));

    // Before any field has taken the focus, lastField reports 0.
    EXPECT_EQ(card.lastField(), 0);
    work->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(card.lastField(), 18);
    home->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(card.lastField(), 19);

    // A false mark on 19 leaves the focus where it was; a true mark on 18 both focuses that field
    // and gives it dark red with white text, while 19 gets pink with the usual text colour.
    card.markField(19, false);
    card.markField(18, true);
    EXPECT_TRUE(work->hasFocus());
    EXPECT_EQ(work->palette().color(QPalette::Base), QColor(128, 0, 0));
    EXPECT_EQ(work->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(home->palette().color(QPalette::Base), QColor(255, 176, 217));
    EXPECT_EQ(home->palette().color(QPalette::Text), windowText);
    EXPECT_EQ(card.lastField(), 18);

    // Field 0 is the type group, which has no Base colour to change, so the pink goes on its
    // Window role.
    card.markField(0, false);  // the type group takes its mark on its background
    QWidget* group = card.control(0);
    EXPECT_EQ(group->palette().color(QPalette::Window), QColor(255, 176, 217));
    card.markField(26, true);  // outside the form: nothing
    card.markField(-1, true);
    EXPECT_TRUE(work->hasFocus());

    // Clearing returns the edits to the application's Base and WindowText colours, and the group
    // to the application's Button colour rather than its Window colour.
    card.clearMarks();
    for (int k : {18, 19}) {
        EXPECT_EQ(card.control(k)->palette().color(QPalette::Base), window);
        EXPECT_EQ(card.control(k)->palette().color(QPalette::Text), windowText);
    }
    EXPECT_EQ(group->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
}

TEST_F(CardTest, FocusByFieldNumberFallsBackOnTheTypeGroup) {
    Pu1Card card;
    open(card, TableId::OPU1);
    card.focusField(13);
    EXPECT_EQ(QApplication::focusWidget(), card.control(13));
    // Each number outside the edit fields, 0 and the out-of-range 26 and −5, lands on a radio
    // button of the type group, starting each time from field 13.
    for (int k : {0, 26, -5}) {
        card.focusField(13);
        card.focusField(k);
        EXPECT_EQ(card.fieldOf(QApplication::focusWidget()), 0) << k;
        EXPECT_TRUE(qobject_cast<QRadioButton*>(QApplication::focusWidget()));
    }
    card.focusField(17);
    // While disabled the card's widgets cannot take the focus, so focusField(1) has no effect and
    // the focus does not end on field 1 after re-enabling.
    card.setEnabled(false);
    card.focusField(1);  // a card that cannot take the focus is left alone
    card.setEnabled(true);
    EXPECT_NE(QApplication::focusWidget(), card.control(1));
}

TEST_F(CardTest, TheCertificateGroupShowsForEveryTypeButRegistration) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}, {"CFZL", "АБРАМОВ"_w}});
    addRecord(TableId::OPU1, {{"CTIPF", "В"_w}, {"CFZL", "БОРИСОВ"_w}});
    Pu1Card card;
    open(card, TableId::OPU1);
    Table& t = table(TableId::OPU1);
    // The first record has type "Р" and hides the group; the second has "В" and shows it.
    ASSERT_OK(t.first());
    EXPECT_FALSE(card.certificateGroup()->isVisible());
    ASSERT_OK(t.next());
    EXPECT_TRUE(card.certificateGroup()->isVisible());
    // Choosing type 0 writes "Р" into the current record as well as hiding the group.
    chooseType(card, 0);
    EXPECT_FALSE(card.certificateGroup()->isVisible());
    EXPECT_EQ(t.text("CTIPF"), "Р"_w);
    chooseType(card, 2);
    EXPECT_TRUE(card.certificateGroup()->isVisible());
    chooseType(card, 0);
    // With no table bound, no type button is checked, and since that is not the "Р" type the group
    // shows.
    card.bindTo(nullptr);  // nothing shown, no type chosen
    EXPECT_EQ(card.typeGroup()->checkedId(), -1);
    EXPECT_TRUE(card.certificateGroup()->isVisible());
}

TEST_F(CardTest, DeleteEmptiesTheSexAndCitizenshipLists) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}, {"CPZL", "Ж"_w}, {"CGRZL", "1"}});
    Pu1Card card;
    open(card, TableId::OPU1);
    Table& t = table(TableId::OPU1);
    auto* sex = static_cast<QComboBox*>(card.control(4));
    // The combo shows the stored "Ж" as its current text.
    EXPECT_EQ(sex->currentText(), QStringLiteral("Ж"));
    sex->setFocus();
    // Delete stores a null, not an empty string, and leaves the list with no current entry.
    QTest::keyClick(sex, Qt::Key_Delete);
    EXPECT_TRUE(t.isNull(t.columnIndex("CPZL")));
    EXPECT_EQ(sex->currentIndex(), -1);
    // The typed letter is stored as a capital at once, without the field being left.
    typeKeys(sex, QStringLiteral("м"));
    EXPECT_EQ(t.text("CPZL"), "М"_w);
    card.control(5)->setFocus();
    QTest::keyClick(card.control(5), Qt::Key_Delete);
    EXPECT_TRUE(t.isNull(t.columnIndex("CGRZL")));
}

TEST_F(CardTest, LeavingAFieldAsksTheExitCheckWhichMayHoldTheUser) {
    Pu1Card card;
    open(card, TableId::OPU1);
    Table& t = table(TableId::OPU1);
    std::vector<std::pair<int, std::string>> checked;
    bool pass = false;
    card.control(1)->setFocus();
    // The check reads the record's value for the field being left, through the column named in the
    // card's field list; with pass left false it holds the user on field 1 and lets every other
    // field go.
    card.setExitCheck([&](int k) {
        const int column = table(TableId::OPU1).columnIndex(card.fields()[std::size_t(k)].column);
        checked.emplace_back(k, table(TableId::OPU1).text(column));
        return pass || k != 1;
    });
    // The spy starts after the focus was set on field 1, so only entries made by leaving a field
    // count.
    QSignalSpy entered(&card, &DocumentCard::fieldEntered);
    typeKeys(card.control(1), QStringLiteral("петров"));
    QTest::keyClick(card.control(1), Qt::Key_Tab);
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0], std::pair(1, std::string("ПЕТРОВ"_w)));  // the check sees the stored value
    EXPECT_EQ(QApplication::focusWidget(), card.control(1));
    EXPECT_EQ(card.lastField(), 1);
    EXPECT_EQ(entered.count(), 0);  // the field the user was kept from never counted as entered

    // The check may show its findings in message boxes before it holds.
    card.setExitCheck([&](int k) {
        // whenModal is armed before critical runs, because critical's modal loop does not return
        // until the timer's action presses OK.
        whenModal([](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click(); });
        QMessageBox::critical(&card, QStringLiteral("Ошибка"), QStringLiteral("Ошибка: проверка"));
        checked.emplace_back(k, "");
        return false;
    });
    QTest::keyClick(card.control(1), Qt::Key_Tab);
    EXPECT_EQ(checked.size(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), card.control(1));

    // An empty check lets every field go, and leaving the field does not post the record, which
    // stays in Insert.
    card.setExitCheck({});
    QTest::keyClick(card.control(1), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card.control(2));
    EXPECT_EQ(card.lastField(), 2);
    EXPECT_EQ(t.state(), State::Insert);
}

TEST_F(CardTest, AHalfTypedDateReachesTheFieldsRuleAndARefusalHoldsTheUser) {
    Pu1Card card;
    open(card, TableId::OPU1);
    Table& t = table(TableId::OPU1);
    // Field 6 is the birth date, column DRZL; its rule reports failures through operationFailed.
    QSignalSpy failures(&card, &DocumentCard::operationFailed);
    // The fixture's clock says 15 March 2003, so day 12, month 03 and a blank year are stored as
    // 12/03/2003, and Tab then goes to field 5, next in the form's order.
    enter(card.control(6), QStringLiteral("1203"));  // the year left blank: the rule makes it this year's
    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(t.text("DRZL"), "12/03/2003");
    EXPECT_EQ(card.fieldOf(QApplication::focusWidget()), 5);

    // February has no 31st: the rule refuses, the edit keeps what was typed, and the stored date
    // stays the previous 12/03/2003.
    enter(card.control(6), QStringLiteral("31022003"));
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), QStringLiteral("Неверная дата!"));
    EXPECT_EQ(QApplication::focusWidget(), card.control(6));  // the user stays with the wrong date
    EXPECT_EQ(static_cast<QLineEdit*>(card.control(6))->text(), QStringLiteral("31/02/2003"));
    EXPECT_EQ(t.text("DRZL"), "12/03/2003");
}

TEST_F(CardTest, TheDatePickerWritesTheChosenDateAndRemembersIt) {
    Pu1Card card;
    open(card, TableId::OPU1);
    Table& t = table(TableId::OPU1);
    auto* birth = static_cast<ButtonEdit*>(card.control(6));
    // The focus starts elsewhere, so the later check shows that choosing a date gives the focus to
    // the birth date edit.
    card.control(1)->setFocus();
    QDate shown;
    QPoint placed;  // where it goes beside the edit is the placement's own test
    // Armed before the click, since the picker runs modal and the click returns only once the
    // action closes it; the action records what it saw for the checks below.
    whenModal([&](QWidget* modal) {
        auto& p = static_cast<DatePicker&>(*modal);
        shown = p.date();
        placed = p.pos();
        QWidget* target = keyTarget(modal);
        // From the picker's starting 19 February 2002, Down gives the 26th and Right the 27th, and
        // Return accepts it.
        QTest::keyClick(target, Qt::Key_Down);
        QTest::keyClick(target, Qt::Key_Right);
        QTest::keyClick(target, Qt::Key_Return);
    });
    QTest::mouseClick(birth->button(), Qt::LeftButton);
    EXPECT_EQ(shown, QDate(2002, 2, 19));
    // The picker's top lies at the edit's bottom edge, mapped to screen coordinates.
    EXPECT_EQ(placed.y(), birth->mapToGlobal(QPoint(0, birth->height())).y());
    EXPECT_EQ(t.text("DRZL"), "27/02/2002");
    EXPECT_EQ(birth->text(), QStringLiteral("27/02/2002"));
    EXPECT_TRUE(birth->hasFocus());
    EXPECT_EQ(card.lastField(), 6);
    // Posting puts the record in Browse, so the cancelled choice below can be seen to leave that
    // state alone.
    ASSERT_OK(t.post());

    // Cancelled: the field and the record's state stay as they were, and the
    // picker keeps the date it was left on.
    whenModal([&](QWidget* modal) {
        shown = static_cast<DatePicker*>(modal)->date();
        QTest::keyClick(keyTarget(modal), Qt::Key_Left);
        QTest::keyClick(keyTarget(modal), Qt::Key_Escape);
    });
    // Ctrl+Return in the edit opens the picker as the button does, this time starting on the
    // remembered 27th.
    QTest::keyClick(birth, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(shown, QDate(2002, 2, 27));
    EXPECT_EQ(t.state(), State::Browse);
    EXPECT_EQ(t.text("DRZL"), "27/02/2002");
    // Left moved the picker to the 26th before Escape, and the shared picker keeps that date
    // though nothing was written.
    EXPECT_EQ(picker.date(), QDate(2002, 2, 26));
}

TEST_F(CardTest, ChoosingADateForAReadOnlyTableChangesNothing) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}, {"DRZL", "01/01/1990"}});
    Table& t = table(TableId::OPU1);
    // The record is added first, while the table can still be written, and read-only is set before
    // the card binds.
    t.setReadOnly(true);
    Pu1Card card;
    open(card, TableId::OPU1);
    QSignalSpy failures(&card, &DocumentCard::operationFailed);
    // Return goes to the modal window itself here; the result must leave the field and the
    // record's state untouched and raise no failure.
    whenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    QTest::mouseClick(static_cast<ButtonEdit*>(card.control(6))->button(), Qt::LeftButton);
    EXPECT_EQ(t.text("DRZL"), "01/01/1990");
    EXPECT_EQ(t.state(), State::Browse);
    EXPECT_EQ(failures.count(), 0);
    EXPECT_TRUE(static_cast<QLineEdit*>(card.control(1))->isReadOnly());
}

TEST_F(CardTest, AnIndividualHeaderFilledByKeysIsStored) {
    // The individual header card, bound to OPU3; its type 1 is stored as "К".
    Pu3Card card;
    open(card, TableId::OPU3);
    Table& t = table(TableId::OPU3);
    chooseType(card, 1);
    enter(card.control(1), QStringLiteral("3150380a001pb5"));
    enter(card.control(2), QStringLiteral("сидоров"));
    enter(card.control(3), QStringLiteral("петр"));
    enter(card.control(4), QStringLiteral("ильич"));
    // A typed "1" is stored in CKKZL as "10", as the expected values below show.
    enter(card.control(5), QStringLiteral("1"));
    enter(card.control(6), QStringLiteral("12/а"));
    enter(card.control(7), QStringLiteral("01012003"));
    // Fields 11, 12 and then 10 follow the card's Tab order; fields 8 and 9 are hidden and never
    // filled.
    enter(card.control(11), QStringLiteral("12"));
    enter(card.control(12), QStringLiteral("2003"));
    enter(card.control(10), QStringLiteral("15072003"));
    ASSERT_OK(t.post());
    const std::pair<const char*, std::string_view> stored[] = {
        {"CTIPF", "К"_w}, {"CNZL", "3150380A001PB5"}, {"CFZL", "СИДОРОВ"_w}, {"CIZL", "ПЕТР"_w},
        {"COZL", "ИЛЬИЧ"_w}, {"CKKZL", "10"}, {"CNDOG", "12/А"_w}, {"DDOG", "01/01/2003"},
        {"PERIOD", "12"}, {"GOD", "2003"}, {"DDOC", "15/07/2003"},
    };
    for (auto [column, value] : stored) EXPECT_EQ(t.text(column), value) << column;
}

TEST_F(CardTest, TheHeaderCardsKeepTheirPeriodDatesHiddenAndAnnounceTheirPanel) {
    Pu3Card card;
    open(card, TableId::OPU3);
    // The two period dates stay hidden after the card is shown.
    for (int k : {8, 9}) EXPECT_FALSE(card.control(k)->isVisible()) << k;
    EXPECT_TRUE(card.bottomPanel()->layout());
    auto* period = static_cast<QComboBox*>(card.control(11));
    // The period list has ten entries, each shown as a code with its name.
    EXPECT_EQ(period->count(), 10);
    EXPECT_EQ(period->itemText(6), QStringLiteral("1234 - Год"));
    EXPECT_FALSE(card.control(11)->property(kEnterMovesProperty).toBool());
    EXPECT_TRUE(card.control(2)->property(kEnterMovesProperty).toBool());
    // The help property carries a number per control; field 5's is 3006.
    EXPECT_EQ(card.control(5)->property(kHelpProperty).toInt(), 3006);

    // Tab never stops on the hidden dates.
    card.control(7)->setFocus();
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(card.fieldOf(QApplication::focusWidget()));
    }
    EXPECT_EQ(order, (std::vector<int>{11, 12, 10, 0}));

    QSignalSpy entered(&card, &DocumentCard::headerEntered);
    // An edit added to the bottom panel gives the focus a place to come from outside the header.
    auto* outside = new QLineEdit(card.bottomPanel());
    card.bottomPanel()->layout()->addWidget(outside);
    outside->show();
    outside->setFocus();
    card.control(2)->setFocus();
    card.control(3)->setFocus();
    // Focus comes into the header once, from the outside edit to field 2, then moves within it
    // from 2 to 3; only the first counts.
    EXPECT_EQ(entered.count(), 1);
}

TEST_F(CardTest, CtrlVPastesIntoTheFocusedEditOfTheIndividualCard) {
    Pu3Card card;
    open(card, TableId::OPU3);
    QApplication::clipboard()->setText(QStringLiteral("кузнецов"));
    card.control(2)->setFocus();
    // The pasted lowercase surname is stored as capitals once Tab leaves the field.
    QTest::keyClick(card.control(2), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(card.control(2), Qt::Key_Tab);
    EXPECT_EQ(table(TableId::OPU3).text("CFZL"), "КУЗНЕЦОВ"_w);
}

TEST_F(CardTest, TheHiringCardStoresItsTypePeriodAndYear) {
    Pu2Card card;
    open(card, TableId::OPU2);
    Table& t = table(TableId::OPU2);
    // On the hiring card type 2 is stored as "К", and only the period's code, "34", is kept and
    // shown.
    chooseType(card, 2);
    enter(card.control(5), QStringLiteral("34"));
    enter(card.control(6), QStringLiteral("2004"));
    enter(card.control(3), QStringLiteral("2334455"));
    enter(card.control(4), QStringLiteral("05012005"));
    ASSERT_OK(t.post());
    EXPECT_EQ(t.text("CTIPF"), "К"_w);
    EXPECT_EQ(t.text("PERIOD"), "34");
    EXPECT_EQ(t.text("GOD"), "2004");
    EXPECT_EQ(t.text("CTELNAN"), "2334455");
    EXPECT_EQ(t.text("DDOC"), "05/01/2005");
    EXPECT_EQ(static_cast<QComboBox*>(card.control(5))->currentText(), QStringLiteral("34"));
    // Fields 1 and 2 stay hidden on this card after showing.
    for (int k : {1, 2}) EXPECT_FALSE(card.control(k)->isVisible());

    // Typing drops the list down with the entries that begin so; the one
    // chosen is stored as its code.
    auto* period = static_cast<QComboBox*>(card.control(5));
    period->setFocus(Qt::TabFocusReason);
    // The whole text is selected so the typed "12" replaces it and starts a fresh completion.
    period->lineEdit()->selectAll();
    typeKeys(period, QStringLiteral("12"));
    ASSERT_TRUE(period->completer()->popup()->isVisible());
    // Three period entries begin with "12"; Down picks the first of them in the popup and Return
    // chooses it.
    EXPECT_EQ(period->completer()->completionCount(), 3);
    QTest::keyClick(period->completer()->popup(), Qt::Key_Down);
    QTest::keyClick(period->completer()->popup(), Qt::Key_Return);
    EXPECT_EQ(period->currentText(), QStringLiteral("12 - I Полугодие"));
    // Leaving the field stores the chosen entry's code, "12", and the combo then shows only that
    // code.
    QTest::keyClick(period, Qt::Key_Tab);
    EXPECT_EQ(t.text("PERIOD"), "12");
    EXPECT_EQ(period->currentText(), QStringLiteral("12"));
}

TEST_F(CardTest, RebindingShowsTheOtherTablesRecord) {
    addRecord(TableId::OPU1, {{"CTIPF", "Р"_w}, {"CFZL", "РАБОЧИЙ"_w}});
    {
        // The scope object from packCreationScope lives only while the pack record is added; the
        // braces end it before the archive work.
        const auto allowed = module->packCreationScope();
        addRecord(TableId::APach, {{"GODPACH", "2003"}, {"NOMPACH", "00001"}, {"TYPD", "ПУ-1"_w}});
    }
    Table& archive = table(TableId::APU1);
    // The archive table is made writable just for appending its one record, then set back to
    // read-only.
    archive.setReadOnly(false);
    ASSERT_OK(archive.append());
    ASSERT_OK(archive.setText("CFZL", "АРХИВНЫЙ"_w));
    ASSERT_OK(archive.post());
    archive.setReadOnly(true);
    Pu1Card card;
    open(card, TableId::OPU1);
    auto* surname = static_cast<QLineEdit*>(card.control(1));
    EXPECT_EQ(surname->text(), QStringLiteral("РАБОЧИЙ"));
    EXPECT_FALSE(surname->isReadOnly());
    // Rebinding the same card to the archive shows that table's current record, and the controls
    // follow the table's read-only state.
    card.bindTo(&archive);
    EXPECT_EQ(surname->text(), QStringLiteral("АРХИВНЫЙ"));
    EXPECT_TRUE(surname->isReadOnly());
    EXPECT_EQ(card.table(), &archive);
}

}  // namespace
