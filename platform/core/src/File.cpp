#include <zorcore/Dir.h>
#include <zorcore/File.h>

#include "FileSystemSupport.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zorcore {

File::File(const UString& fullPath) : path_(fullPath) {}

File::File(const Dir& folder, const UString& name) : path_(folder.FullPath())
{
    if (!path_.empty() && path_.back() != u'/')
        path_ += u'/';
    path_ += name;
}

bool File::Exists() const
{
    if (path_.empty())
        return false;
    struct stat info {};
    // stat follows links, so a dangling link is absent and a link to a folder is a folder.
    return ::stat(detail::NativePath(path_).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

UString File::Name() const
{
    const auto slash = path_.rfind(u'/');
    return slash == UString::npos ? path_ : path_.substr(slash + 1);
}

UString File::GetExtension(bool includeDot) const
{
    const UString name = Name();
    const auto dot = name.rfind(u'.');
    // A leading dot marks a hidden name (".bashrc"), not an extension; a trailing dot
    // ("notes.") names no extension either.
    if (dot == UString::npos || dot == 0 || dot + 1 == name.size())
        return {};
    return name.substr(includeDot ? dot : dot + 1);
}

Dir File::Parent() const
{
    const auto slash = path_.rfind(u'/');
    if (slash == UString::npos)
        return Dir(u".");
    if (slash == 0)
        return Dir(u"/");
    return Dir(path_.substr(0, slash));
}

void File::Delete() const
{
    const std::string native = detail::NativePath(path_);
    struct stat info {};
    if (::lstat(native.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return; // nothing there to remove
        detail::ThrowFileError("$$$/zorcore/files/Error/DeleteFailed=The file \"^1\" could not be deleted.", errno,
                               path_);
    }
    if (S_ISDIR(info.st_mode))
        detail::ThrowFileError("$$$/zorcore/files/Error/DeleteFailed=The file \"^1\" could not be deleted.", EISDIR,
                               path_);
    if (::unlink(native.c_str()) != 0 && errno != ENOENT)
        detail::ThrowFileError("$$$/zorcore/files/Error/DeleteFailed=The file \"^1\" could not be deleted.", errno,
                               path_);
}

} // namespace zorcore
