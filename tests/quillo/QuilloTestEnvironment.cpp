// Fontconfig writes its cache under XDG_CACHE_HOME (by default in the home folder). Tests never
// touch the home folder and must work without a writable one, so give it a fresh temp folder
// before any font is looked up.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool kCacheRedirected = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-test-XXXXXX").string();
    if (const char* folder = mkdtemp(pattern.data())) {
        setenv("XDG_CACHE_HOME", folder, 1);
    }
    return true;
}();

} // namespace
