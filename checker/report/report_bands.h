// The printout as a sequence of bands: which bands print, item by item, with
// the texts each shows and where pages must end. Decided once from the
// report's content, so every rendering (preview, printer, PDF) prints the
// same bands with the same texts.
#pragma once

#include "report_content.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace veskor::report {

enum class BandKind {
    Description,        // the pack's description page
    Pu1,                // one questionnaire, a page of its own
    Pu2Header,          // ПУ-2 document header
    Pu2SheetHeading,    // column heads of a sheet of rows
    Pu2Row,             // one ДВИЖ row
    Pu2End,             // closing band: date, phone, signatures
    Pu3Header,          // ПУ-3 document header
    Pu3AccrualHeading,  // "1. Сведения о начислениях ..." with its heads
    Pu3AccrualRow,      // one НЧСЛ month, or the document's totals in bold
    Pu3ServiceHeading,  // "2. Дополнительные сведения о стаже" with its heads
    Pu3ServiceRow,      // one СТАЖ period
    Pu3End,             // closing band: date, signatures
};

// The texts of a band's labels by name. A band has a few dozen at most and a
// large report hundreds of thousands of bands, so they are kept side by side
// in one block rather than each in a node of a tree.
class BandLabels {
public:
    // Sets a label's text, replacing the one it had.
    void insert(const QString& name, const QString& text) { (*this)[name] = text; }
    QString& operator[](const QString& name);
    QString value(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }
    // Gives back the room kept for more labels.
    void squeeze() { entries_.squeeze(); }

private:
    const QString* find(const QString& name) const;

    QList<std::pair<QString, QString>> entries_;
};

// One printed band: its kind and the texts of its labels by name. A label
// that is absent (a type mark that does not apply, a period the version
// does not have) is not printed.
struct Band {
    BandKind kind;
    BandLabels labels;
    bool newPageBefore = false;  // the band starts a page
    bool newPageAfter = false;   // nothing else follows on its page
    bool bold = false;           // the totals row of the accruals

    QString label(const QString& name) const { return labels.value(name); }
    bool has(const QString& name) const { return labels.contains(name); }
};

// The names printed under the signatures, from the settings.
struct Signatures {
    QString bossStatus;  // printed instead of "Руководитель" when not empty
    QString bossName;
    QString buxName;
    QString sdalName;
    QString zaplName;
};

// Asked between items whether the bands are still wanted: a report built
// beside the window is given up when the window closes. Bands given up are
// incomplete and only fit to be thrown away.
using BuildCancelled = std::function<bool()>;

std::vector<Band> reportBands(const ReportContent& content, const Signatures& signatures,
                              const BuildCancelled& cancelled = {});

// Digits in groups of three from the right, a blank between groups: the text
// is cut from its end every four characters; the empty text becomes "0".
QString groupThousands(const QString& text);

// The month of a number 1..12 ("Январь" ...); the empty text for any other
// whole number; a text that is no whole number as it is.
QString monthName(const QString& text);

}  // namespace veskor::report
