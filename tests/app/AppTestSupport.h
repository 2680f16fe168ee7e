#pragma once

// What the tests that run zorrefapp as a child share: reading its output and bounded waits.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace zorapptest {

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

} // namespace zorapptest
