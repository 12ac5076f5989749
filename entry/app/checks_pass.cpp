/*
 * Posts pending input in the open views of the chosen forms, then freezes them for the pass;
 * passPump processes window events (user input excluded) at most every 50 ms.
 */
#include "checks_pass.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace ambrel::app {

using dataset::State;
using dataset::Table;
using tables::View;

FrozenViews::FrozenViews(data_module::DataModule& data, checks::FormChoice forms) {
    std::vector<View> views;
    if (forms.pu1) views.push_back(View::PU1);
    if (forms.pu2) views.insert(views.end(), {View::PU2, View::Dvig});
    if (forms.pu3) views.insert(views.end(), {View::PU3, View::Staj, View::Vznosy});
    std::vector<Table*> open;
    for (View v : views) {
        Table& t = data.view(v);
        if (!t.isOpen()) continue;
        // Once a post fails, later views are not posted but are still frozen. An unmodified edit
        // is left alone.
        if (posted_.ok() && (t.state() == State::Insert || (t.state() == State::Edit && t.modified())))
            posted_ = t.post();
        open.push_back(&t);
    }
    // Freezing starts only after every post.
    for (Table* t : open) frozen_.freeze(*t);
}

std::function<void()> passPump() {
    return [alive = QElapsedTimer()]() mutable {
        // The timer starts invalid, so the first call always pumps.
        if (alive.isValid() && alive.elapsed() < 50) return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        alive.start();
    };
}

}  // namespace ambrel::app
