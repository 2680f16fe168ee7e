// Panels over a window of another toolkit, named by its X11 id: what a window manager reads
// (transient for, modal), where they open, and ids that name no window.
#include "ApplicationWindow.h"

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

using ForeignParentTest = ApplicationTest;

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
    screen->Sync(); // what the backend asked is done before another connection looks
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
        screen->Sync();
        transient = Property(id, "WM_TRANSIENT_FOR");
        state = Property(id, "_NET_WM_STATE");
        running.EndModal(kUI_DialogResponse_OK);
    });
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_OK);
    EXPECT_EQ(transient, std::vector<std::uint32_t>{appWindow});
    EXPECT_EQ(state, std::vector<std::uint32_t>{Atom("_NET_WM_STATE_MODAL")});
    editor->OS_Close();
}

TEST_F(ForeignParentTest, AnIdThatNamesNoWindowIsRefusedWithTheReason)
{
    const xcb_window_t gone = CreateWindow(0, 0, 10, 10);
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
    const xcb_window_t doomed = CreateWindow(10, 10, 300, 300);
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
