// Fontconfig writes its cache under XDG_CACHE_HOME (by default in the home folder). Tests never
// touch the home folder and must work without a writable one, so give it a fresh temp folder
// before any font is looked up. The folder goes when the program ends.
#include "../support/ScratchFolder.h"

#include <cstdlib>

namespace {

const zortest::ScratchFolder kCache("quillo-test");
[[maybe_unused]] const bool kCacheRedirected = kCache.Made() && setenv("XDG_CACHE_HOME", kCache.Path().c_str(), 1) == 0;

} // namespace
