/*
 * Paints the printed report's bands and page headers. All coordinates are in paper units, and each
 * band starts at its own top-left corner. paintBand picks one drawing function per band kind. Each
 * function reads its values from the Band by key through label(), and uses has() where a key may
 * be absent. It draws them through a Sheet, which wraps the painter with ruled cells, captions
 * with rules, marks and signature lines. Every text is set through fittedFont, which shrinks the
 * type until the text fits its box. The painter's state is saved before and restored after each
 * call, so the pen and fonts set here do not remain on the caller's painter.
 */
#include "band_painter.h"

#include "report_layout.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <initializer_list>

namespace veskor::report {

namespace {

// Type sizes in paper units: the report's 13-pixel type and the rows'
// 12-pixel type of a 96-dpi screen, the 9-pixel legend type, the titles.
constexpr int kBaseType = 34;
constexpr int kRowType = 32;
constexpr int kSmallType = 24;
constexpr int kTitleType = 45;
// The smallest type a value is set in to fit its box.
constexpr int kMinType = 16;

// Every width that runs to the right margin is derived from W, so those cells and rules end
// exactly at the printable edge.
constexpr double W = kPrintableWidth;
constexpr double kLineHeight = 60;  // one line of a form
// Left column of the one-line fields and blocks: the caption takes 0..660, and the value and its
// rule take 660..W.
constexpr double kCaptionWidth = 660;
constexpr double kPad = 8;          // text inside a ruled cell

enum Weight { Regular, Bold };

// Size is a pixel size in paper units. With no hinting, glyphs are not snapped to a device's pixel
// grid, so measured widths scale evenly from one device to another.
QFont reportFont(int size, Weight weight) {
    QFont font(QString::fromLatin1(kReportFontFamily));
    font.setPixelSize(size);
    font.setBold(weight == Bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The font a text is set in within its box: the given size when the text
// fits, otherwise the largest smaller size at which it fits, wrapped over
// as many lines as the box holds. So no value is cut, however long.
QFont fittedFont(const QString& s, const QRectF& box, int flags, Weight weight, int size) {
    // Steps down one unit at a time from the requested size. For example, a value that is too wide
    // at 34..29 but fits at 28 is set at 28. At or below kMinType the font is returned without
    // measuring, which also ends the loop when size already starts below kMinType.
    for (int type = size;; --type) {
        QFont font = reportFont(type, weight);
        if (type <= kMinType) return font;
        // Measured with the same wrap and alignment flags as the later drawText, so the height
        // counts every wrapped line the box will really show.
        const QRectF needed = QFontMetricsF(font).boundingRect(box, flags, s);
        if (needed.width() <= box.width() && needed.height() <= box.height()) return font;
    }
}

// Drawing helpers over one painter, all lengths in paper units.
class Sheet {
public:
    // A black pen 3 units wide for every box and rule; it stays until paintBand or paintPageHeader
    // restores the painter.
    explicit Sheet(QPainter& p) : p_(p) { p_.setPen(QPen(Qt::black, 3)); }

    // A text in its box, wrapped at word boundaries, set smaller when it
    // would not fit at its size; centred vertically unless aligned otherwise.
    void text(double x, double y, double w, double h, const QString& s, int flags = Qt::AlignLeft,
              Weight weight = Regular, int size = kBaseType) {
        // A vertical alignment given by the caller is kept; only when none is given is
        // AlignVCenter added. AlignCenter already includes AlignVCenter, so it adds nothing.
        const int vertical = (flags & Qt::AlignVertical_Mask) ? 0 : Qt::AlignVCenter;
        const QRectF box(x, y, w, h);
        // Word wrap is always on, so a long value first wraps onto further lines and only then
        // shrinks.
        const int layout = flags | vertical | Qt::TextWordWrap;
        p_.setFont(fittedFont(s, box, layout, weight, size));
        p_.drawText(box, layout, s);
    }

    // A wrapped text in a cell, centred both ways.
    void head(double x, double y, double w, double h, const QString& s, int size = kSmallType) {
        // The frame takes the full width while the text is inset kPad on each side; a 120-wide
        // cell leaves 104 for its text.
        box(x, y, w, h);
        text(x + kPad, y, w - 2 * kPad, h, s, Qt::AlignCenter, Regular, size);
    }

    // Same as head, but the caller chooses alignment, weight and size, as the table rows need.
    void cell(double x, double y, double w, double h, const QString& s, int align, Weight weight, int size) {
        box(x, y, w, h);
        text(x + kPad, y, w - 2 * kPad, h, s, align, weight, size);
    }

    void box(double x, double y, double w, double h) { p_.drawRect(QRectF(x, y, w, h)); }
    void rule(double x1, double x2, double y) { p_.drawLine(QPointF(x1, y), QPointF(x2, y)); }

    // Full-width, 70 high, bold and centred; the two titles of the description are placed 70
    // apart, so they stack without a gap.
    void title(double y, const QString& s) { text(0, y, W, 70, s, Qt::AlignHCenter, Bold, kTitleType); }

    // A caption and its value printed in bold on a rule, on one line.
    void field(double x, double y, double captionWidth, double valueWidth, const QString& caption,
               const QString& value) {
        // Caption in regular base type, value in bold. The rule runs under the value only, 6 units
        // above the line's bottom.
        text(x, y, captionWidth, kLineHeight, caption);
        text(x + captionWidth, y, valueWidth, kLineHeight, value, Qt::AlignLeft, Bold);
        rule(x + captionWidth, x + captionWidth + valueWidth, y + kLineHeight - 6);
    }
    void field(double y, const QString& caption, const QString& value) {
        field(0, y, kCaptionWidth, W - kCaptionWidth, caption, value);
    }

    // A caption and, beside it, a value of several lines printed in bold.
    void block(double y, double height, const QString& caption, const QString& value) {
        // The caption is one line high, but the value gets the given height and is top-aligned, so
        // its first line sits level with the caption.
        text(0, y, kCaptionWidth, kLineHeight, caption);
        text(kCaptionWidth, y, W - kCaptionWidth, height, value, Qt::AlignLeft | Qt::AlignTop, Bold);
    }

    // A box that holds " X " when the mark applies, with its caption beside it.
    void mark(double x, double y, double width, const QString& caption, const QString& markText,
              int size = kBaseType) {
        // An 80×50 box with the mark text centred in it; the caption begins 100 from x, leaving a
        // 20-unit gap after the box.
        box(x, y, 80, 50);
        text(x, y, 80, 50, markText, Qt::AlignHCenter, Bold);
        text(x + 100, y, width - 100, 50, caption, Qt::AlignLeft, Regular, size);
    }

    // A signature line: who signs, a rule to sign on with the name at its
    // right end, and "( Подпись, Ф.И.О. )" under the rule.
    void signature(double y, const QString& who, const QString& name) {
        // Who signs takes 0..700. The rule and the right-aligned name take 720..W, and the 40-high
        // legend lies just under the line.
        text(0, y, 700, kLineHeight, who);
        rule(720, W, y + kLineHeight - 6);
        text(720, y, W - 720, kLineHeight, name, Qt::AlignRight);
        text(720, y + kLineHeight, W - 720, 40, QStringLiteral("( Подпись, Ф.И.О. )"), Qt::AlignHCenter, Regular,
             kSmallType);
    }

private:
    QPainter& p_;
};

// Captions of the four quarter columns, indexed 0..3 by the loop in period.
const QString kRoman[] = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"), QStringLiteral("IV")};

// The reporting period: the dates of the versions before "1.3", or the
// quarters I to IV with their marks and the year.
void period(Sheet& s, const Band& b, double y, const QString& caption, int start, int end, int year) {
    // Builds field keys such as "f4" from a field number.
    const auto key = [](int n) { return QLatin1Char('f') + QString::number(n); };
    // The branch follows only the presence of the start key. With start 4, "f4" present prints f4
    // to f5. Otherwise four quarter cells labelled by "q1".."q4" are printed, with the year from
    // "f<year>".
    if (b.has(key(start))) {
        s.text(0, y, 420, kLineHeight, caption);
        s.field(420, y, 60, 400, QStringLiteral("c"), b.label(key(start)));
        s.field(900, y, 90, 400, QStringLiteral("по"), b.label(key(end)));
        return;
    }
    s.text(0, y, 250, 90, QStringLiteral("Кварталы"));
    for (int q = 0; q < 4; ++q) {
        // Quarter columns 120 wide from 260: 260, 380, 500, 620, ending at 740. Each has a 40-high
        // numeral over a 50-high mark, matching the 90-high "Кварталы" caption.
        const double x = 260 + q * 120;
        s.cell(x, y, 120, 40, kRoman[q], Qt::AlignHCenter, Regular, kSmallType);
        s.cell(x, y + 40, 120, 50, b.label(QStringLiteral("q") + QString::number(q + 1)), Qt::AlignHCenter, Bold,
               kBaseType);
    }
    // Set 30 lower, so the year's line ends at y+90, level with the bottom of the quarter cells.
    s.field(860, y + 30, 120, 300, QStringLiteral("Год"), b.label(key(year)));
}

// Positions here are fixed offsets within one band, from the titles at 0 down to the date line at
// 2190..2250.
void description(Sheet& s, const Band& b) {
    s.title(0, QStringLiteral("ОПИСАНИЕ"));
    s.title(70, QStringLiteral("ПАЧКИ ДОКУМЕНТОВ ПЕРСОНИФИЦИРОВАННОГО УЧЁТА"));
    s.text(0, 190, W, 50, QStringLiteral("Сведения о плательщике страховых взносов:"));
    s.field(250, QStringLiteral("Идентификационный код"), b.label(QStringLiteral("payerCode")));
    s.field(310, QStringLiteral("Регистрационный номер"), b.label(QStringLiteral("registrationNumber")));
    // Four lines hold the longest name the check lets through at almost
    // the full type size.
    s.block(370, 170, QStringLiteral("Наименование"), b.label(QStringLiteral("payerName")));
    s.field(550, QStringLiteral("Номер пачки"), b.label(QStringLiteral("packNumber")));
    // The period line appears only when the band carries "periodStart".
    if (b.has(QStringLiteral("periodStart"))) {
        s.field(0, 610, kCaptionWidth, 400, QStringLiteral("Отчетный период с"), b.label(QStringLiteral("periodStart")));
        s.field(1080, 610, 90, 400, QStringLiteral("по"), b.label(QStringLiteral("periodEnd")));
    }

    // Sheets handed over per form.
    double y = 710;
    s.head(0, y, 120, 110, QStringLiteral("№ п/п"));
    s.head(120, y, 720, 110, QStringLiteral("Наименование форм"));
    s.head(840, y, 220, 110, QStringLiteral(" № формы"));
    s.head(1060, y, 500, 50, QStringLiteral(" Количество листов"));
    s.head(1060, y + 50, 250, 60, QStringLiteral(" передано"));
    s.head(1310, y + 50, 250, 60, QStringLiteral(" принято"));
    s.head(1560, y, W - 1560, 110, QStringLiteral(" Примечание"));
    y += 110;
    // count names the band key whose label gives that form's number of sheets.
    const struct {
        const char16_t* number;
        const char16_t* name;
        const char16_t* form;
        const char* count;
    } rows[] = {
        {u" 1", u" Анкета застрахованного лица", u" ПУ-1", "sheetsPu1"},
        {u" 2", u" Сведения о приёме/увольнении", u" ПУ-2", "sheetsPu2"},
        {u" 3", u" Индивидуальные сведения", u" ПУ-3", "sheetsPu3"},
    };
    // Text cells plus the count, right-aligned under "передано". The "принято" and note columns
    // are empty boxes to fill in by hand. Three rows take y from 820 to 1000.
    for (const auto& r : rows) {
        s.cell(0, y, 120, kLineHeight, QString::fromUtf16(r.number), Qt::AlignLeft, Regular, kBaseType);
        s.cell(120, y, 720, kLineHeight, QString::fromUtf16(r.name), Qt::AlignLeft, Regular, kBaseType);
        s.cell(840, y, 220, kLineHeight, QString::fromUtf16(r.form), Qt::AlignLeft, Regular, kBaseType);
        s.cell(1060, y, 250, kLineHeight, b.label(QString::fromLatin1(r.count)), Qt::AlignRight, Regular, kBaseType);
        s.box(1310, y, 250, kLineHeight);
        s.box(1560, y, W - 1560, kLineHeight);
        y += kLineHeight;
    }
    // The total row spans the first three columns, 0..1060, and ends at 1060. The next section
    // starts at a fixed 1160.
    s.cell(0, y, 1060, kLineHeight, QStringLiteral(" Итого ЗУЛ"), Qt::AlignLeft, Bold, kBaseType);
    s.cell(1060, y, 250, kLineHeight, b.label(QStringLiteral("sheetsTotal")), Qt::AlignRight, Regular, kBaseType);
    s.box(1310, y, 250, kLineHeight);
    s.box(1560, y, W - 1560, kLineHeight);

    // The ПУ-3 pack sums.
    y = 1160;
    s.text(0, y, W, 50, QStringLiteral("Заполняется по пачкам  ЗУЛ, содержащим форму ПУ-3 \"Индивидуальные сведения\":"));
    y += 60;
    s.head(0, y, 400, 200, QStringLiteral("       ИТОГО        по типам форм"), kBaseType);
    s.head(400, y, 1200, 50, QStringLiteral("НАЧИСЛЕНО (рублей)"), kBaseType);
    s.head(400, y + 50, 400, 150, QStringLiteral("выплат, на которые начисляются стра-ховые взносы"));
    s.head(800, y + 50, 400, 150, QStringLiteral("пособий по вре-менной нетрудо-способности"));
    s.head(1200, y + 50, 400, 150, QStringLiteral("страховых взносов"));
    s.head(1600, y, W - 1600, 200, QStringLiteral("Примечание"), kBaseType);
    y += 200;
    // Value keys are "original1".."original3" and "correcting1".."correcting3", one per sum
    // column, 400 wide from 400.
    for (const auto& [caption, key] : {std::pair{u"\"исходная\"", "original"}, {u"\"корректирующая\"", "correcting"}}) {
        s.cell(0, y, 400, kLineHeight, QString::fromUtf16(caption), Qt::AlignLeft, Regular, kBaseType);
        for (int i = 0; i < 3; ++i)
            s.cell(400 + i * 400, y, 400, kLineHeight, b.label(QString::fromLatin1(key) + QString::number(i + 1)),
                   Qt::AlignRight, Bold, kBaseType);
        s.box(1600, y, W - 1600, kLineHeight);
        y += kLineHeight;
    }

    // Signatures 160 apart. The receiver's signature and the date of receipt are left blank, so
    // only their rules are printed.
    y = 1710;
    s.signature(y, b.label(QStringLiteral("bossStatus")), b.label(QStringLiteral("bossName")));
    s.signature(y + 160, QStringLiteral("Сдал"), b.label(QStringLiteral("sdalName")));
    s.signature(y + 320, QStringLiteral("Принял"), QString());
    s.field(0, y + 480, 700, 500, QStringLiteral("Дата приема ЗУЛ"), QString());
}

void pu1(Sheet& s, const Band& b) {
    // f reads field "f<n>", and type reads the mark text of key "type:" plus a form-type letter.
    const auto f = [&](int n) { return b.label(QLatin1Char('f') + QString::number(n)); };
    const auto type = [&](const char16_t* letter) { return b.label(QStringLiteral("type:") + QString::fromUtf16(letter)); };
    s.title(0, QStringLiteral("АНКЕТА ЗАСТРАХОВАННОГО ЛИЦА"));
    s.mark(0, 100, 560, QStringLiteral("Регистрация"), type(u"Р"));
    s.mark(560, 100, 660, QStringLiteral("Изменение анкетных данных"), type(u"И"));
    s.mark(1220, 100, W - 1220, QStringLiteral("Восстановление свидетельства"), type(u"В"));

    s.field(200, QStringLiteral("Фамилия"), f(4));
    s.field(260, QStringLiteral("Имя"), f(5));
    s.field(320, QStringLiteral("Отчество"), f(6));
    // Sex and citizenship share one line: sex within 660..960, citizenship's caption from 1000.
    s.field(0, 380, kCaptionWidth, 300, QStringLiteral("Пол"), f(7));
    s.field(1000, 380, 650, 299, QStringLiteral("Гражданин Республики Беларусь"), f(8));
    s.field(440, QStringLiteral("Дата рождения"), f(9));

    s.text(0, 530, W, kLineHeight, QStringLiteral("Место рождения:"));
    s.field(590, QStringLiteral("   город (село, дер.)"), f(10));
    s.field(650, QStringLiteral("   район"), f(11));
    s.field(710, QStringLiteral("   область (край, республика)"), f(12));
    s.field(770, QStringLiteral("   страна"), f(13));

    s.text(0, 860, W, kLineHeight, QStringLiteral("Паспорт:"));
    // Series and number share the line at 920.
    s.field(0, 920, kCaptionWidth, 300, QStringLiteral("   серия"), f(14));
    s.field(1000, 920, 200, 300, QStringLiteral("номер"), f(15));
    s.field(980, QStringLiteral("   дата выдачи"), f(16));
    s.field(1040, QStringLiteral("   личный номер"), f(18));
    // A 110-high block, so a long issuing authority can wrap to two lines.
    s.block(1100, 110, QStringLiteral("   кем выдан"), f(17));

    s.text(0, 1230, W, kLineHeight, QStringLiteral("Место постоянного жительства:"));
    s.field(1290, QStringLiteral("   индекс"), f(19));
    s.block(1350, 110, QStringLiteral("   адрес"), f(20));

    s.text(0, 1480, W, kLineHeight,
           QStringLiteral("Сведения, указанные в ранее выданном свидетельстве социального страхования "));
    s.field(1540, QStringLiteral("   Страховой номер"), f(24));
    s.field(1600, QStringLiteral("   Фамилия"), f(25));
    s.field(1660, QStringLiteral("   Имя"), f(26));
    s.field(1720, QStringLiteral("   Отчество"), f(27));
    s.field(1780, QStringLiteral("   Дата рождения"), f(28));

    s.text(0, 1880, 300, kLineHeight, QStringLiteral("Телефоны:"));
    s.field(300, 1880, 250, 500, QStringLiteral("служебный"), f(21));
    s.field(1100, 1880, 250, 599, QStringLiteral("домашний"), f(22));
    s.field(1960, QStringLiteral("Дата заполнения"), f(23));

    // An empty value leaves just the rule for the insured person to sign on.
    s.field(0, 2080, 1000, 949, QStringLiteral("Личная подпись застрахованного лица"), QString());
    s.signature(2200, b.label(QStringLiteral("bossStatus")), b.label(QStringLiteral("bossName")));
    s.text(0, 2340, 300, kLineHeight, QStringLiteral("М.П."));
}

// Band layout from the top: marks at 80, heading and registration number at 150, name 215..335,
// period from 340.
void pu2Header(Sheet& s, const Band& b) {
    const auto type = [&](const char16_t* letter) { return b.label(QStringLiteral("type:") + QString::fromUtf16(letter)); };
    s.title(0, QStringLiteral("СВЕДЕНИЯ О ПРИЁМЕ И УВОЛЬНЕНИИ"));
    s.mark(0, 80, 480, QStringLiteral("Первоначальная регистрация"), type(u"Р"), kSmallType);
    s.mark(490, 80, 480, QStringLiteral("Исходная"), type(u"И"), kSmallType);
    s.mark(980, 80, 480, QStringLiteral("Корректирующая"), type(u"К"), kSmallType);
    s.mark(1470, 80, 480, QStringLiteral("Отменяющая"), type(u"О"), kSmallType);
    // The registration number shares its line with the heading, so that the
    // payer's name has the lines it needs above the period: the sheet has
    // no height to spare.
    s.text(0, 150, 820, kLineHeight, QStringLiteral("Сведения о плательщике страховых взносов:"));
    s.field(830, 150, 430, W - 1260, QStringLiteral("Регистрационный номер"), b.label(QStringLiteral("f3")));
    s.block(215, 120, QStringLiteral("Наименование"), b.label(QStringLiteral("payerName")));
    // Period keys: start "f4", end "f5", year "f10".
    period(s, b, 340, QStringLiteral("Отчётный период:"), 4, 5, 10);
}

// The columns of a ПУ-2 sheet: left edges and widths.
constexpr double kPu2X[] = {0, 100, 660, 1080, 1210, 1470, 1730};
// Each left edge is the previous edge plus the previous width, for example 1470+260=1730. The last
// width fills to W.
constexpr double kPu2W[] = {100, 560, 420, 130, 260, 260, W - 1730};

// One 200-high row of column headings at the band's top, drawn with the same column geometry as
// pu2Row so heads and rows line up.
void pu2Heading(Sheet& s) {
    const QString heads[] = {
        QStringLiteral("№ п/п"),
        QStringLiteral("Фамилия, Имя, Отчество"),
        QStringLiteral("Страховой  номер (при первоначальной регистрации - личный номер по паспорту)"),
        QStringLiteral("Код ви- да дог."),
        QStringLiteral("Дата  приема на работу"),
        QStringLiteral("Дата увольнения с работы"),
        QStringLiteral("Причи- на уволь- нения"),
    };
    // Seven columns, matching the seven entries of kPu2X, kPu2W and heads.
    for (int i = 0; i < 7; ++i) s.head(kPu2X[i], 0, kPu2W[i], 200, heads[i]);
}

// Row values by key: "number" and "name", then "f5", "contract", "f6", "f8" and "f10", in column
// order.
void pu2Row(Sheet& s, const Band& b) {
    const QString values[] = {b.label(QStringLiteral("number")), b.label(QStringLiteral("name")),
                              b.label(QStringLiteral("f5")),     b.label(QStringLiteral("contract")),
                              b.label(QStringLiteral("f6")),     b.label(QStringLiteral("f8")),
                              b.label(QStringLiteral("f10"))};
    // Only the row number is right-aligned. Rows use the smaller kRowType within a 60-high cell.
    for (int i = 0; i < 7; ++i)
        s.cell(kPu2X[i], 0, kPu2W[i], 60, values[i], i == 0 ? Qt::AlignRight : Qt::AlignLeft, Regular, kRowType);
}

void pu2End(Sheet& s, const Band& b) {
    // The ПУ-2 closing band reads its fill date from "f8" and its telephone from "f7" of this
    // band, not of a row.
    s.field(0, 20, 400, 400, QStringLiteral("Дата заполнения"), b.label(QStringLiteral("f8")));
    s.field(1000, 20, 120, 500, QStringLiteral("Тел."), b.label(QStringLiteral("f7")));
    s.signature(90, b.label(QStringLiteral("bossStatus")), b.label(QStringLiteral("bossName")));
    s.signature(190, QStringLiteral("Заполнил"), b.label(QStringLiteral("zaplName")));
    s.text(0, 270, 300, kLineHeight, QStringLiteral("М.П."));
}

// Fields f4..f10 fill the person's lines. The period uses "f11" and "f12", or quarters with the
// year in "f20". The payer section follows from 650.
void pu3Header(Sheet& s, const Band& b) {
    const auto f = [&](int n) { return b.label(QLatin1Char('f') + QString::number(n)); };
    const auto type = [&](const char16_t* letter) { return b.label(QStringLiteral("type:") + QString::fromUtf16(letter)); };
    s.title(0, QStringLiteral("ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ"));
    s.mark(0, 80, 480, QStringLiteral("Исходная"), type(u"И"));
    s.mark(490, 80, 480, QStringLiteral("Корректирующая"), type(u"К"));
    s.mark(980, 80, 480, QStringLiteral("Отменяющая"), type(u"О"));
    s.mark(1470, 80, 480, QStringLiteral("Назначение пенсии"), type(u"П"));
    s.field(170, QStringLiteral("Страховой номер"), f(4));
    s.field(230, QStringLiteral("Фамилия"), f(5));
    s.field(290, QStringLiteral("Имя"), f(6));
    s.field(350, QStringLiteral("Отчество"), f(7));
    s.field(0, 410, 800, 400, QStringLiteral("Код категории застрахованного лица"), f(8));
    s.field(0, 470, kCaptionWidth, 500, QStringLiteral("Договор: номер"), f(9));
    s.field(1200, 470, 150, 599, QStringLiteral("дата"), f(10));
    period(s, b, 540, QStringLiteral("Отчетный период:"), 11, 12, 20);
    s.text(0, 650, W, 50, QStringLiteral("Сведения о плательщике страховых взносов:"));
    s.field(700, QStringLiteral("Регистрационный номер"), f(3));
    s.block(760, 130, QStringLiteral("Наименование работодателя"), b.label(QStringLiteral("payerName")));
}

constexpr double kMonthWidth = 350;
// The three sum columns share what the month column leaves: (W−350)/3 each.
constexpr double kSumWidth = (W - kMonthWidth) / 3;

// The month head is 170 high, spanning the 50-high "Начислено" heading plus the 120-high
// subheadings, all starting at 60.
void pu3AccrualHeading(Sheet& s) {
    s.text(0, 0, W, 60, QStringLiteral("1. Сведения о начислениях за отчетный период"), Qt::AlignLeft, Bold);
    s.head(0, 60, kMonthWidth, 170, QStringLiteral("Месяц"), kBaseType);
    s.head(kMonthWidth, 60, 3 * kSumWidth, 50, QStringLiteral("Начислено ( рублей )"), kBaseType);
    const QString heads[] = {QStringLiteral("выплат, на которые начисляются страховые взносы"),
                             QStringLiteral("пособий по временной нетрудоспособности"),
                             QStringLiteral("страховых взносов")};
    for (int i = 0; i < 3; ++i) s.head(kMonthWidth + i * kSumWidth, 110, kSumWidth, 120, heads[i]);
}

void pu3AccrualRow(Sheet& s, const Band& b) {
    // The band's bold flag sets the weight of the whole row, month and sums alike.
    const Weight weight = b.bold ? Bold : Regular;
    s.cell(0, 0, kMonthWidth, 60, b.label(QStringLiteral("month")), Qt::AlignLeft, weight, kBaseType);
    for (int i = 0; i < 3; ++i)
        s.cell(kMonthWidth + i * kSumWidth, 0, kSumWidth, 60, b.label(QLatin1Char('f') + QString::number(i + 3)),
               Qt::AlignRight, weight, kBaseType);
}

// The columns of the service rows: left edges and widths.
constexpr double kServiceX[] = {0, 250, 500, 900, 1200, 1550};
// Edges check as running sums: 250, 500, 900, 1200, 1550. The last width fills to W.
constexpr double kServiceW[] = {250, 250, 400, 300, 350, W - 1550};

// The period head is 60 over two 130-high subheads, and the other heads are 190 high, so every
// column ends at 250.
void pu3ServiceHeading(Sheet& s) {
    s.text(0, 0, W, 60, QStringLiteral("2. Дополнительные сведения о стаже"), Qt::AlignLeft, Bold);
    s.head(0, 60, 500, 60, QStringLiteral("Период работы"));
    s.head(0, 120, 250, 130, QStringLiteral("начало"));
    s.head(250, 120, 250, 130, QStringLiteral("окончание"));
    s.head(500, 60, 400, 190, QStringLiteral("Код профессии (должности) по ОКПД"));
    s.head(900, 60, 300, 190, QStringLiteral("Вид деятельности (код)"));
    s.head(1200, 60, W - 1200, 60, QStringLiteral("Дополнительные сведения"));
    s.head(1200, 120, 350, 130, QStringLiteral("показатель"));
    s.head(1550, 120, W - 1550, 130, QStringLiteral("продолжительность рабочей недели"));
}

// Reads "f2".."f7" in column order. The first four columns are left-aligned and the last two,
// index 4 and 5, are right-aligned.
void pu3ServiceRow(Sheet& s, const Band& b) {
    for (int i = 0; i < 6; ++i)
        s.cell(kServiceX[i], 0, kServiceW[i], 60, b.label(QLatin1Char('f') + QString::number(i + 2)),
               i < 4 ? Qt::AlignLeft : Qt::AlignRight, Regular, kBaseType);
}

void pu3End(Sheet& s, const Band& b) {
    // The ПУ-3 closing band's fill date comes from "f18", followed by the head's and the chief
    // accountant's signatures.
    s.field(0, 30, 400, 400, QStringLiteral("Дата заполнения"), b.label(QStringLiteral("f18")));
    s.signature(110, b.label(QStringLiteral("bossStatus")), b.label(QStringLiteral("bossName")));
    s.signature(220, QStringLiteral("Главный бухгалтер"), b.label(QStringLiteral("buxName")));
    s.text(0, 320, 300, kLineHeight, QStringLiteral("М.П."));
}

}  // namespace

// Each band function draws from y 0, so where a band lands on the page depends on the transform
// the painter carries when called. A kind missing from the switch draws nothing.
void paintBand(QPainter& painter, const Band& band) {
    // save() here and restore() below keep the Sheet's pen and the last fitted font off the
    // caller's painter.
    painter.save();
    Sheet s(painter);
    switch (band.kind) {
        case BandKind::Description: description(s, band); break;
        case BandKind::Pu1: pu1(s, band); break;
        case BandKind::Pu2Header: pu2Header(s, band); break;
        case BandKind::Pu2SheetHeading: pu2Heading(s); break;
        case BandKind::Pu2Row: pu2Row(s, band); break;
        case BandKind::Pu2End: pu2End(s, band); break;
        case BandKind::Pu3Header: pu3Header(s, band); break;
        case BandKind::Pu3AccrualHeading: pu3AccrualHeading(s); break;
        case BandKind::Pu3AccrualRow: pu3AccrualRow(s, band); break;
        case BandKind::Pu3ServiceHeading: pu3ServiceHeading(s); break;
        case BandKind::Pu3ServiceRow: pu3ServiceRow(s, band); break;
        case BandKind::Pu3End: pu3End(s, band); break;
    }
    painter.restore();
}

void paintPageHeader(QPainter& painter, int pageNumber, const QString& controlNumber) {
    painter.save();
    Sheet s(painter);
    // Page numbers are shifted by one and start on the second page. Page 2 prints "Стр. 1", and
    // page 1 prints none.
    if (pageNumber > 1) s.text(0, 0, W / 2, 50, QStringLiteral("Стр. ") + QString::number(pageNumber - 1));
    // The control number is bold, right-aligned in the right half of the 50-high header line, and
    // appears on every page.
    s.text(W / 2, 0, W / 2, 50, controlNumber, Qt::AlignRight, Bold);
    painter.restore();
}

}  // namespace veskor::report
