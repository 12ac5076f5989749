/*
 * Defines state(), which makes the single LibraryState on first call.
 */
#include "library_state.h"

namespace nortak {

LibraryState& state() {
    static LibraryState instance;
    return instance;
}

}  // namespace nortak
