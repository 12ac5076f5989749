// What the widget tests of the cards and dialogs share: the program's tables
// opened in a temporary data folder, and a way to act inside a modal window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "codec/cp1251.h"
#include "codec/cp1251_qt.h"
#include "data_module/data_module.h"
#include "tables/activity_kinds.h"
#include "test_status.h"

namespace cards_test {

inline void cancelModalActions();

// The data module's messages, answered Yes (or OK) as they come.
class QuietFrontend : public ambrel::data_module::Frontend {
public:
    std::vector<std::string> messages;
    ambrel::data_module::Answer ask(const ambrel::data_module::Message& m) override {
        messages.push_back(m.text);
        using ambrel::data_module::Buttons;
        return m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoCancel ? ambrel::data_module::Answer::Yes
                                                                                : ambrel::data_module::Answer::Ok;
    }
};

// The program's tables with their record events and input rules, opened in
// a temporary data folder with the working set shown, on 15 March 2003.
class TablesFixture : public ::testing::Test {
protected:
    std::filesystem::path dir;
    QuietFrontend frontend;
    std::unique_ptr<ambrel::data_module::DataModule> module;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("cards-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        module = std::make_unique<ambrel::data_module::DataModule>(dir, frontend);
        module->setClock([] { return ambrel::dataset::makeDateTime(*ambrel::dataset::makeDate(2003, 3, 15), 10, 0, 0); });
        auto& tables = module->tables();
        ASSERT_OK(tables.makeDataFolders(false));
        ASSERT_OK(ambrel::tables::writeDefaultActivityKinds(dir));
        ASSERT_OK(tables.openWorkingTables());
        ASSERT_OK(tables.openArchiveTables());
        ASSERT_OK(tables.showWorkingSet());
    }
    void TearDown() override {
        cancelModalActions();
        module.reset();
        std::filesystem::remove_all(dir);
    }
    ambrel::dataset::Table& table(ambrel::tables::TableId id) { return module->table(id); }
};

// Runs the action on the modal window once it is up and active (a modal
// dialog's exec does not return to the test until the action closes it; keys
// sent before the window system activates it would land outside it). An
// action whose window never came up is dropped by cancelModalActions.
inline void whenModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("modalAction"));
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action), tries = 1000]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        const bool up = modal && modal->isVisible();
        // Activation is waited for a second at most: some platforms never report it.
        const bool ready = up && (modal->isActiveWindow() || tries < 800);
        if (!ready && --tries > 0) return;
        timer->stop();
        timer->deleteLater();
        if (up) action(modal);
    });
    timer->start();
}

// The widget of a modal window that takes its keys, whether or not the window
// system has made the window active yet (until it has, the application's
// focus is still outside it).
inline QWidget* keyTarget(QWidget* modal) {
    QWidget* inside = modal->focusWidget();
    return inside ? inside : modal;
}

inline void cancelModalActions() {
    for (QTimer* timer : qApp->findChildren<QTimer*>(QStringLiteral("modalAction"), Qt::FindDirectChildrenOnly))
        delete timer;
}

// Types text as a user does, Cyrillic included (QTest's own typing knows
// only ASCII), into whatever has the focus when each key is sent.
inline void typeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : widget;
        if (c.unicode() < 0x80)
            QTest::keyClick(target, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Shows the widget as an active window, so that focus works as for a user.
inline void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    QApplication::processEvents();
}

}  // namespace cards_test
