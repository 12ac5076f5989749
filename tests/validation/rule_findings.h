// The findings of one internal rule, from a fresh ErrorList.
#pragma once

#include <string>

#include "error_list.h"

template <typename Rule>
std::string findingsOf(Rule&& rule) {
    nortak::resetErrors();
    rule();
    return nortak::errorList();
}
