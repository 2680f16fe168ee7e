#include "JackBenchServer.h"

#include <jack/jack.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace zorbench {

bool JackBenchServer::Start(std::uint32_t periodFrames, std::string& why)
{
    Stop();
    static int count = 0;
    const std::string name = "zorbench-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    period_ = periodFrames;
    // Real-time first, as a JACK user runs it (and then a busy machine delays no cycle);
    // without the privilege jackd ends at once, and the second try runs without it.
    for (const bool realtime : {true, false}) {
        realtime_ = realtime;
        if (Launch(name, why))
            return true;
        if (why != kEndedAtStart)
            return false;
    }
    return false;
}

bool JackBenchServer::Launch(const std::string& name, std::string& why)
{
    // The dummy driver's wait is given, so that the timer keeps exactly the period asked for.
    // A client late by more than the timeout is dropped from the graph: on a busy machine
    // (the first cycles also fault their pages in) half a second is not enough.
    const auto waitUs = static_cast<std::uint64_t>(PeriodMicroseconds());
    if (!process_.Start({"jackd", realtime_ ? "--realtime" : "--no-realtime", "--no-mlock", "--timeout", "5000", "--name", name, "-d",
                         "dummy", "-r", std::to_string(kRate), "-p", std::to_string(period_), "-w",
                         std::to_string(waitUs)})) {
        why = "jackd is not installed (Debian package jackd1)";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (jack_client_t* probe = jack_client_open("zorbench-probe", JackNoStartServer, nullptr)) {
            jack_client_close(probe);
            return true;
        }
        if (process_.Ended()) {
            why = kEndedAtStart;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why = "jackd did not answer within 10 s";
    Stop();
    return false;
}

} // namespace zorbench
