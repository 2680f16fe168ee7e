#pragma once

#include <zorui/Export.h>

#include <string>

namespace zorui {

// What the application calls itself towards the desktop: the name and class its windows carry
// (on X, WM_CLASS, which task bars group windows by and window managers match their rules
// against). Set before opening windows; until then the program's own file name is used.
class ZORUI_API OS_Application {
public:
    // name: the instance name ("zorrefapp"); className: empty for the name with its first
    // letter capitalised ("Zorrefapp"), as X applications do.
    static void SetName(const std::string& name, const std::string& className = {});
    static std::string GetName();
    static std::string GetClassName();
};

} // namespace zorui
