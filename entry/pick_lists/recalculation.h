// "Пересчёт": the contributions of the current ПУ-3's month rows computed
// again from their payments at the payer's rate, after the user agreed.
#pragma once

#include "data_module/data_module.h"

namespace ambrel::pick_lists {

// Walks the month rows shown and sets each contribution that differs from
// its payment × rate / 100 (halves to the even neighbour); rows without a
// payment stay as they are. Each changed row is posted, the last one too.
// The question, and what the user is told, go through the data module's
// frontend; operational control is released while the rows are walked, so
// that no row check holds the walk, and given back its state afterwards.
// The user's row is current again at the end. A failure stops the walk:
// rows already posted keep their new values, and the failure comes back.
dataset::Status recalculateContributions(data_module::DataModule& data);

}  // namespace ambrel::pick_lists
