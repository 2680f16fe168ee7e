// zorsurfacebridge: serves one control-surface plug-in module to the host that started it,
// in a process of its own, over the socket the host handed it.
//   zorsurfacebridge --fd N MODULE
#include "BridgeServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4 || std::strcmp(argv[1], "--fd") != 0) {
        std::fprintf(stderr, "usage: zorsurfacebridge --fd N MODULE\n");
        return 2;
    }
    char* end = nullptr;
    const long fd = std::strtol(argv[2], &end, 10);
    if (!end || *end || fd < 0 || fd > 1024) {
        std::fprintf(stderr, "zorsurfacebridge: bad descriptor %s\n", argv[2]);
        return 2;
    }
    // Never outlive the host, even when it is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 1;
    std::signal(SIGPIPE, SIG_IGN);
    zorcontrolsurfacehost::BridgeServer server(static_cast<int>(fd), argv[3]);
    server.Run();
}
