#pragma once

#include <zorcore/Export.h>
#include <zorcore/File.h>
#include <zorcore/UString.h>

#include <functional>
#include <memory>

namespace zorcore {

// A folder by full path.
class ZORCORE_API Dir {
public:
    Dir() = default;
    explicit Dir(const UString& fullPath);

    // The user's preferences folder: the override if one is set, else
    // $XDG_CONFIG_HOME/<application name>, else ~/.config/<application name>.
    static Dir PrefDir();
    // Redirects PrefDir (the application's choice, and every test's). Empty: no override.
    static void SetPrefDirOverride(const UString& fullPath);
    // The <application name> part of the default PrefDir.
    static void SetApplicationName(const UString& name);

    Dir Child(const UString& name) const;
    const UString& FullPath() const noexcept { return path_; }
    bool Exists() const;
    // Creates the folder and any missing parents; throws zorcore::Error on failure.
    void Create() const;

    // Iterates the files of this folder, not descending into subfolders, in name order.
    // Folders are not yielded. Arguments: include hidden files (names starting with '.'),
    // an optional cancel callback polled before each entry (true stops the walk), follow
    // symbolic links to folders when yielding (always false here), and an optional name
    // filter (a suffix such as ".xml", compared case-sensitively; empty: every file).
    // Links count as what they point to, so links to files are yielded and dangling links
    // are not. Entries that vanish during the walk or cannot be inspected, and names that
    // are not UTF-8, are passed over. A missing or unreadable folder yields nothing.
    class ZORCORE_API FileIterator {
    public:
        FileIterator() = default;
        const File& operator*() const { return current_; }
        const File* operator->() const { return &current_; }
        FileIterator& operator++();
        friend bool operator==(const FileIterator& a, const FileIterator& b) noexcept
        {
            return a.state_ == b.state_;
        }

    private:
        friend class Dir;
        struct State;
        std::shared_ptr<State> state_;
        File current_;
    };

    FileIterator BeginFiles(bool includeHidden, const std::function<bool()>& cancel, bool followLinks,
                            const UString& filter) const;
    FileIterator EndFiles() const { return FileIterator(); }

    friend bool operator==(const Dir& a, const Dir& b) noexcept { return a.path_ == b.path_; }

private:
    UString path_;
};

} // namespace zorcore
