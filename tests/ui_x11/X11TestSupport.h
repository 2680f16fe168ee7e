#pragma once

#include "XvfbServer.h"

#include <zorui/x11/X11WindowSystem.h>

#include <zorcore/Executor.h>

#include <quillo/ImageSurface.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorui {
class OS_Window;
class UI_Node;
} // namespace zorui

namespace xtest {

// One Xvfb for the whole test program, started on first use; tests skip (with the reason)
// only when it cannot start.
XvfbServer* SharedServer();

// A test on the screen: a window system connected to the shared Xvfb for the test's length.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs xdotool with the arguments while the event loop keeps turning (the toolkit has to
    // answer the input as it comes); its exit status.
    int Xdotool(const std::vector<std::string>& args);
    // Starts xdotool and returns at once (for input to a modal run about to start).
    pid_t StartXdotool(const std::vector<std::string>& args);
    // Runs xdotool once per step, each after the one before has ended, from the event loop
    // (so a modal run can be driven); the flag turns true when the last has ended. The steps
    // stop with the test.
    std::shared_ptr<const bool> StartXdotoolSteps(std::vector<std::vector<std::string>> steps);
    // Turns the event loop until done() or about thirty seconds; done()'s last answer.
    bool PumpUntil(const std::function<bool()>& done);
    // The screen point at a window point of a window on the screen.
    void ScreenPoint(const zorui::OS_Window& window, float x, float y, int& sx, int& sy);
    std::vector<std::string> MoveTo(const zorui::OS_Window& window, float x, float y);
    std::vector<std::string> MoveToCenter(const zorui::UI_Node& node);

    std::unique_ptr<zorui::X11WindowSystem> screen;
    std::vector<pid_t> started;
    std::vector<zorcore::ExecutorPtr> stepExecutors_;
};

// Pixels that differ in any channel by more than tolerance (0..255), and the worst difference.
struct PixelDifference {
    std::size_t pixels = 0;
    int worst = 0;
};
PixelDifference Compare(const Quillo::ImageSurface& a, const Quillo::ImageSurface& b, int tolerance);

} // namespace xtest
