// The page "Форма документа": the record at the text view's caret shown as
// a form, one frame per record kind stacked on the page, the faulty fields
// marked. It only shows: nothing typed into a frame is read back.
#pragma once

#include <QStackedWidget>

#include <array>
#include <optional>

namespace veskor::frames {

class FormSource;
class FramePU1;
class RecordFrame;
class FramePU2;
class FramePU3;
class FramePach;
class FrameTypd;
class FrameStr;

class RecordFormView : public QStackedWidget {
    Q_OBJECT
public:
    explicit RecordFormView(QWidget* parent = nullptr);

    // The document the frames read; it outlives the view.
    void setSource(const FormSource* source);

    // Builds the frame of the record at line `lineIndex` (from 0) and brings
    // it to the front.
    void showRecord(int lineIndex);

    // Shows the error chosen in the error list: its field marked as the
    // current error, or, for a row of a document while the page shows, the
    // grid's current cell on it and the cell marked. Whatever was marked as
    // the current error before is so no more. `letter` names the record
    // class as the check report does; `line` is from 1.
    void showError(QChar letter, int field, int line);
    // No field or cell is the current error: the one chosen names none.
    void clearCurrentError();
    // Where the current error's field or cell is in the view, a grid
    // scrolled to show the cell first; nothing when the frame in front
    // marks none.
    std::optional<QRect> showCurrentError();

    // A new file: no record of the last one is shown, no grid cell of its
    // documents painted any more.
    void forgetDocument();

    FramePU1* framePU1() const { return pu1_; }
    FramePU2* framePU2() const { return pu2_; }
    FramePU3* framePU3() const { return pu3_; }
    FramePach* framePach() const { return pach_; }
    FrameTypd* frameTypd() const { return typd_; }
    FrameStr* frameStr() const { return str_; }

private:
    // The frames that mark fields.
    std::array<RecordFrame*, 5> recordFrames() const;

    const FormSource* source_ = nullptr;
    FramePach* pach_;
    FramePU3* pu3_;
    FramePU2* pu2_;
    FrameTypd* typd_;
    FrameStr* str_;
    FramePU1* pu1_;
};

}  // namespace veskor::frames
