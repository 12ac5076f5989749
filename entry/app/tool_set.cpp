#include "tool_set.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace ambrel::app {
namespace {

using Nav = RecordNavigator;

void enable(QObject* member, bool on) {
    if (auto* action = qobject_cast<QAction*>(member)) action->setEnabled(on);
    else if (auto* widget = qobject_cast<QWidget*>(member)) widget->setEnabled(on);
}

}  // namespace

PageTools pageTools(int page, bool cardMode) {
    switch (page) {
        case kPayerPage:
            return {Nav::Post | Nav::Cancel,
                    {Tool::Query, Tool::RunQuery, Tool::QuickSearch, Tool::CardMode, Tool::OperationalControl,
                     Tool::CheckDocument, Tool::CheckDocuments}};
        case kPacksPage:
            return {Nav::First | Nav::Prior | Nav::Next | Nav::Last | Nav::Delete | Nav::Post | Nav::Cancel,
                    {Tool::Query, Tool::RunQuery, Tool::CardMode, Tool::OperationalControl, Tool::CheckDocuments,
                     Tool::CheckAll}};
        default:
            if (cardMode) return {Nav::kAll, {Tool::Query, Tool::RunQuery, Tool::QuickSearch}};
            return {Nav::kAll, {}};
    }
}

void Tools::enableTools(const ToolSet& set, bool flag) {
    for (int i = 0; i < kToolCount; ++i)
        enable(members_[std::size_t(i)], set.contains(Tool(i)) ? flag : !flag);
}

void Tools::setEnabled(Tool tool, bool on) { enable(members_[std::size_t(tool)], on); }

bool Tools::isEnabled(Tool tool) const {
    QObject* member = members_[std::size_t(tool)];
    if (auto* action = qobject_cast<QAction*>(member)) return action->isEnabled();
    if (auto* widget = qobject_cast<QWidget*>(member)) return widget->isEnabled();
    return false;
}

QIcon fadedWhenDisabled(const QIcon& icon) {
    QIcon out;
    for (const int side : {16, 24, 32, 48}) {
        const QSize size(side, side);
        out.addPixmap(icon.pixmap(size), QIcon::Normal);
        const QPixmap greyed = icon.pixmap(size, QIcon::Disabled);
        QPixmap faded(greyed.size());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.35);
        painter.drawPixmap(0, 0, greyed);
        painter.end();
        out.addPixmap(faded, QIcon::Disabled);
    }
    return out;
}

}  // namespace ambrel::app
