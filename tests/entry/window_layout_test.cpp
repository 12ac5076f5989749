// The window, its cards and its pickers at their default sizes, in the font
// they are drawn with: every header, caption and value of the widest legal
// width shows whole, compared by text widths against the widths shown. A
// screenshot of each page, card and picker goes into the build folder
// (AMBREL_SCREENSHOTS) for a person to look at.
#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "app/field_panel.h"
#include "language/russian_language.h"
#include "cards/card_fields.h"
#include "cards/date_picker.h"
#include "cards/document_cards.h"
#include "dataset_widgets/column_widths.h"
#include "dialogs/register_picker.h"
#include "window_fixture.h"

namespace window_test {
namespace {

// Room a text needs inside a line edit as the edit draws it.
int textRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins text = edit.textMargins();
    return contents.width() - text.left() - text.right() - 4;  // the edit keeps two pixels on either side
}

// The widgets of a root that a person sees now.
template <class W>
QList<W*> visibleIn(QWidget* root) {
    QList<W*> out;
    for (W* w : root->findChildren<W*>())
        if (w->isVisibleTo(root) && w->isVisible()) out << w;
    return out;
}

class WindowLayoutTest : public WindowFixture {
protected:
    static void SetUpTestSuite() { (void)language::useRussianLanguage(*qApp); }

    // Saves what the widget shows into the build folder.
    static void screenshot(QWidget* w, const QString& name) {
        QApplication::processEvents();
        const QDir folder(QStringLiteral(AMBREL_SCREENSHOTS));
        (void)folder.mkpath(QStringLiteral("."));
        EXPECT_TRUE(w->grab().save(folder.filePath(name + QStringLiteral(".png")))) << name.toStdString();
    }

    // Each caption fits its column in the lines the header gives it, and
    // the column's widest legal value fits beside the cell's margins.
    static void expectColumnsWhole(const QTableView& grid, const dataset::Table& table, const std::string& where) {
        const auto* model = qobject_cast<const dataset::TableModel*>(grid.model());
        ASSERT_NE(model, nullptr) << where;
        const QHeaderView& header = *grid.horizontalHeader();
        QFont bold = header.font();  // the current column's caption is shown in bold
        bold.setBold(true);
        const QFontMetrics captionFont(bold);
        const int headerMargin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        const int cellMargin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            SCOPED_TRACE(where + " / " + caption.toStdString());
            const int width = grid.columnWidth(c);
            const QRect room(0, 0, width - 2 * headerMargin, header.height() - 2 * headerMargin + 2);
            const QRect text = captionFont.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, caption);
            EXPECT_LE(text.width(), room.width());
            EXPECT_LE(text.height(), room.height());
            const QString widest = dataset::widestValue(table.column(model->tableColumn(c)), dataset::kGridCharacters);
            // The cell's text room lies inside the margins and the grid line;
            // the text is laid out in fractions of a pixel and not cut short.
            const int textRoom = width - 1 - 2 * cellMargin;
            EXPECT_EQ(grid.fontMetrics().elidedText(widest, Qt::ElideRight, textRoom), widest);
            EXPECT_LE(QFontMetricsF(grid.font()).horizontalAdvance(widest), textRoom) << widest.toStdString();
        }
    }

    // Captions of labels, boxes and buttons are not squeezed below what
    // their text needs; the titles of group boxes and tabs show whole.
    static void expectCaptionsWhole(QWidget* root, const std::string& where) {
        for (QLabel* label : visibleIn<QLabel>(root)) {
            if (label->text().isEmpty() || label->wordWrap()) continue;
            EXPECT_GE(label->width(), label->sizeHint().width()) << where << ": " << label->text().toStdString();
        }
        for (QAbstractButton* button : visibleIn<QAbstractButton>(root)) {
            if (button->text().isEmpty() || qobject_cast<QToolButton*>(button)) continue;
            const int needed = qobject_cast<QPushButton*>(button)
                                   ? button->fontMetrics().horizontalAdvance(button->text()) + 8
                                   : button->sizeHint().width();
            EXPECT_GE(button->width(), needed) << where << ": " << button->text().toStdString();
        }
        for (QComboBox* list : visibleIn<QComboBox>(root))
            EXPECT_GE(list->width(), list->minimumSizeHint().width()) << where << ": " << list->objectName().toStdString();
        for (QGroupBox* box : visibleIn<QGroupBox>(root)) {
            if (box->title().isEmpty()) continue;
            EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->title()) + 8)
                << where << ": " << box->title().toStdString();
        }
        for (QTabBar* tabs : visibleIn<QTabBar>(root)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i)) continue;
                EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) + 8)
                    << where << ": " << tabs->tabText(i).toStdString();
            }
        }
    }

    // A line edit bound to a column has room for the column's widest value.
    static void expectValueWhole(const QLineEdit* edit, const dataset::Table& table, std::string_view column,
                                 const std::string& where, int entryLimit = 0) {
        if (!edit || !edit->isVisible()) return;
        ASSERT_GE(table.columnIndex(column), 0) << where << ": " << column;
        const dataset::ColumnDef& c = table.column(table.columnIndex(column));
        const QString widest =
            dataset::widestValue(c, std::min(entryLimit > 0 ? entryLimit : c.width, dataset::kEditCharacters));
        EXPECT_GE(textRoom(*edit), edit->fontMetrics().horizontalAdvance(widest))
            << where << ": " << edit->objectName().toStdString() << " " << widest.toStdString();
    }
    void expectCardValuesWhole(const cards::DocumentCard& card, const std::string& where) {
        for (const cards::CardField& f : card.fields())
            expectValueWhole(qobject_cast<const QLineEdit*>(card.control(f.k)), *card.table(), f.column, where,
                             f.entryLimit);
    }
    void expectPanelValuesWhole(QWidget* panel, const dataset::Table& table, const std::string& where) {
        for (QLineEdit* edit : visibleIn<QLineEdit>(panel)) {
            const QString field = edit->property(app::kFieldProperty).toString();
            if (!field.isEmpty()) expectValueWhole(edit, table, field.toStdString().c_str(), where);
        }
    }

    void expectGridsWhole(const std::string& where) {
        for (const GridId id : {GridId::PU1, GridId::PU2, GridId::Dvig, GridId::PU3, GridId::Staj, GridId::Nchsl,
                                GridId::Pach})
            if (grid(id)->isVisible()) expectColumnsWhole(*grid(id), *grid(id)->table(), where);
    }

    QTabWidget* rowPages() const { return window->findChild<QTabWidget*>(QStringLiteral("PageControlPU3")); }
};

TEST_F(WindowLayoutTest, EveryPageAndCardShowsItsHeadersCaptionsAndWidestValuesWhole) {
    start();
    ASSERT_FALSE(window->isMaximized());
    const QSize defaultSize = window->size();
    EXPECT_EQ(defaultSize, QSize(1000, 700));
    struct Shown {
        const char* name;
        std::function<void()> show;
    };
    const Shown views[] = {
        {"payer", [&] { clickPage(app::kPayerPage); }},
        {"pu1", [&] { clickPage(app::kPu1Page); }},
        {"pu2", [&] { clickPage(app::kPu2Page); }},
        {"pu3-service", [&] { clickPage(app::kPu3Page), rowPages()->setCurrentIndex(0); }},
        {"pu3-months", [&] { rowPages()->setCurrentIndex(1); }},
        {"pu1-card", [&] { action("ToolButtonCard")->trigger(), clickPage(app::kPu1Page); }},
        {"pu2-card", [&] { clickPage(app::kPu2Page); }},
        {"pu3-card-service", [&] { clickPage(app::kPu3Page), rowPages()->setCurrentIndex(0); }},
        {"pu3-card-months", [&] { rowPages()->setCurrentIndex(1); }},
        {"packs", [&] { action("ToolButtonCard")->trigger(), action("MArxiv")->trigger(); }},
    };
    for (const Shown& v : views) {
        SCOPED_TRACE(v.name);
        v.show();
        QApplication::processEvents();
        EXPECT_EQ(window->size(), defaultSize);
        EXPECT_LE(window->pages()->currentWidget()->minimumSizeHint().width(), window->pages()->currentWidget()->width());
        screenshot(window.get(), QString::fromLatin1(v.name));
        expectGridsWhole(v.name);
        expectCaptionsWhole(window->pages(), v.name);
        expectCaptionsWhole(window->findChild<QToolBar*>(), v.name);
        for (const cards::DocumentCard* card :
             std::initializer_list<const cards::DocumentCard*>{window->pu1Card(), window->pu2Card(), window->pu3Card()})
            if (card->isVisible()) expectCardValuesWhole(*card, v.name);
        expectPanelValuesWhole(window->pages()->widget(app::kPayerPage), table(TableId::OSV), v.name);
        expectPanelValuesWhole(window->findChild<QWidget*>(QStringLiteral("Panel2")), view(View::PU1), v.name);
    }
}

// The month grid shows the month, the payments, the benefits and the
// contributions side by side in the default window.
TEST_F(WindowLayoutTest, TheMonthGridShowsAllItsColumnsInTheDefaultWindow) {
    start();
    for (const bool card : {false, true}) {
        SCOPED_TRACE(card ? "card" : "grid");
        if (card) action("ToolButtonCard")->trigger();
        clickPage(app::kPu3Page);
        rowPages()->setCurrentIndex(1);
        QApplication::processEvents();
        const app::DataGrid* months = grid(GridId::Nchsl);
        int columns = 0;
        for (int c = 0; c < months->model()->columnCount(); ++c) columns += months->columnWidth(c);
        EXPECT_LE(columns, months->viewport()->width());
    }
}

// A disabled tool looks disabled: on the payer's page "Ввод запроса" and
// "Режим карточка" are off, and their icons fade, in card mode too.
TEST_F(WindowLayoutTest, ADisabledToolLooksDisabled) {
    start();
    auto* bar = window->findChild<QToolBar*>();
    // How strongly the icon stands out from the button's face: the summed
    // difference in lightness of the icon's square from the face's colour.
    const auto ink = [](QToolButton* button) {
        const QImage image = button->grab().toImage();
        const QRect icon(QPoint(0, 0), button->iconSize());
        const QRect square(image.rect().center() - icon.center(), button->iconSize());
        const int face = QColor(image.pixel(image.rect().center().x(), 3)).lightness();
        long total = 0;
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                total += std::abs(QColor(image.pixel(x, y)).lightness() - face);
        return total;
    };
    for (const bool cardMode : {false, true}) {
        SCOPED_TRACE(cardMode ? "card mode" : "grids");
        if (cardMode) {
            clickPage(app::kPu1Page);
            action("ToolButtonCard")->trigger();
        }
        // In card mode the query tools are off on every page.
        for (const char* name : cardMode ? std::vector<const char*>{"ToolButtonCard"}
                                         : std::vector<const char*>{"ToolButtonZapros", "ToolButtonCard"}) {
            SCOPED_TRACE(name);
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action(name)));
            ASSERT_NE(button, nullptr);
            clickPage(app::kPu1Page);
            const long enabled = ink(button);
            clickPage(app::kPayerPage);
            ASSERT_FALSE(button->isEnabled());
            const long disabled = ink(button);
            EXPECT_LT(disabled * 3, enabled) << enabled << " when enabled";
        }
        screenshot(bar, QStringLiteral("toolbar-payer") + (cardMode ? QStringLiteral("-card-mode") : QString()));
    }
}

// The pickers of persons and of activity kinds show their columns' titles,
// their bar and its check box whole.
TEST_F(WindowLayoutTest, ThePickersShowTheirTitlesAndBarWhole) {
    start();
    dialogs::RegisterPicker picker(window.get());
    const std::pair<dialogs::RegisterPicker::Mode, TableId> modes[] = {
        {dialogs::RegisterPicker::Mode::Person, TableId::ZMAN},
        {dialogs::RegisterPicker::Mode::Activity, TableId::VIDD},
    };
    for (const auto& [mode, id] : modes) {
        const std::string name = mode == dialogs::RegisterPicker::Mode::Person ? "persons" : "activities";
        SCOPED_TRACE(name);
        cards_test::whenModal([&, name = name](QWidget* dialog) {
            screenshot(dialog, QString::fromStdString("picker-" + name));
            expectCaptionsWhole(dialog, name);
            expectColumnsWhole(*picker.grid(), table(id), name);
            static_cast<QDialog*>(dialog)->reject();
        });
        picker.run(mode, table(id));
    }

    cards::DatePicker dates(window.get());
    cards_test::whenModal([&](QWidget* dialog) {
        screenshot(dialog, QStringLiteral("date-picker"));
        expectCaptionsWhole(dialog, "date picker");
        static_cast<QDialog*>(dialog)->reject();
    });
    dates.exec();
}

}  // namespace
}  // namespace window_test
