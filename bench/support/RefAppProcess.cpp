#include "RefAppProcess.h"

#include "UdpTestSocket.h"

#include <fstream>
#include <sstream>

namespace zorbench {

RefAppProcess::RefAppProcess(const std::string& program, const std::string& plugins, const std::vector<std::string>& extra)
{
    if (!scratch_.Made())
        return;
    port_ = zormackietest::FreeUdpPort();
    std::vector<std::string> args = {program,     "--prefs",   (scratch_ / "prefs").string(), "--plugins",
                                     plugins,     "--osc-port", std::to_string(port_),         "--seconds",
                                     "600"};
    args.insert(args.end(), extra.begin(), extra.end());
    process_.Start(args, (scratch_ / "output.txt").string());
}

std::string RefAppProcess::Output() const
{
    if (!scratch_.Made())
        return "no scratch folder";
    std::ifstream in(scratch_ / "output.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace zorbench
