/*
 * Checks where Dir::PrefDir looks for the preferences folder: an override wins, then
 * XDG_CONFIG_HOME, then .config under HOME. The application name is added to the last two but not
 * to an override. The environment, the override and the name all belong to the process, so
 * ScopedEnv and the fixture's TearDown put them back after each test.
 */
#include <zorcore/Dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace zorcore;

namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied because a later setenv or unsetenv may invalidate the pointer from
    // getenv. The name is kept as a bare pointer and has to outlive the object, as string literals
    // do.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        // The optional tells a variable that was unset from one that was set to an empty text.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class PrefDir : public ::testing::Test {
protected:
    void TearDown() override
    {
        Dir::SetPrefDirOverride({});
        Dir::SetApplicationName(u"zorcontrolsurfacehost");
    }
    // Nothing here creates a folder, so the made-up homes are never touched.
    ScopedEnv home{"HOME", "/nonexistent/home/user"};
    // Cleared so that a value in the environment of whoever runs the tests cannot decide the
    // result.
    ScopedEnv xdg{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(PrefDir, OverrideWinsOverTheEnvironment)
{
    ScopedEnv config("XDG_CONFIG_HOME", "/nonexistent/config");
    Dir::SetPrefDirOverride(u"/tmp/override");
    EXPECT_EQ(Dir::PrefDir().FullPath(), u"/tmp/override");
    // An empty override means none, and the environment counts again.
    Dir::SetPrefDirOverride({});
    EXPECT_EQ(Dir::PrefDir().FullPath(), u"/nonexistent/config/zorcontrolsurfacehost");
}

TEST_F(PrefDir, FallsBackFromXdgConfigHomeToHome)
{
    EXPECT_EQ(Dir::PrefDir().FullPath(), u"/nonexistent/home/user/.config/zorcontrolsurfacehost");
    {
        ScopedEnv empty("XDG_CONFIG_HOME", "");
        EXPECT_EQ(Dir::PrefDir().FullPath(), u"/nonexistent/home/user/.config/zorcontrolsurfacehost");
    }
    {
        // Relative values are to be ignored.
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(Dir::PrefDir().FullPath(), u"/nonexistent/home/user/.config/zorcontrolsurfacehost");
    }
    // The slash at the end must not be doubled when the name is added.
    ScopedEnv config("XDG_CONFIG_HOME", "/nonexistent/config/");
    EXPECT_EQ(Dir::PrefDir().FullPath(), u"/nonexistent/config/zorcontrolsurfacehost");
}

TEST_F(PrefDir, ApplicationNameNamesTheFolder)
{
    Dir::SetApplicationName(u"Editor");
    EXPECT_EQ(Dir::PrefDir().FullPath(), u"/nonexistent/home/user/.config/Editor");
}

} // namespace
