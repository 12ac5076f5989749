#include "item_fields.h"

namespace veskor::report {

ItemFields::ItemFields(const QString& item) : fields_(item.split(QLatin1Char('='))) {
    QString& rest = fields_.last();  // what follows the last "="
    if (fields_.size() > 1 && (rest.isEmpty() || rest == QLatin1String(">")))
        fields_.removeLast();
    else if (rest.endsWith(QLatin1Char('>')))
        rest.chop(1);
    if (fields_.first().startsWith(QLatin1Char('<'))) fields_.first().remove(0, 1);
}

QString ItemFields::operator[](int n) const {
    return n >= 1 && n <= fields_.size() ? fields_[n - 1] : QString();
}

bool startsDocument(const QString& item, const QString& formCode) {
    return item.startsWith(formCode) || item.startsWith(QLatin1Char('<') + formCode);
}

}  // namespace veskor::report
