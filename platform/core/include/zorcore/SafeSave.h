#pragma once

#include <zorcore/Export.h>
#include <zorcore/File.h>

#include <functional>
#include <string>

namespace zorcore {

// Atomic replacement of a file: write the new contents to GetTempFile() (a fresh file in the
// target's folder), then Commit() flushes it to disk and renames it over the target. A safe
// save destroyed without Commit removes its temporary file and leaves the target untouched.
// Failures throw zorcore::Error; the target is then as it was. A missing target folder fails
// in the constructor. A replaced file keeps its permissions.
class ZORCORE_API SafeSave {
public:
    explicit SafeSave(const File& target);
    ~SafeSave();
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    const File& GetTempFile() const noexcept { return temp_; }
    const File& GetTarget() const noexcept { return target_; }
    void Commit();

private:
    File target_;
    File temp_;
    bool committed_ = false;
};

namespace FileUtils {

// Writes the UTF-8 text to the file at the full path, replacing its contents (no rename:
// callers that need atomicity write to a SafeSave's temporary file). Throws on failure.
ZORCORE_API void SimpleWriteStringToFile(const UString& fullPath, const std::string& utf8);

// Test seam: when set, called with the path before every write and every commit of the file
// layer (a commit passes its target's path); throwing from it makes that operation fail as a
// disk error would, with a zorcore::Error (an Error thrown by the injector passes unchanged).
ZORCORE_API void SetWriteFaultInjector(std::function<void(const UString& path)> injector);

} // namespace FileUtils

} // namespace zorcore
