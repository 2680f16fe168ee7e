#pragma once

// What the tests that run zorrefapp as a child share: reading its output, bounded waits, the
// ports its children bound, a free loopback port where a child cannot bind port 0 itself, and
// the final state it prints.

#include "ChildProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zorapptest {

using zortest::ChildProcess;

// Generous: sanitizer builds start slowly.
inline constexpr std::chrono::milliseconds kAppWait{20000};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls the condition until it holds or the timeout passes; its last answer.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kAppWait)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// The UDP port a child bound (to port 0, so that the system chose it and nobody else can
// hold it): read from /proc, its socket's inode in /proc/net/udp. 0 while it has none.
inline int BoundUdpPort(pid_t pid)
{
    namespace fs = std::filesystem;
    std::set<std::string> inodes;
    std::error_code error;
    for (fs::directory_iterator it(fs::path("/proc") / std::to_string(pid) / "fd", error), end; !error && it != end;
         it.increment(error)) {
        const std::string target = fs::read_symlink(it->path(), error).string();
        if (!error && target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
            if (f.size() > 9 && inodes.count(f[9]))
                return std::stoi(f[1].substr(f[1].find(':') + 1), nullptr, 16);
        }
    }
    return 0;
}

// The port of the last "OSC surface: listening on ADDRESS:PORT" line in a child's output
// (the surface on port=auto says which port it got); 0 while there is none.
inline int SaidOscPort(const std::string& output, const std::string& address = "127.0.0.1")
{
    const std::string said = "OSC surface: listening on " + address + ":";
    const std::size_t at = output.rfind(said);
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + said.size());
}

// The port of the last "Web surface: listening on ADDRESS:PORT" line (the browser surface on
// port=auto); 0 while there is none.
inline int SaidWebPort(const std::string& output, const std::string& address = "127.0.0.1")
{
    const std::string said = "Web surface: listening on " + address + ":";
    const std::size_t at = output.rfind(said);
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + said.size());
}

// One channel of the final state the application prints as it ends.
struct FinalChannel {
    double fader = 0;
    int mute = 0;
};

// Those lines (as: channel 101 "Dialog 1" fader 0.750 mute 0 solo 0 rec 0 ...): channel id ->
// fader and mute.
inline std::map<int, FinalChannel> FinalChannels(const std::string& output)
{
    std::map<int, FinalChannel> channels;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        int id = 0;
        const std::size_t fader = line.rfind("\" fader ");
        if (line.rfind("channel ", 0) != 0 || fader == std::string::npos || std::sscanf(line.c_str(), "channel %d", &id) != 1)
            continue;
        FinalChannel channel;
        if (std::sscanf(line.c_str() + fader, "\" fader %lf mute %d", &channel.fader, &channel.mute) == 2)
            channels[id] = channel;
    }
    return channels;
}

// A UDP port free on 127.0.0.1 a moment ago (the system's choice); 0 when none was given.
inline int FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    ::close(fd);
    return bound ? ntohs(a.sin_port) : 0;
}

} // namespace zorapptest
