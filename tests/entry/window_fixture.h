// What the main window's tests share: the window on a temporary data folder
// on 15 March 2003, its message boxes answered from a queue and recorded,
// and a user's ways of working it: pages by their tabs, commands by their
// actions, grid cells by clicks and keys, the navigator by its buttons.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>

#include "app/data_grid.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "cards_fixture.h"
#include "dataset_widgets/table_model.h"
#include "tables/document_tables.h"

namespace window_test {

using namespace ambrel;
using app::GridId;
using data_module::Answer;
using data_module::Message;
using tables::TableId;
using tables::View;
namespace fs = std::filesystem;

class WindowFixture : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<Message> shown;
    std::vector<Message> shownAtStart;  // what the last start() showed
    std::deque<Answer> answers;
    // The program's own message boxes, each closed with Enter once it is up,
    // in place of the answers.
    bool realBoxes = false;
    std::unique_ptr<app::MainWindow> window;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("ambrel-window-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        cards_test::cancelModalActions();
        window.reset();
        fs::remove_all(dir);
    }

    // Creates the window (the program folder is the data folder unless
    // given), shows it active and waits until its activation has run.
    app::MainWindow& start(const fs::path& programFolder = {}) {
        window = std::make_unique<app::MainWindow>(dir, programFolder.empty() ? dir : programFolder,
                                                   [this](QWidget*, const Message& m) { return answer(m); });
        window->data().setClock(
            [] { return dataset::makeDateTime(*dataset::makeDate(2003, 3, 15), 10, 0, 0); });
        cards_test::showActive(*window);
        [&] { QTRY_VERIFY(window->data().table(TableId::OSV).isOpen() || window->terminating()); }();
        shownAtStart = std::exchange(shown, {});
        return *window;
    }

    // A new window on an empty data folder.
    app::MainWindow& startAfresh() {
        cards_test::cancelModalActions();
        window.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        return start();
    }

    Answer answer(const Message& m) {
        shown.push_back(m);
        if (realBoxes) {
            cards_test::whenModal([](QWidget* box) { QTest::keyClick(cards_test::keyTarget(box), Qt::Key_Return); });
            return app::showMessageBox(window.get(), m);
        }
        if (!answers.empty()) {
            const Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        switch (m.buttons) {
            case data_module::Buttons::Ok: return Answer::Ok;
            case data_module::Buttons::OkCancel: return Answer::Ok;
            default: return Answer::No;
        }
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : shown) out.push_back(m.text);
        return out;
    }

    QAction* action(const char* name) const {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // A click on the page's tab.
    void clickPage(int page) {
        QTabBar* bar = window->pages()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        QApplication::processEvents();
    }

    // A pack of the archive as the mover makes it, current in the pack table.
    void addPack(const char* type, const char* year = "2003", const char* number = "00001") {
        const auto allowed = window->data().packCreationScope();
        dataset::Table& packs = table(TableId::APach);
        ASSERT_OK(packs.append());
        ASSERT_OK(packs.setValue("GODPACH", dataset::Value::text(year)));
        ASSERT_OK(packs.setValue("NOMPACH", dataset::Value::text(number)));
        ASSERT_OK(packs.setValue("TYPD", dataset::Value::text(codec::fromQString(type))));
        ASSERT_OK(packs.post());
    }

    dataset::Table& view(View v) { return window->data().view(v); }
    // A record of a view with the values given, posted; returns its IPU.
    std::int64_t add(View v, const std::vector<std::pair<const char*, dataset::Value>>& values) {
        dataset::Table& t = view(v);
        EXPECT_OK(t.append());
        for (const auto& [column, value] : values) EXPECT_OK(t.setValue(column, value));
        EXPECT_OK(t.post());
        return t.value("IPU").asInteger();
    }
    dataset::Table& table(TableId id) { return window->data().table(id); }
    app::DataGrid* grid(GridId id) const { return window->grid(id); }

    void press(app::RecordNavigator::Button which) {
        QTest::mouseClick(window->navigator()->button(which), Qt::LeftButton);
    }

    // Clicks into the cell of the current row under a column.
    void clickCell(app::DataGrid* g, const char* column) {
        const int at = g->tableModel()->modelColumn(g->table()->columnIndex(column));
        ASSERT_GE(at, 0) << column;
        const QModelIndex index = g->tableModel()->index(std::max(0, g->tableModel()->currentRow()), at);
        g->scrollTo(index);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
    }

    // Where the user's keys go: an open list, else the focused control.
    static QWidget* keyTarget(QWidget* fallback) {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    }
    static void typeKeys(QWidget* fallback, const QString& text) {
        for (const QChar c : text) {
            QWidget* target = keyTarget(fallback);
            if (c.unicode() < 0x80) QTest::keyClick(target, char(c.unicode()));
            else QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QApplication::processEvents();
        }
    }

    // Types into a cell as a user does and hands the text over with Enter
    // (in a pick list, Enter takes the entry the list shows).
    void typeCell(app::DataGrid* g, const char* column, const QString& text) {
        clickCell(g, column);
        typeKeys(g, text);
        QTest::keyClick(keyTarget(g), Qt::Key_Return);
        QApplication::processEvents();  // the editor hands its text over on the next turn
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The status bar's count of records ("Записей: N").
    std::string recordCountShown() const {
        for (const QLabel* label : window->statusBar()->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Записей"))) return label->text().toStdString();
        return {};
    }

    std::string text(const dataset::Table& t, const char* column) const {
        return codec::toUtf8(t.text(column, dataset::TextForm::Display));
    }
};

}  // namespace window_test
