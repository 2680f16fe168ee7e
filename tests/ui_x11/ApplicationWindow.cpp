#include "ApplicationWindow.h"

#include <zorcore/Executor.h>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace xtest {

namespace {
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
}

void ApplicationTest::SetUp()
{
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    app = xcb_connect(SharedServer()->GetDisplay().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(app));
    root = xcb_setup_roots_iterator(xcb_get_setup(app)).data->root;
    appWindow = CreateWindow(120, 90, 600, 400);
    timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    ASSERT_GE(timer, 0);
    itimerspec every10ms{};
    every10ms.it_interval.tv_nsec = 10'000'000;
    every10ms.it_value.tv_nsec = 10'000'000;
    ::timerfd_settime(timer, 0, &every10ms, nullptr);
}

void ApplicationTest::TearDown()
{
    // The panels go first: they may be on the application's connection.
    ScreenTest::TearDown();
    if (timer >= 0)
        ::close(timer);
    timer = -1;
    if (app) {
        xcb_destroy_window(app, appWindow);
        xcb_disconnect(app);
        app = nullptr;
    }
}

xcb_window_t ApplicationTest::CreateWindow(int x, int y, int w, int h)
{
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(app)).data;
    const xcb_window_t id = xcb_generate_id(app);
    const std::uint32_t events[] = {XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(app, XCB_COPY_FROM_PARENT, id, s->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_EVENT_MASK, events);
    xcb_map_window(app, id);
    Sync();
    return id;
}

void ApplicationTest::Sync()
{
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(app, xcb_get_input_focus(app), nullptr),
                                             &std::free);
}

xcb_atom_t ApplicationTest::Atom(const char* name)
{
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(app, xcb_intern_atom(app, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return atom ? atom->atom : 0;
}

std::vector<std::uint32_t> ApplicationTest::Property(xcb_window_t window, const char* name)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(app, xcb_get_property(app, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 16),
                               nullptr),
        &std::free);
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return values;
}

void ApplicationTest::Origin(xcb_window_t window, int& x, int& y)
{
    Reply<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(app, xcb_translate_coordinates(app, window, root, 0, 0), nullptr), &std::free);
    ASSERT_TRUE(reply);
    x = reply->dst_x;
    y = reply->dst_y;
}

void ApplicationTest::RunApplicationLoop(const std::function<bool()>& done, const std::function<void()>& onTick)
{
    zorcore::EventLoop& loop = zorcore::EventLoop::Current();
    const int wake = loop.GetWakeDescriptor();
    ASSERT_GE(wake, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[] = {{wake, POLLIN, 0}, {xcb_get_file_descriptor(app), POLLIN, 0}, {timer, POLLIN, 0}};
        const int timeout = loop.NextTimeoutMs();
        ::poll(fds, 3, timeout < 0 || timeout > 1000 ? 1000 : timeout);
        if (fds[2].revents & POLLIN) {
            std::uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t n = ::read(timer, &expirations, sizeof expirations);
            ++ticks;
            xcb_clear_area(app, 1, appWindow, 0, 0, 0, 0); // asks the server for an expose
            xcb_flush(app);
            if (onTick)
                onTick();
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(app)) {
            if (!(forward && forward(e)) && (e->response_type & 0x7F) == XCB_EXPOSE &&
                reinterpret_cast<xcb_expose_event_t*>(e)->window == appWindow)
                ++exposes;
            std::free(e);
        }
        loop.Dispatch();
    }
}

} // namespace xtest
