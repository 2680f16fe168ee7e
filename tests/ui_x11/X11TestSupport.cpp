/*
 * Backs GUI tests on a virtual X display: one display server is started on first use, each test
 * connects its own window system to it, and input comes from xdotool run as a child process.
 * Waiting for such a child turns the current event loop instead of blocking, so the toolkit can
 * answer the input meanwhile. Child pids and step executors are kept on the fixture, and TearDown
 * ends them before it drops the connection. Rendered images can be compared with a tolerance.
 */
#include "X11TestSupport.h"

#include <zorui/OS_Window.h>
#include <zorui/UI_Node.h>

#include <zorcore/Executor.h>

#include <chrono>
#include <cmath>

namespace xtest {

namespace {

std::unique_ptr<XvfbServer>& Shared()
{
    static std::unique_ptr<XvfbServer> server;
    return server;
}

// The shared server ends with the test program's last test, before anything static goes.
class SharedServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Shared().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kSharedServerEnvironment =
    ::testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

} // namespace

XvfbServer* SharedServer()
{
    std::unique_ptr<XvfbServer>& server = Shared();
    // Only the pointer is tested, so a server that failed to start is kept too, and later tests
    // skip at once instead of trying again.
    if (!server)
        server = std::make_unique<XvfbServer>(1024, 768);
    return server.get();
}

void ScreenTest::SetUp()
{
    XvfbServer* server = SharedServer();
    if (!server->IsRunning())
        GTEST_SKIP() << "no X server for screen tests: " << server->GetError();
    screen = std::make_unique<zorui::X11WindowSystem>(server->GetDisplay());
    ASSERT_TRUE(screen->IsConnected()) << screen->GetError();
}

void ScreenTest::TearDown()
{
    // Steps are cut off before the pids are stopped: a queued step holds a raw pointer to this
    // test and could add another program to started.
    for (auto& executor : stepExecutors_) {
        executor->Close();
        executor->DiscardQueued();
    }
    stepExecutors_.clear();
    for (pid_t pid : started)
        StopProgram(pid);
    started.clear();
    screen.reset();
}

pid_t ScreenTest::StartXdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = StartProgram(argv, SharedServer()->GetDisplay());
    if (pid > 0)
        started.push_back(pid);
    return pid;
}

std::shared_ptr<const bool> ScreenTest::StartXdotoolSteps(std::vector<std::vector<std::string>> steps)
{
    struct Runner {
        ScreenTest* test;
        std::vector<std::vector<std::string>> steps;
        std::size_t next = 0;
        pid_t running = -1;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        zorcore::ExecutorPtr executor;
        void Step(const std::shared_ptr<Runner>& self)
        {
            int status = 0;
            // At first running is -1, so the wait is passed over. The exit status is not looked
            // at, so a failing step does not hold back the next.
            if (running > 0 && !HasEnded(running, status)) {
                executor->PostDelayed([self] { self->Step(self); }, 5);
                return;
            }
            if (next == steps.size()) {
                *done = true;
                return;
            }
            running = test->StartXdotool(steps[next++]);
            executor->PostDelayed([self] { self->Step(self); }, 5);
        }
    };
    auto runner = std::make_shared<Runner>();
    runner->test = this;
    runner->steps = std::move(steps);
    runner->executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    stepExecutors_.push_back(runner->executor);
    runner->executor->Post([runner] { runner->Step(runner); });
    return runner->done;
}

// Gives -2 when xdotool is not on PATH, and -1 when it would not start, was killed or had not
// ended by PumpUntil's limit.
int ScreenTest::Xdotool(const std::vector<std::string>& args)
{
    if (!HaveProgram("xdotool"))
        return -2;
    screen->Sync();
    const pid_t pid = StartXdotool(args);
    if (pid <= 0)
        return -1;
    int status = -1;
    PumpUntil([&] { return HasEnded(pid, status); });
    std::erase(started, pid);
    screen->Sync();
    return status;
}

bool ScreenTest::PumpUntil(const std::function<bool()>& done)
{
    // Generous: a sanitizer build under load starts programs slowly.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Once done() has said true it is not called again. HasEnded relies on this: its true answer
    // collects the process, and another call would overwrite the status with -1.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(5));
        screen->Sync();
    }
    return true;
}

void ScreenTest::ScreenPoint(const zorui::OS_Window& window, float x, float y, int& sx, int& sy)
{
    int ox = 0, oy = 0;
    EXPECT_TRUE(screen->GetScreenOrigin(window, ox, oy));
    // Halves round away from zero: with ox 100, an x of 10.5 gives 111.
    sx = ox + static_cast<int>(std::lround(x));
    sy = oy + static_cast<int>(std::lround(y));
}

std::vector<std::string> ScreenTest::MoveTo(const zorui::OS_Window& window, float x, float y)
{
    int sx = 0, sy = 0;
    ScreenPoint(window, x, y, sx, sy);
    return {"mousemove", std::to_string(sx), std::to_string(sy)};
}

std::vector<std::string> ScreenTest::MoveToCenter(const zorui::UI_Node& node)
{
    const Quillo::FloatRect r = node.UI_GetWindowRect();
    return MoveTo(*node.UI_GetWindow(), r.left + r.width / 2.0f, r.top + r.height / 2.0f);
}

PixelDifference Compare(const Quillo::ImageSurface& a, const Quillo::ImageSurface& b, int tolerance)
{
    PixelDifference d;
    // Different sizes count every pixel of the larger image: 10x10 against 10x12 gives 120.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) {
        d.pixels = static_cast<std::size_t>(std::max(a.GetWidth() * a.GetHeight(), b.GetWidth() * b.GetHeight()));
        d.worst = 255;
        return d;
    }
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const Quillo::Color p = a.GetPixel(x, y);
            const Quillo::Color q = b.GetPixel(x, y);
            // The channel that differs most decides: 0.50 against 0.51 is 2.55, rounded to 3,
            // which counts at tolerance 2 but not at 3.
            const int diff = static_cast<int>(std::lround(
                255.0f * std::max({std::fabs(p.red - q.red), std::fabs(p.green - q.green), std::fabs(p.blue - q.blue)})));
            d.worst = std::max(d.worst, diff);
            if (diff > tolerance)
                ++d.pixels;
        }
    return d;
}

} // namespace xtest
