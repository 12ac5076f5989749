// The library's numbered messages. The texts are fixed: report files and the
// programs compare them, so every letter stays as it is.
#pragma once

#include <array>
#include <string_view>

namespace nortak {

inline constexpr int kMessageCount = 139;

// Windows-1251 text of message n, 0 <= n < kMessageCount.
std::string_view messageText(int number);

}  // namespace nortak
