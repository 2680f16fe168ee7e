#include <zorui/OS_Application.h>

#include <cerrno>
#include <cctype>
#include <mutex>

namespace zorui {

namespace {
std::mutex gMutex;
std::string gName;
std::string gClass;

std::string ProgramName()
{
    const char* name = program_invocation_short_name;
    return name && *name ? name : "zorui";
}
} // namespace

void OS_Application::SetName(const std::string& name, const std::string& className)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gName = name;
    gClass = className;
}

std::string OS_Application::GetName()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gName.empty() ? ProgramName() : gName;
}

std::string OS_Application::GetClassName()
{
    std::string name;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gClass.empty())
            return gClass;
        name = gName.empty() ? ProgramName() : gName;
    }
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

} // namespace zorui
