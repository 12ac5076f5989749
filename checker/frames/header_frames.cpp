#include "header_frames.h"

#include "ui_frame_pach.h"
#include "ui_frame_pu1.h"
#include "ui_frame_str.h"
#include "ui_frame_typd.h"

namespace veskor::frames {

namespace {

constexpr FieldMode kBlank = FieldMode::Blank;
constexpr FieldMode kZero = FieldMode::Zero;
constexpr bool kCapitals = true;

constexpr FieldControl kPu1Fields[] = {
    {2, "abcTyp", kBlank},           {3, "RegNom", kZero, kCapitals},   {4, "abcF", kBlank, kCapitals},
    {5, "abcI", kBlank, kCapitals},  {6, "abcO", kBlank, kCapitals},    {7, "abcPOL", kBlank},
    {8, "abcGR", kZero},             {9, "abcDR", kBlank, kCapitals},   {10, "abcGOR", kBlank, kCapitals},
    {11, "abcRAY", kBlank, kCapitals}, {12, "abcOBL", kBlank, kCapitals}, {13, "abcSTRANA", kBlank, kCapitals},
    {14, "abcSER", kBlank, kCapitals}, {15, "abcNOM", kBlank, kCapitals}, {16, "abcPDV", kBlank, kCapitals},
    {17, "abcPKV", kBlank, kCapitals}, {18, "abcLNOM", kBlank, kCapitals}, {19, "abcIND", kZero, kCapitals},
    {20, "abcADR", kBlank, kCapitals}, {21, "abcTR", kBlank, kCapitals}, {22, "abcTD", kBlank, kCapitals},
    {23, "abcDDOC", kBlank},         {24, "abcSSN", kBlank, kCapitals}, {25, "abcSSF", kBlank, kCapitals},
    {26, "abcSSI", kBlank, kCapitals}, {27, "abcSSO", kBlank, kCapitals}, {28, "abcSSDR", kBlank, kCapitals},
};

// By the fields of the layout with the УНН ("1.1" to "1.3").
constexpr FieldControl kPachFields[] = {
    {2, "EditUNN", kZero}, {3, "RegNom", kZero}, {4, "OrgNaim", kBlank}, {5, "nPach", kZero},
    {6, "NPER", kBlank},   {7, "KPER", kBlank},  {8, "nDoc", kZero},
};

constexpr FieldControl kTypdFields[] = {
    {2, "EditKOD", kBlank}, {3, "EditKOL", kZero}, {4, "EditS1", kZero}, {5, "EditS2", kZero}, {6, "EditS3", kZero},
};

bool hasPackSums(const QString& version) {
    return version == QLatin1String("1.2") || version == QLatin1String("1.3");
}

}  // namespace

FramePU1::FramePU1(QWidget* parent) : RecordFrame(parent), ui_(std::make_unique<Ui::FramePU1>()) {
    ui_->setupUi(this);
    bindFields(kPu1Fields);
}

FramePU1::~FramePU1() = default;

void FramePU1::build(const FormSource& source, int lineIndex) {
    clearMarks();
    markLineErrors(source, lineIndex);
    fillFields(source, lineIndex);
}

FramePach::FramePach(QWidget* parent) : RecordFrame(parent), ui_(std::make_unique<Ui::FramePach>()) {
    ui_->setupUi(this);
    bindFields(kPachFields);
}

FramePach::~FramePach() = default;

void FramePach::build(const FormSource& source, int lineIndex) {
    clearMarks();
    shift_ = source.formatVersion() == QLatin1String("1.0") ? 0 : 1;
    ui_->EditUNN->setVisible(shift_ == 1);
    ui_->LabelUNN->setVisible(shift_ == 1);
    const bool period = !source.field(lineIndex, lineField(6), kBlank).isEmpty() ||
                        !source.field(lineIndex, lineField(7), kBlank).isEmpty();
    ui_->GroupPeriod->setVisible(period);
    markLineErrors(source, lineIndex);
    fillFields(source, lineIndex);
}

FrameTypd::FrameTypd(QWidget* parent) : RecordFrame(parent), ui_(std::make_unique<Ui::FrameTypd>()) {
    ui_->setupUi(this);
    bindFields(kTypdFields);
}

FrameTypd::~FrameTypd() = default;

void FrameTypd::build(const FormSource& source, int lineIndex) {
    clearMarks();
    ui_->GroupSums->setVisible(hasPackSums(source.formatVersion()));
    markLineErrors(source, lineIndex);
    fillFields(source, lineIndex);
}

FrameStr::FrameStr(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::FrameStr>()) {
    ui_->setupUi(this);
}

FrameStr::~FrameStr() = default;

void FrameStr::build(const FormSource& source, int lineIndex) {
    ui_->EditStr->setText(source.lineText(lineIndex));
    ui_->EditStr->setCursorPosition(0);
}

void FrameStr::clear() { ui_->EditStr->clear(); }

}  // namespace veskor::frames
