// Binds one control of a card to one column of a table: the control shows
// the field of the current record, and what the user enters goes through
// the column's set-text rule when the control is left (a half-typed masked
// entry included: the rule judges it), on Enter, when a choice is made, or
// when the table posts or leaves the record. A refusal keeps the typed text;
// a failure comes back through operationFailed. Leaving the control within
// the window is announced through left, after the text was handed over.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "dataset/table.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace ambrel::dataset {

// The entry mask of a column ("!99/99/0000;1;_") as a line-edit input mask.
QString inputMaskFor(const std::string& editMask);

class FieldLink : public QObject, public TableObserver {
    Q_OBJECT
public:
    FieldLink(Table& table, std::string_view column, QObject* parent = nullptr);
    ~FieldLink() override;

    Table& table() const { return table_; }
    int column() const { return column_; }

    // The edit takes no more characters than the column holds, or the entry
    // limit when one is given, and is widened to show as many whole.
    void bind(QLineEdit* edit, int entryLimit = 0);
    void bind(QComboBox* box);  // editable box or drop-down list
    // Radio buttons: button id i stands for values[i] (Windows-1251).
    void bind(QButtonGroup* group, std::vector<std::string> values);

    // The text that would be handed to the column: what the control shows,
    // with the entry mask's blanks as spaces.
    QString enteredText() const;
    // Hands pending input to the table; true when nothing was refused.
    bool commit();

    void tableChanged(Table& table, Change change, int column) override;
    Status flushInput(Table& table) override;

signals:
    void operationFailed(const QString& message);
    // The focus left the control (for radio buttons: left the group) for
    // another control of the window; handedOver is false when the table did
    // not take what was typed.
    void left(bool handedOver);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void startTyping();
    Status write(const std::string& cp1251);

    Table& table_;
    int column_;
    QPointer<QLineEdit> edit_;
    QPointer<QComboBox> box_;
    QPointer<QButtonGroup> group_;
    std::vector<std::string> groupValues_;
    bool pending_ = false;
    bool showing_ = false;
    bool writing_ = false;
};

}  // namespace ambrel::dataset
