// The three document cards: the ПУ-1 questionnaire, and the headers of ПУ-2
// and ПУ-3, whose lower panel stays empty for the program to put the row
// grids in while it shows the card.
#pragma once

#include <memory>

#include "document_card.h"

namespace Ui {
class Pu1Card;
class Pu2Card;
class Pu3Card;
}  // namespace Ui

namespace ambrel::cards {

class Pu1Card : public DocumentCard {
    Q_OBJECT
public:
    explicit Pu1Card(QWidget* parent = nullptr);
    ~Pu1Card() override;

    // Shown exactly when the type chosen is not the first (registration).
    QWidget* certificateGroup() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCertificateGroup();
    bool listKey(QWidget* list, QKeyEvent& key);

    std::unique_ptr<Ui::Pu1Card> ui_;
};

class Pu2Card : public DocumentCard {
    Q_OBJECT
public:
    explicit Pu2Card(QWidget* parent = nullptr);
    ~Pu2Card() override;

    QWidget* topPanel() const;
    QWidget* bottomPanel() const;  // empty, with a layout

private:
    std::unique_ptr<Ui::Pu2Card> ui_;
};

class Pu3Card : public DocumentCard {
    Q_OBJECT
public:
    explicit Pu3Card(QWidget* parent = nullptr);
    ~Pu3Card() override;

    QWidget* topPanel() const;
    QWidget* bottomPanel() const;  // empty, with a layout

private:
    std::unique_ptr<Ui::Pu3Card> ui_;
};

}  // namespace ambrel::cards
