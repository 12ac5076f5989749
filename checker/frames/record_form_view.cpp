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
    setCurrentWidget(str_);
}

void RecordFormView::setSource(const FormSource* source) { source_ = source; }

void RecordFormView::showRecord(int lineIndex) {
    if (!source_) return;
    WaitCursor wait;
    const QString tag = source_->field(lineIndex, 1, FieldMode::AsWritten);
    if (tag == QStringLiteral("ПУ-1")) {
        pu1_->build(*source_, lineIndex);
        setCurrentWidget(pu1_);
    } else if (tag == QStringLiteral("ПУ-2") || tag == QStringLiteral("ДВИЖ")) {
        pu2_->build(*source_, lineIndex);
        setCurrentWidget(pu2_);
    } else if (tag == QStringLiteral("ПУ-3") || tag == QStringLiteral("НЧСЛ") || tag == QStringLiteral("СТАЖ")) {
        pu3_->build(*source_, lineIndex);
        setCurrentWidget(pu3_);
    } else if (tag == QStringLiteral("ПАЧК")) {
        pach_->build(*source_, lineIndex);
        setCurrentWidget(pach_);
    } else if (tag == QStringLiteral("ТИПД")) {
        typd_->build(*source_, lineIndex);
        setCurrentWidget(typd_);
    } else {
        str_->build(*source_, lineIndex);
        setCurrentWidget(str_);
    }
}

void RecordFormView::showError(QChar letter, int field, int line) {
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

void RecordFormView::forgetDocument() {
    pu2_->forgetDocument();
    pu3_->forgetDocument();
}

}  // namespace veskor::frames
