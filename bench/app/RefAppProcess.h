#pragma once

// zorrefapp as a child process of a benchmark, on a free loopback port, with a scratch
// preferences folder; ended (and the folder removed) by the destructor.

#include "../../tests/support/ScratchFolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

class RefAppProcess {
public:
    // extra: further options for zorrefapp.
    explicit RefAppProcess(const std::vector<std::string>& extra = {})
    {
        if (!scratch_.Made())
            return;
        dir_ = scratch_.Path().string();
        port_ = FreePort();
        std::vector<std::string> args = {ZOR_REFAPP_EXE, "--prefs", dir_ + "/prefs", "--plugins",
                                         ZOR_PLUGIN_DIR, "--osc-port", std::to_string(port_), "--seconds", "600"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RefAppProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
                ::usleep(10000);
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
    }
    RefAppProcess(const RefAppProcess&) = delete;
    RefAppProcess& operator=(const RefAppProcess&) = delete;

    bool Running() const { return pid_ > 0; }
    int Port() const { return port_; }

private:
    static int FreePort()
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

    // Removed after the process has ended (members go after the destructor's body).
    zortest::ScratchFolder scratch_{"zorrefapp-bench"};
    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};
