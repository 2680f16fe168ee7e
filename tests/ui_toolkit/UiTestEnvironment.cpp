// Fontconfig keeps its cache under XDG_CACHE_HOME, by default in the home folder; tests never
// touch it, so point it at a fresh temporary folder before any text is measured. The folder
// goes when the program ends.
#include "../support/ScratchFolder.h"

#include <cstdlib>

namespace {

const zortest::ScratchFolder kCache("zorui-test");
[[maybe_unused]] const bool kCacheRedirected = kCache.Made() && setenv("XDG_CACHE_HOME", kCache.Path().c_str(), 1) == 0;

} // namespace
