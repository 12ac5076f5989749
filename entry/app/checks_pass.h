// The window's side of a pass of the checks through many documents: the
// views the pass moves through are frozen for its length, so that their
// grids and cards follow once at its end rather than at every document and
// row, and the window's events are let through a few times a second.
#pragma once

#include <functional>

#include "checks/document_checks.h"
#include "dataset/table.h"

namespace ambrel::app {

class FrozenViews {
public:
    // What the user typed into the views of the chosen forms is posted
    // first, as the pass itself would post it: frozen, the grids and cards
    // would keep the text to themselves.
    FrozenViews(data_module::DataModule& data, checks::FormChoice forms);

    // The posting failed: the pass is not to run.
    const dataset::Status& posted() const { return posted_; }

private:
    dataset::ControlsFrozen frozen_;
    dataset::Status posted_;
};

// The pass's pump: the window's events, user input aside, every 50 ms at
// most (the progress window steps every 500).
std::function<void()> passPump();

}  // namespace ambrel::app
