#include "RefApplication.h"
#include "RefCommand.h"
#include "RefOptions.h"

#include <cstdio>

int main(int argc, char** argv)
{
    zorrefapp::RefOptions options;
    std::string error;
    if (!zorrefapp::RefOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "zorrefapp: %s\n%s", error.c_str(), zorrefapp::RefOptions::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(zorrefapp::RefOptions::Usage(), stdout);
        return 0;
    }
    if (options.listCommands) {
        zorrefapp::WriteRefCommandList(stdout);
        return 0;
    }
    return zorrefapp::RefApplication(options).Run();
}
