// Topics of the program's help text, by the numbers the windows give them.
#pragma once

namespace veskor {

inline constexpr int kHelpContents = 1000;
inline constexpr int kHelpSettings = 1100;

}  // namespace veskor
