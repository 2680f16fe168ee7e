#pragma once

// A private JACK server for tests and benchmarks that take MIDI through JACK on a machine
// without MIDI hardware: the dummy driver (no sound card, the period kept by a timer), under a
// server name of its own that is set for this process and the programs it starts afterwards,
// so that it never meets a user's server.

#include "ChildProcess.h"

#include <jack/jack.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace zortest {

class JackServer {
public:
    static constexpr std::uint32_t kRate = 48000;
    enum class Scheduling { Ordinary, RealtimeFirst };

    JackServer() = default;
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;
    ~JackServer() { Stop(); }

    // False with the reason when jackd is missing or did not answer within 10 s. With
    // RealtimeFirst, real-time scheduling is tried first, as a JACK user runs it (then a busy
    // machine delays no cycle); without the privilege jackd ends at once, and the second try
    // runs without it.
    bool Start(std::string& why, std::uint32_t periodFrames = 256, Scheduling scheduling = Scheduling::Ordinary)
    {
        Stop();
        static int count = 0;
        const std::string name = "zortest-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        period_ = periodFrames;
        for (const bool realtime : {true, false}) {
            if (realtime && scheduling != Scheduling::RealtimeFirst)
                continue;
            realtime_ = realtime;
            if (Launch(name, why))
                return true;
            if (why != kEndedAtStart)
                return false;
        }
        return false;
    }
    void Stop() { process_.Stop(); }

    double PeriodMicroseconds() const { return period_ * 1e6 / kRate; }
    // Whether it runs with real-time scheduling (its clients' threads then do too).
    bool Realtime() const { return realtime_; }

private:
    static constexpr const char* kEndedAtStart = "jackd ended at start";

    bool Launch(const std::string& name, std::string& why)
    {
        // The dummy driver's wait is given, so that the timer keeps exactly the period asked
        // for. A client late by more than the timeout is dropped from the graph: on a busy
        // machine (the first cycles also fault their pages in) half a second is not enough.
        const auto waitUs = static_cast<std::uint64_t>(PeriodMicroseconds());
        if (!process_.Start({"jackd", realtime_ ? "--realtime" : "--no-realtime", "--no-mlock", "--timeout", "5000",
                             "--name", name, "-d", "dummy", "-r", std::to_string(kRate), "-p", std::to_string(period_),
                             "-w", std::to_string(waitUs)})) {
            why = "jackd cannot be started (Debian package jackd1)";
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (jack_client_t* probe = jack_client_open("zortest-probe", JackNoStartServer, nullptr)) {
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

    ChildProcess process_;
    std::uint32_t period_ = 0;
    bool realtime_ = false;
};

} // namespace zortest
