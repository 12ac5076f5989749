// The page "Пачки архива" of the main window: the packs' grid with
// "Изменить номер пачки" in its pop-up menu, "Все документы",
// "Разрешить редактирование документа", and the search by insurance number
// and surname with its list of results; and the rule by which the current
// pack decides which form pages keep their tabs and how the caption names
// it. The work is in the archive unit; here are the controls and messages.
#pragma once

#include <QObject>

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ambrel::app {

class MainWindow;

struct ArchiveControls {
    QCheckBox* allDocuments;  // "Все документы"
    QCheckBox* editing;       // "Разрешить редактирование документа"
    QLineEdit* number;        // "Страховой номер"
    QLineEdit* surname;       // "Фамилия"
    QPushButton* find;        // "Поиск" / "Начать"
    QTreeWidget* results;
    QAction* renumber;        // "Изменить номер пачки"
    QAction* make;            // "Формирование электронных документов"
};

class ArchivePage : public QObject {
    Q_OBJECT
public:
    // Runs a command so that what it throws is reported.
    using Runner = std::function<void(const std::function<void()>&)>;
    ArchivePage(MainWindow& window, const ArchiveControls& controls, Runner run);

    // The current pack's pages and caption, after every move of the pack
    // table and whenever the archive is shown again.
    void applyPackRule();
    // After the archive is shown again: archived documents the user was
    // allowed to edit stay editable.
    void reapplyEditing();
    // The page is shown: without packs both boxes are unticked; each is
    // enabled only when it can do something.
    void updateBoxes();
    // The search back to its idle state, with no results.
    void resetSearch();

private:
    void showAllDocuments(bool all);
    void allowEditing(bool allowed);
    void find();
    void showResult();
    void renumberPack();
    void setSearchEntering(bool entering);

    MainWindow& window_;
    ArchiveControls ui_;
    Runner run_;
};

}  // namespace ambrel::app
