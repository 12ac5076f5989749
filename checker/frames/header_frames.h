// The frames of the one-line records: a questionnaire (ПУ-1), the pack
// description (ПАЧК), the pack's document type (ТИПД), and the plain view of
// any other line.
#pragma once

#include "record_frame.h"

#include <memory>

namespace Ui {
class FramePU1;
class FramePach;
class FrameTypd;
class FrameStr;
}  // namespace Ui

namespace veskor::frames {

class FramePU1 : public RecordFrame {
    Q_OBJECT
public:
    explicit FramePU1(QWidget* parent = nullptr);
    ~FramePU1() override;

    // Shows the ПУ-1 line `lineIndex` with its faulty fields marked.
    void build(const FormSource& source, int lineIndex);

private:
    std::unique_ptr<Ui::FramePU1> ui_;
};

// The pack description. Version "1.0" has no УНН: its fields stand one
// position earlier, and the УНН control is hidden.
class FramePach : public RecordFrame {
    Q_OBJECT
public:
    explicit FramePach(QWidget* parent = nullptr);
    ~FramePach() override;

    void build(const FormSource& source, int lineIndex);

protected:
    int lineField(int tableField) const override { return tableField - 1 + shift_; }

private:
    std::unique_ptr<Ui::FramePach> ui_;
    int shift_ = 1;  // 1 when the line has the УНН, 0 for version "1.0"
};

// The document type. The pack sums exist from version "1.2" on.
class FrameTypd : public RecordFrame {
    Q_OBJECT
public:
    explicit FrameTypd(QWidget* parent = nullptr);
    ~FrameTypd() override;

    void build(const FormSource& source, int lineIndex);

private:
    std::unique_ptr<Ui::FrameTypd> ui_;
};

// Any other line, shown whole as written.
class FrameStr : public QWidget {
    Q_OBJECT
public:
    explicit FrameStr(QWidget* parent = nullptr);
    ~FrameStr() override;

    void build(const FormSource& source, int lineIndex);
    // Shows no line.
    void clear();

private:
    std::unique_ptr<Ui::FrameStr> ui_;
};

}  // namespace veskor::frames
