#pragma once

#include "BenchProcess.h"

#include <cstdint>
#include <string>

namespace zorbench {

// A private JACK server for a benchmark: the dummy driver (no sound card, the period kept by
// a timer), real-time where the system allows it, under a name of its own that is set for this process and the
// programs it starts afterwards, so that it never meets a user's server.
class JackBenchServer {
public:
    static constexpr std::uint32_t kRate = 48000;

    JackBenchServer() = default;
    JackBenchServer(const JackBenchServer&) = delete;
    JackBenchServer& operator=(const JackBenchServer&) = delete;
    ~JackBenchServer() { Stop(); }

    // False with the reason when jackd is missing or did not answer within 10 s.
    bool Start(std::uint32_t periodFrames, std::string& why);
    void Stop() { process_.Stop(); }
    double PeriodMicroseconds() const { return period_ * 1e6 / kRate; }
    // Whether it runs with real-time scheduling (its clients' threads then do too).
    bool Realtime() const { return realtime_; }

private:
    static constexpr const char* kEndedAtStart = "jackd ended at start";
    bool Launch(const std::string& name, std::string& why);

    BenchProcess process_;
    std::uint32_t period_ = 0;
    bool realtime_ = false;
};

} // namespace zorbench
