// Different insurance numbers of valid form for the benchmarks' documents,
// each with the check digit the library accepts.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "nortak.h"

namespace datafolder {

inline std::vector<std::string> insuranceNumbers(int count) {
    std::vector<std::string> out;
    for (int i = 0; int(out.size()) < count; ++i) {
        char body[24];
        std::snprintf(body, sizeof body, "3%02d%02d%02dA%03dPB", i % 28 + 1, i / 28 % 12 + 1, 50 + i / 336 % 40,
                      i / 13440 + 1);
        for (char check = '0'; check <= '9'; ++check) {
            const std::string number = std::string(body) + check;
            if (*CheckD_04_SN(number.c_str(), 0) == '\0') {
                out.push_back(number);
                break;
            }
        }
    }
    return out;
}

}  // namespace datafolder
