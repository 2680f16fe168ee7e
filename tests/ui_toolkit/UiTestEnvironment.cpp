// Fontconfig keeps its cache under XDG_CACHE_HOME, by default in the home folder; tests never
// touch it, so point it at a fresh temporary folder before any text is measured.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool kCacheRedirected = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorui-test-XXXXXX").string();
    if (const char* folder = mkdtemp(pattern.data()))
        setenv("XDG_CACHE_HOME", folder, 1);
    return true;
}();

} // namespace
