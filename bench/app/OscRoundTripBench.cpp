// Loopback round trip through zorrefapp and its OSC surface: from a client's
// /transport_play to the /transport_play 1 that comes back, once per press. The application
// runs as a child process on a free port; the client is a plain UDP socket using liblo to
// build and read messages.

#include <benchmark/benchmark.h>

#include <lo/lo.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class OscClient {
public:
    OscClient()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~OscClient() { ::close(fd_); }

    void Send(int port, const char* path)
    {
        lo_message m = lo_message_new();
        std::size_t size = 0;
        void* bytes = lo_message_serialise(m, path, nullptr, &size);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd_, bytes, size, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        std::free(bytes);
        lo_message_free(m);
    }

    // Waits for a message with this path and a first int argument equal to value.
    bool WaitFor(const char* path, int value, std::chrono::milliseconds timeout)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        std::vector<char> buffer(65536);
        while (Clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            const int wait = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()) + 1;
            if (::poll(&p, 1, wait) <= 0)
                continue;
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (n <= 0 || std::strcmp(buffer.data(), path) != 0)
                continue;
            int result = 0;
            lo_message m = lo_message_deserialise(buffer.data(), static_cast<std::size_t>(n), &result);
            if (!m)
                continue;
            std::int32_t first = 0;
            const bool isInt = lo_message_get_argc(m) >= 1 && lo_message_get_types(m)[0] == 'i';
            if (isInt)
                std::memcpy(&first, lo_message_get_argv(m)[0], sizeof first); // only 4-byte aligned
            const bool match = isInt && first == value;
            lo_message_free(m);
            if (match)
                return true;
        }
        return false;
    }

private:
    int fd_ = -1;
};

int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

void BM_TransportPlayRoundTrip(benchmark::State& state)
{
    char pattern[] = "/tmp/zorrefapp-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = pattern;
    const int port = FreePort();
    std::vector<std::string> args = {ZOR_REFAPP_EXE, "--prefs", dir + "/prefs", "--plugins", ZOR_PLUGIN_DIR,
                                     "--osc-port", std::to_string(port), "--seconds", "600"};
    // 1: the OSC surface in a process of its own.
    if (state.range(0) == 1) {
        args.push_back("--isolate");
        args.push_back("zor.osc.surface");
    }
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        state.SkipWithError("cannot start zorrefapp");
        return;
    }

    OscClient client;
    // Any valid message makes this socket the surface's client; it answers with its lamps.
    bool connected = false;
    for (int i = 0; i < 100 && !connected; ++i) {
        client.Send(port, "/refresh");
        connected = client.WaitFor("/transport_stop", 1, std::chrono::milliseconds(100));
    }

    std::vector<double> samples;
    samples.reserve(1000);
    for (auto _ : state) {
        if (!connected) {
            state.SkipWithError("the OSC surface did not answer");
            break;
        }
        const Clock::time_point start = Clock::now();
        client.Send(port, "/transport_play");
        const bool lit = client.WaitFor("/transport_play", 1, std::chrono::seconds(2));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        client.Send(port, "/transport_stop");
        if (!lit || !client.WaitFor("/transport_play", 0, std::chrono::seconds(2))) {
            state.SkipWithError("feedback lost");
            break;
        }
    }

    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        ::usleep(10000);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);

    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))]; };
        state.counters["p50_us"] = at(0.50);
        state.counters["p99_us"] = at(0.99);
        state.counters["max_us"] = samples.back();
    }
}
BENCHMARK(BM_TransportPlayRoundTrip)->Arg(0)->Arg(1)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
