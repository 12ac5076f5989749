#include "record_form_view.h"

#include "document_frames.h"
#include "form_source.h"
#include "header_frames.h"

#include <QApplication>

namespace veskor::frames {

namespace {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

template <class Frame>
Frame* addFrame(QStackedWidget* view, const char* name) {
    auto* frame = new Frame(view);
    frame->setObjectName(QString::fromLatin1(name));
    view->addWidget(frame);
    return frame;
}

}  // namespace

RecordFormView::RecordFormView(QWidget* parent)
    : QStackedWidget(parent),
      pach_(addFrame<FramePach>(this, "FPach1")),
      pu3_(addFrame<FramePU3>(this, "FramePU31")),
      pu2_(addFrame<FramePU2>(this, "FramePU21")),
      typd_(addFrame<FrameTypd>(this, "FrameTYPD1")),
      str_(addFrame<FrameStr>(this, "FrameStr1")),
      pu1_(addFrame<FramePU1>(this, "FramePU11")) {
    // The view asks for the room of the frame in front only, so that a small
    // frame is not given the size of the largest one.
    connect(this, &QStackedWidget::currentChanged, this, [this](int shown) {
        for (int i = 0; i < count(); ++i) {
            const QSizePolicy::Policy policy = i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            widget(i)->setSizePolicy(policy, policy);
        }
    });
    setCurrentWidget(str_);
}

void RecordFormView::setSource(const FormSource* source) { source_ = source; }

void RecordFormView::showRecord(int lineIndex) {
    if (!source_) return;
    WaitCursor wait;
    using packfile::Record;
    const auto show = [this, lineIndex](auto* frame) {
        frame->build(*source_, lineIndex);
        setCurrentWidget(frame);
    };
    switch (source_->records().recordAt(lineIndex).value_or(Record::Header)) {
        case Record::Pu1: return show(pu1_);
        case Record::Pu2:
        case Record::Movement: return show(pu2_);
        case Record::Pu3:
        case Record::Accrual:
        case Record::Seniority: return show(pu3_);
        case Record::Pack: return show(pach_);
        case Record::DocType: return show(typd_);
        // The header, and any line of another tag, shows as it is written.
        case Record::Header: return show(str_);
    }
}

std::array<RecordFrame*, 5> RecordFormView::recordFrames() const { return {pach_, pu3_, pu2_, typd_, pu1_}; }

void RecordFormView::showError(QChar letter, int field, int line) {
    clearCurrentError();
    // A grid's current cell follows an error only while the page shows.
    const bool showing = isVisible();
    switch (letter.unicode()) {
        case u'А': pu1_->markField(field, true); break;
        case u'С': pu2_->markField(field, true); break;
        case u'И': pu3_->markField(field, true); break;
        case u'П': pach_->markField(field, true); break;
        case u'Т': typd_->markField(field, true); break;
        case u'Д':
            if (showing) pu2_->showRowCell(field, line);
            break;
        case u'Н':
            if (showing) pu3_->showNchslCell(field, line);
            break;
        case u'Р':
            if (showing) pu3_->showStajCell(field, line);
            break;
        default: break;
    }
}

void RecordFormView::clearCurrentError() {
    for (RecordFrame* frame : recordFrames()) frame->clearCurrentError();
}

std::optional<QRect> RecordFormView::showCurrentError() {
    auto* frame = qobject_cast<RecordFrame*>(currentWidget());
    if (!frame) return std::nullopt;
    const std::optional<QRect> area = frame->showCurrentError();
    if (!area) return std::nullopt;
    return QRect(frame->mapTo(this, area->topLeft()), area->size());
}

void RecordFormView::forgetDocument() {
    pu2_->forgetDocument();
    pu3_->forgetDocument();
    str_->clear();
    setCurrentWidget(str_);
}

}  // namespace veskor::frames
