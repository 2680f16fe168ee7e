#pragma once

#include <zorcore/Export.h>
#include <zorcore/UString.h>

namespace zorcore {

class Dir;

// A file by full path. Paths are UTF-16 here and UTF-8 on disk.
class ZORCORE_API File {
public:
    File() = default;
    explicit File(const UString& fullPath);
    File(const Dir& folder, const UString& name);

    // True for an existing entry that is not a folder (a dangling link is false).
    bool Exists() const;
    const UString& FullPath() const noexcept { return path_; }
    UString Name() const;
    // The extension of the name; with includeDot true it keeps its dot (".mcsrf").
    // Empty when the name has none; a leading dot (".bashrc") or a trailing one starts none.
    UString GetExtension(bool includeDot) const;
    Dir Parent() const;
    // Throws zorcore::Error when the file exists and cannot be removed (a folder is never
    // removed). A missing file is no error; a link is removed, not what it names.
    void Delete() const;

    friend bool operator==(const File& a, const File& b) noexcept { return a.path_ == b.path_; }

private:
    UString path_;
};

} // namespace zorcore
