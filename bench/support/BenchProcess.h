#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zorbench {

// A program a benchmark starts (zorrefapp, jackd): its output into a file, and ended with the
// benchmark whatever happens. The destructor asks it to stop and kills it if it does not;
// the kernel sends it SIGTERM should the benchmark itself die first, so a crashed or killed
// run leaves no server or application behind.
class BenchProcess {
public:
    BenchProcess() = default;
    BenchProcess(const BenchProcess&) = delete;
    BenchProcess& operator=(const BenchProcess&) = delete;
    ~BenchProcess() { Stop(); }

    // argv[0] is searched in PATH when it has no '/'. False when it cannot be started.
    bool Start(const std::vector<std::string>& argv, const std::string& outputPath = "/dev/null");
    // SIGTERM, up to timeout for the exit, then SIGKILL.
    void Stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // True once it has ended (and reaped it).
    bool Ended();
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

} // namespace zorbench
