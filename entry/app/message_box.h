// The program's modal message boxes: the data module's messages shown with
// their caption, icon and Russian button texts.
#pragma once

#include "data_module/frontend.h"

class QWidget;

namespace ambrel::app {

data_module::Answer showMessageBox(QWidget* parent, const data_module::Message& message);

}  // namespace ambrel::app
