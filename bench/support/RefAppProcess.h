#pragma once

#include "../../tests/support/ChildProcess.h"
#include "../../tests/support/ScratchFolder.h"

#include <string>
#include <vector>

namespace zorbench {

// zorrefapp as a child process of a benchmark, its OSC surface on a free loopback port, with
// a scratch preferences folder that also holds what it prints; ended (and the folder
// removed) by the destructor.
class RefAppProcess {
public:
    // program: zorrefapp; plugins: the plug-in folder; extra: further options.
    RefAppProcess(const std::string& program, const std::string& plugins, const std::vector<std::string>& extra = {});
    RefAppProcess(const RefAppProcess&) = delete;
    RefAppProcess& operator=(const RefAppProcess&) = delete;

    bool Running() const { return process_.Running(); }
    int Port() const { return port_; }
    // What it printed so far (stdout and stderr), for a benchmark's error message.
    std::string Output() const;

private:
    // Removed after the process has ended (members go in reverse order).
    zortest::ScratchFolder scratch_{"zorrefapp-bench"};
    int port_ = 0;
    zortest::ChildProcess process_;
};

} // namespace zorbench
