// Panels over a window of another toolkit, named by its X11 id: what a window manager reads
// (transient for, modal), where they open, and ids that name no window.
#include "X11TestSupport.h"

#include <zorui/EventQueue.h>
#include <zorui/OS_Dialog.h>
#include <zorui/OS_Window.h>
#include <zorui/PlatformWindow.h>
#include <zorui/UI_Dialog.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace zorui;
using zorcore::RefPtr;

namespace xtest {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The application: a plain top-level window on a connection of its own.
class ForeignParentTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        app = xcb_connect(SharedServer()->GetDisplay().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(app));
        xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(app)).data;
        root = s->root;
        appWindow = CreateWindow(s, 120, 90, 600, 400);
    }
    void TearDown() override
    {
        if (app) {
            xcb_destroy_window(app, appWindow);
            xcb_disconnect(app);
        }
        ScreenTest::TearDown();
    }

    xcb_window_t CreateWindow(xcb_screen_t* s, int x, int y, int w, int h)
    {
        const xcb_window_t id = xcb_generate_id(app);
        xcb_create_window(app, XCB_COPY_FROM_PARENT, id, s->root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
        xcb_map_window(app, id);
        Sync();
        return id;
    }

    // The server has done everything the application asked.
    void Sync()
    {
        Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(app, xcb_get_input_focus(app), nullptr),
                                                 &std::free);
    }

    // An atom-valued or window-valued property of a window, as the window manager reads it.
    std::vector<std::uint32_t> Property(xcb_window_t window, const char* name)
    {
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(app, xcb_intern_atom(app, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(app, xcb_get_property(app, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 16),
                                   nullptr),
            &std::free);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        return values;
    }

    void Origin(xcb_window_t window, int& x, int& y)
    {
        Reply<xcb_translate_coordinates_reply_t> reply(
            xcb_translate_coordinates_reply(app, xcb_translate_coordinates(app, window, root, 0, 0), nullptr),
            &std::free);
        ASSERT_TRUE(reply);
        x = reply->dst_x;
        y = reply->dst_y;
    }

    xcb_connection_t* app = nullptr;
    xcb_window_t root = 0;
    xcb_window_t appWindow = 0;
};

TEST_F(ForeignParentTest, APanelIsTransientForTheApplicationsWindowCentredOverItAndModalToItWhileItRuns)
{
    std::string why;
    HWND parent = ForeignX11Window(appWindow, &why);
    ASSERT_TRUE(parent) << why;
    EXPECT_EQ(ForeignX11Window(appWindow), parent); // one handle per id
    EXPECT_EQ(GetForeignX11Window(parent), appWindow);
    EXPECT_EQ(OS_Window::FromPlatformWindow(parent), nullptr);

    // A modeless window (the device list editor's) and a modal dialog over it.
    RefPtr<OS_Window> editor(new OS_Window(u"Control Surfaces", parent));
    editor->UI_SetLocalRect({0, 0, 300, 200});
    editor->OS_Open();
    const xcb_window_t editorID = screen->GetNativeWindow(*editor);
    ASSERT_NE(editorID, 0u);
    EXPECT_EQ(Property(editorID, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{appWindow});
    EXPECT_TRUE(Property(editorID, "_NET_WM_STATE").empty());
    ASSERT_TRUE(PumpUntil([&] { return screen->IsMapped(*editor); }));
    int x = 0, y = 0;
    Origin(editorID, x, y);
    EXPECT_EQ(x, 120 + (600 - 300) / 2);
    EXPECT_EQ(y, 90 + (400 - 200) / 3);
    EXPECT_EQ(screen->GetNativeWindow(parent), appWindow);

    RefPtr<UI_Dialog> dialog(new UI_Dialog(u"Settings", parent));
    dialog->UI_SetLocalRect({0, 0, 200, 100});
    std::vector<std::uint32_t> transient, state;
    EventQueue::AddModalScript([&](OS_Dialog& running) {
        const xcb_window_t id = screen->GetNativeWindow(running);
        transient = Property(id, "WM_TRANSIENT_FOR");
        state = Property(id, "_NET_WM_STATE");
        running.EndModal(kUI_DialogResponse_OK);
    });
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_OK);
    EXPECT_EQ(transient, std::vector<std::uint32_t>{appWindow});
    Reply<xcb_intern_atom_reply_t> modal(
        xcb_intern_atom_reply(app, xcb_intern_atom(app, 0, 19, "_NET_WM_STATE_MODAL"), nullptr), &std::free);
    EXPECT_EQ(state, std::vector<std::uint32_t>{modal->atom});
    editor->OS_Close();
}

TEST_F(ForeignParentTest, AnIdThatNamesNoWindowIsRefusedWithTheReason)
{
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(app)).data;
    const xcb_window_t gone = CreateWindow(s, 0, 0, 10, 10);
    xcb_destroy_window(app, gone);
    Sync();
    const struct {
        std::uint32_t xid;
        const char* reason;
    } cases[] = {{0, "0 is no X11 window id"}, {gone, "names no window"}, {0x7ffffff0u, "names no window"}};
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(ForeignX11Window(c.xid, &why), nullptr) << c.xid;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.xid << ": " << why;
    }
    // Handles that are no foreign window name none.
    RefPtr<OS_Window> own(new OS_Window(u"Own"));
    EXPECT_EQ(GetForeignX11Window(own->GetPlatformWindow()), 0u);
    EXPECT_EQ(GetForeignX11Window(reinterpret_cast<HWND>(&root)), 0u);
}

TEST_F(ForeignParentTest, APanelWhoseApplicationWindowHasGoneOpensOnItsOwn)
{
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(app)).data;
    const xcb_window_t doomed = CreateWindow(s, 10, 10, 300, 300);
    HWND parent = ForeignX11Window(doomed);
    ASSERT_TRUE(parent);
    xcb_destroy_window(app, doomed);
    Sync();
    RefPtr<OS_Window> editor(new OS_Window(u"Control Surfaces", parent));
    editor->UI_SetLocalRect({0, 0, 300, 200});
    editor->OS_Open();
    const xcb_window_t id = screen->GetNativeWindow(*editor);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(Property(id, "WM_TRANSIENT_FOR").empty());
    ASSERT_TRUE(PumpUntil([&] { return screen->IsMapped(*editor); }));
    editor->OS_Close();
    PumpUntil([] { return true; });
}

} // namespace
} // namespace xtest
