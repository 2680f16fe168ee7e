#include <zorui/x11/X11WindowSystem.h>

#include "X11Keyboard.h"
#include "X11NativeWindow.h"

#include <zorui/OS_Application.h>
#include <zorui/OS_Dialog.h>
#include <zorui/OS_Window.h>
#include <zorui/UI_ArchivedDialog.h>
#include <zorui/UI_Popup.h>

#include <quillo/Context.h>
#include <quillo/Drawable.h>
#include <quillo/ImageSurface.h>

#include <zorcore/DescriptorWatch.h>
#include <zorcore/Executor.h>
#include <zorcore/UString.h>

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <unistd.h>
#include <vector>

namespace zorui {

namespace {

constexpr std::uint32_t kDoubleClickMs = 400;
constexpr int kDoubleClickSlop = 4;
constexpr float kWheelRows = 3.0f;

// WM_NORMAL_HINTS flags.
constexpr std::uint32_t kHintPosition = 1u << 2; // PPosition
constexpr std::uint32_t kHintSize = 1u << 3;     // PSize
constexpr std::uint32_t kHintMinSize = 1u << 4;
constexpr std::uint32_t kHintMaxSize = 1u << 5;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Holds a reference while a handler runs that may drop the last other one (never on an
// object nobody holds yet).
class Hold {
public:
    explicit Hold(OS_Window* window) : window_(window && window->ReferenceCount() > 0 ? window : nullptr)
    {
        if (window_)
            window_->AddReference();
    }
    ~Hold()
    {
        if (window_)
            window_->DropReference();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    OS_Window* window_;
};

// Draws an open menu with the menu's top-left corner at the origin.
class MenuDrawable : public Quillo::Drawable {
public:
    MenuDrawable(const UI_Popup& popup, Quillo::FloatRect rect) : popup_(popup), rect_(rect) {}
    void Draw(Quillo::Context& context) override
    {
        context.Translate(-rect_.left, -rect_.top);
        popup_.DrawMenu(context);
    }

private:
    const UI_Popup& popup_;
    Quillo::FloatRect rect_;
};

// The windows' icon, at the sizes task bars and window lists ask for, as _NET_WM_ICON holds
// it: width, height, then non-premultiplied ARGB pixels row by row. Three fader tracks with
// their caps on a dark tile: the control surfaces the panels are about.
std::vector<std::uint32_t> MakeIcon()
{
    std::vector<std::uint32_t> out;
    for (const int size : {16, 32, 48, 64}) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        const double s = size / 16.0;
        const double r = 3.0 * s;
        cairo_new_sub_path(cr);
        cairo_arc(cr, size - r, r, r, -M_PI / 2, 0);
        cairo_arc(cr, size - r, size - r, r, 0, M_PI / 2);
        cairo_arc(cr, r, size - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0x36 / 255.0, 0x40 / 255.0, 0x4C / 255.0);
        cairo_fill(cr);
        const double caps[] = {0.35, 0.7, 0.5};
        for (int i = 0; i < 3; ++i) {
            const double x = (4.0 + 4.0 * i) * s;
            cairo_set_source_rgb(cr, 0.75, 0.78, 0.82);
            cairo_set_line_width(cr, std::max(1.0, s));
            cairo_move_to(cr, x, 3.0 * s);
            cairo_line_to(cr, x, 13.0 * s);
            cairo_stroke(cr);
            const double y = (3.0 + 10.0 * caps[i]) * s;
            cairo_rectangle(cr, x - 1.5 * s, y - 1.0 * s, 3.0 * s, 2.0 * s);
            cairo_set_source_rgb(cr, 0xE0 / 255.0, 0x7B / 255.0, 0.0);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        out.push_back(static_cast<std::uint32_t>(size));
        out.push_back(static_cast<std::uint32_t>(size));
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
                const std::uint32_t a = p >> 24;
                if (a != 0 && a != 255) {
                    const auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, c * 255 / a); };
                    p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
                }
                out.push_back(p);
            }
        cairo_surface_destroy(surface);
    }
    return out;
}

ModifierFlags ModifiersOf(std::uint16_t state)
{
    ModifierFlags mods = kModifier_None;
    if (state & XCB_MOD_MASK_SHIFT)
        mods |= kModifier_Shift;
    if (state & XCB_MOD_MASK_CONTROL)
        mods |= kModifier_Command;
    if (state & XCB_MOD_MASK_1)
        mods |= kModifier_Option;
    return mods;
}

} // namespace

struct X11WindowSystem::Impl {
    struct Menu {
        OS_Window* owner = nullptr;
        zorcore::RefPtr<UI_Popup> popup;
        std::unique_ptr<X11NativeWindow> native;
        int ownerX = 0; // the owner window's origin on the screen when the menu opened
        int ownerY = 0;
    };

    xcb_connection_t* connection = nullptr;
    // The application's connection, handed over: its events come through HandleEvent and the
    // connection stays the application's (never read for events, never closed here).
    bool shared = false;
    xcb_screen_t* screen = nullptr;
    xcb_visualtype_t* visual = nullptr;
    std::string error;
    std::unique_ptr<X11Keyboard> keyboard;
    std::unique_ptr<zorcore::DescriptorWatch> watch;
    zorcore::ExecutorPtr loop;
    std::shared_ptr<Impl*> self; // posted work reaches us only while we live
    // Cairo keeps a device per connection; it must be finished before the connection goes,
    // or a later connection at the same address finds its stale screens.
    cairo_device_t* device = nullptr;

    xcb_atom_t wmProtocols = 0, wmDelete = 0, netWmName = 0, utf8String = 0, netWmType = 0, netWmTypeDialog = 0,
               netWmTypeNormal = 0, netWmTypePopupMenu = 0, netWmState = 0, netWmStateModal = 0, netWmPid = 0,
               clipboard = 0, targets = 0, selectionProperty = 0, text = 0, netWmIcon = 0;

    // The clipboards: an unmapped window of ours owns them and receives the answers of other
    // applications; what we own is kept here to hand out.
    struct PendingPaste {
        xcb_atom_t selection;
        std::function<void(const zorcore::UString&)> done;
    };
    xcb_window_t selectionWindow = 0;
    std::string owned[2];
    bool owns[2] = {false, false};
    std::deque<PendingPaste> pastes;

    std::map<const OS_Window*, std::unique_ptr<X11NativeWindow>> windows;
    std::map<xcb_window_t, OS_Window*> owners; // top-level and menu windows to their toolkit window
    std::unique_ptr<Menu> menu;
    // Screen pixels per unit of the toolkit (1 on ordinary screens, 2 on high-density ones).
    float scale = 1.0f;
    std::deque<xcb_generic_event_t*> pending;
    xcb_window_t lastDestroyed = 0;
    bool paintPosted = false;
    bool drainPosted = false;
    std::uint64_t frames = 0;
    std::uint32_t sequence = 0;

    xcb_timestamp_t lastPressTime = 0;
    xcb_window_t lastPressWindow = 0;
    int lastPressX = 0, lastPressY = 0;
    std::uint32_t lastClickCount = 0;

    void KeepDevice(const X11NativeWindow& native)
    {
        if (!device && native.GetSurface())
            if (cairo_device_t* d = cairo_surface_get_device(native.GetSurface())) {
                device = cairo_device_reference(d);
                // Frames go up as plain image requests, which need no answer: shared-memory
                // uploads would wait for the server to finish the one before, and a timer
                // on this thread would wait with them.
                cairo_xcb_device_debug_cap_xshm_version(device, 0, 0);
            }
    }

    ~Impl()
    {
        for (xcb_generic_event_t* e : pending)
            std::free(e);
    }

    bool Connected() const { return connection && screen && !xcb_connection_has_error(connection); }

    xcb_atom_t Intern(const char* name)
    {
        xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    void SetProperty(xcb_window_t id, xcb_atom_t property, xcb_atom_t type, std::uint8_t format,
                     std::uint32_t count, const void* data)
    {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, type, format, count, data);
    }

    X11NativeWindow* Native(const OS_Window& window) const
    {
        auto it = windows.find(&window);
        return it == windows.end() ? nullptr : it->second.get();
    }

    OS_Window* OwnerOf(xcb_window_t id) const
    {
        auto it = owners.find(id);
        return it == owners.end() ? nullptr : it->second;
    }

    bool Origin(xcb_window_t id, int& x, int& y) const
    {
        XcbReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, screen->root, 0, 0), nullptr));
        if (!reply)
            return false;
        x = reply->dst_x;
        y = reply->dst_y;
        return true;
    }

    void Post(std::function<void(Impl&)> work)
    {
        std::weak_ptr<Impl*> weak = self;
        loop->Post([weak, work = std::move(work)] {
            if (auto alive = weak.lock())
                work(**alive);
        });
    }

    // Events a reply pulled off the socket wait in xcb's queue, where the descriptor does not
    // announce them: look there soon.
    void PostDrain()
    {
        if (drainPosted)
            return;
        drainPosted = true;
        Post([](Impl& impl) {
            impl.drainPosted = false;
            impl.ProcessEvents();
        });
    }

    void SchedulePaint()
    {
        if (paintPosted)
            return;
        paintPosted = true;
        Post([](Impl& impl) {
            impl.paintPosted = false;
            impl.PaintDirty();
        });
    }

    void PaintDirty()
    {
        bool painted = false;
        for (auto& [window, native] : windows) {
            if (!native->NeedsPaint())
                continue;
            native->Paint(*const_cast<OS_Window*>(window), window->UI_GetDrawSupplier());
            ++frames;
            painted = true;
        }
        if (menu && menu->native->NeedsPaint()) {
            const Quillo::FloatRect rect = menu->popup->GetMenuWindowRect();
            MenuDrawable drawable(*menu->popup, rect);
            menu->native->Paint(drawable, menu->owner->UI_GetDrawSupplier());
            ++frames;
            painted = true;
        }
        if (painted) {
            xcb_flush(connection);
            // Cairo asks the server things while it draws; events that came with the answers
            // wait in xcb's queue.
            PostDrain();
        }
    }

    // The size of an X window, from the server; false when the id names no window.
    bool Geometry(xcb_window_t id, int& width, int& height)
    {
        XcbReply<xcb_get_geometry_reply_t> reply(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
        PostDrain();
        if (!reply)
            return false;
        width = reply->width;
        height = reply->height;
        return true;
    }

    // The X window a toolkit window opens over and is transient for, with its size: its open
    // parent's, or the application's own window its parent handle names; 0 when none (also
    // when the application's window has gone meanwhile: the panel then opens on its own).
    xcb_window_t ParentOf(const OS_Window& window, int& width, int& height)
    {
        if (OS_Window* parent = OS_Window::FromPlatformWindow(window.GetParentWindow())) {
            X11NativeWindow* native = Native(*parent);
            if (!native)
                return 0;
            width = native->GetWidth();
            height = native->GetHeight();
            return native->GetID();
        }
        const std::uint32_t foreign = GetForeignX11Window(window.GetParentWindow());
        return foreign && Geometry(foreign, width, height) ? foreign : 0;
    }

    void SetTitle(xcb_window_t id, const zorcore::UString& title)
    {
        const std::string utf8 = zorcore::UTF16to8(title);
        SetProperty(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(utf8.size()), utf8.data());
        SetProperty(id, netWmName, utf8String, 8, static_cast<std::uint32_t>(utf8.size()), utf8.data());
    }

    void Open(OS_Window& window)
    {
        if (Native(window))
            return;
        const Quillo::FloatRect rect = window.UI_GetLocalRect();
        // The window's size in screen pixels: the toolkit's units times the scale.
        const int width = std::max(1, static_cast<int>(std::ceil(rect.width * scale)));
        const int height = std::max(1, static_cast<int>(std::ceil(rect.height * scale)));
        const int screenW = screen->width_in_pixels;
        const int screenH = screen->height_in_pixels;
        // Dialogs centred over their parent; other windows where their rectangle says, or
        // in the middle of the screen.
        int x = (screenW - width) / 2;
        int y = (screenH - height) / 3;
        int pw = 0, ph = 0;
        const xcb_window_t parentID = ParentOf(window, pw, ph);
        int px = 0, py = 0;
        if (parentID && Origin(parentID, px, py)) {
            x = px + (pw - width) / 2;
            y = py + (ph - height) / 3;
            PostDrain();
        } else if (rect.left != 0.0f || rect.top != 0.0f) {
            x = static_cast<int>(rect.left * scale);
            y = static_cast<int>(rect.top * scale);
        }
        x = std::clamp(x, 0, std::max(0, screenW - width));
        y = std::clamp(y, 0, std::max(0, screenH - height));

        auto native = std::make_unique<X11NativeWindow>(connection, *screen, visual, x, y, width, height, false, scale);
        KeepDevice(*native);
        const xcb_window_t id = native->GetID();
        SetTitle(id, window.GetTitle());
        // The application's name and class, each ended by a zero byte.
        std::string wmClass = OS_Application::GetName();
        wmClass.push_back('\0');
        wmClass += OS_Application::GetClassName();
        wmClass.push_back('\0');
        SetProperty(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(wmClass.size()),
                    wmClass.data());
        static const std::vector<std::uint32_t> icon = MakeIcon();
        SetProperty(id, netWmIcon, XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(icon.size()), icon.data());
        SetProperty(id, wmProtocols, XCB_ATOM_ATOM, 32, 1, &wmDelete);
        const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
        SetProperty(id, netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        const auto* dialog = dynamic_cast<const OS_Dialog*>(&window);
        const auto* archived = dynamic_cast<const UI_ArchivedDialog*>(&window);
        const bool fixedSize = dialog && !(archived && archived->IsResizable());
        const xcb_atom_t type = dialog ? netWmTypeDialog : netWmTypeNormal;
        SetProperty(id, netWmType, XCB_ATOM_ATOM, 32, 1, &type);
        if (parentID) {
            SetProperty(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &parentID);
        }
        if (dialog && dialog->IsModalRunning())
            SetProperty(id, netWmState, XCB_ATOM_ATOM, 32, 1, &netWmStateModal);
        // Dialogs keep the size of their layout; other windows may grow.
        std::uint32_t hints[18] = {};
        hints[0] = kHintPosition | kHintSize | kHintMinSize | (fixedSize ? kHintMaxSize : 0u);
        hints[1] = static_cast<std::uint32_t>(x);
        hints[2] = static_cast<std::uint32_t>(y);
        hints[3] = static_cast<std::uint32_t>(width);
        hints[4] = static_cast<std::uint32_t>(height);
        const bool fixedMinimum = dialog && fixedSize;
        hints[5] = static_cast<std::uint32_t>(
            fixedMinimum ? width
                         : (window.GetMinimumWidth() > 0 ? static_cast<int>(std::ceil(window.GetMinimumWidth() * scale))
                                                         : std::min(width, dialog ? width : 200)));
        hints[6] = static_cast<std::uint32_t>(
            fixedMinimum ? height
                         : (window.GetMinimumHeight() > 0 ? static_cast<int>(std::ceil(window.GetMinimumHeight() * scale))
                                                          : std::min(height, dialog ? height : 150)));
        // The largest size: the screen for a window that may grow, else its own.
        hints[7] = static_cast<std::uint32_t>(fixedSize ? width : screenW);
        hints[8] = static_cast<std::uint32_t>(fixedSize ? height : screenH);
        SetProperty(id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        owners[id] = &window;
        windows[&window] = std::move(native);
        xcb_map_window(connection, id);
        SchedulePaint();
        xcb_flush(connection);
        PostDrain();
    }

    void Close(OS_Window& window)
    {
        if (menu && menu->owner == &window)
            CloseMenu();
        auto it = windows.find(&window);
        if (it == windows.end())
            return;
        lastDestroyed = it->second->GetID();
        owners.erase(it->second->GetID());
        windows.erase(it);
        // The keyboard goes back to the window the dialog came from (the application's own
        // too: an error for one that has gone meanwhile is read and dropped with the events).
        if (OS_Window* parent = OS_Window::FromPlatformWindow(window.GetParentWindow())) {
            if (X11NativeWindow* parentNative = Native(*parent))
                xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, parentNative->GetID(), XCB_CURRENT_TIME);
        } else if (const std::uint32_t foreign = GetForeignX11Window(window.GetParentWindow())) {
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, foreign, XCB_CURRENT_TIME);
        }
        xcb_flush(connection);
    }

    bool OpenMenu(OS_Window& window, UI_Popup& popup)
    {
        if (menu)
            CloseMenu();
        X11NativeWindow* owner = Native(window);
        int ox = 0, oy = 0;
        if (!owner || !Origin(owner->GetID(), ox, oy))
            return false;
        PostDrain();
        // The screen, in the window's coordinates.
        popup.PlaceMenuWithin({-ox / scale, -oy / scale, screen->width_in_pixels / scale,
                               screen->height_in_pixels / scale});
        const Quillo::FloatRect rect = popup.GetMenuWindowRect();
        const int width = std::max(1, static_cast<int>(std::ceil(rect.width * scale)));
        const int height = std::max(1, static_cast<int>(std::ceil(rect.height * scale)));
        const int x = ox + static_cast<int>(std::lround(rect.left * scale));
        const int y = oy + static_cast<int>(std::lround(rect.top * scale));

        auto state = std::make_unique<Menu>();
        state->owner = &window;
        state->popup = &popup;
        state->ownerX = ox;
        state->ownerY = oy;
        state->native = std::make_unique<X11NativeWindow>(connection, *screen, visual, x, y, width, height, true, scale);
        const xcb_window_t id = state->native->GetID();
        SetProperty(id, netWmType, XCB_ATOM_ATOM, 32, 1, &netWmTypePopupMenu);
        const xcb_window_t ownerID = owner->GetID();
        SetProperty(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerID);
        owners[id] = &window;
        xcb_map_window(connection, id);
        // Every click, also outside the application, comes to us while the menu is open, so
        // that one outside closes it.
        const xcb_grab_pointer_cookie_t grab = xcb_grab_pointer(
            connection, 1, id,
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
        xcb_discard_reply(connection, grab.sequence);
        menu = std::move(state);
        SchedulePaint();
        xcb_flush(connection);
        return true;
    }

    void CloseMenu()
    {
        if (!menu)
            return;
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        lastDestroyed = menu->native->GetID();
        owners.erase(menu->native->GetID());
        menu.reset();
        xcb_flush(connection);
    }

    void Invalidate(const OS_Window& window)
    {
        X11NativeWindow* native = Native(window);
        if (!native)
            return;
        native->SetNeedsPaint();
        if (menu && menu->owner == &window)
            menu->native->SetNeedsPaint();
        SchedulePaint();
    }

    // The window an input event belongs to and its point in that window's coordinates.
    OS_Window* PointerTarget(xcb_window_t event, std::int16_t ex, std::int16_t ey, std::int16_t rootX,
                             std::int16_t rootY, Quillo::FloatPoint& point) const
    {
        if (menu) {
            // While the menu holds the pointer, everything goes to its window, from wherever.
            point = {(rootX - menu->ownerX) / scale, (rootY - menu->ownerY) / scale};
            return menu->owner;
        }
        point = {ex / scale, ey / scale};
        return OwnerOf(event);
    }

    void DeliverMouse(OS_Window* window, MouseEventKind kind, Quillo::FloatPoint point, std::uint16_t state,
                      std::uint32_t clicks, float wheel = 0.0f, std::uint32_t button = 1)
    {
        if (!window)
            return;
        Hold hold(window);
        PlatformEvent os{window->GetPlatformWindow(), point, ++sequence};
        WindowBackend::Deliver(*window, MouseEvent(kind, os, ModifiersOf(state), clicks, wheel, button));
    }

    xcb_atom_t SelectionAtom(ClipboardKind kind) const
    {
        return kind == kClipboard_Primary ? static_cast<xcb_atom_t>(XCB_ATOM_PRIMARY) : clipboard;
    }

    xcb_window_t SelectionWindow()
    {
        if (!selectionWindow) {
            selectionWindow = xcb_generate_id(connection);
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, selectionWindow, screen->root, -10, -10, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        }
        return selectionWindow;
    }

    void SetSelection(ClipboardKind kind, const zorcore::UString& value)
    {
        const int index = kind == kClipboard_Primary ? 1 : 0;
        owned[index] = zorcore::UTF16to8(value);
        owns[index] = true;
        xcb_set_selection_owner(connection, SelectionWindow(), SelectionAtom(kind), XCB_CURRENT_TIME);
        xcb_flush(connection);
    }

    void RequestSelection(ClipboardKind kind, const std::function<void(const zorcore::UString&)>& done)
    {
        const int index = kind == kClipboard_Primary ? 1 : 0;
        if (owns[index]) {
            done(zorcore::UTF8to16(owned[index]));
            return;
        }
        // The server answers for an owner that is gone; an owner that never answers leaves
        // this paste waiting and holds up no other.
        xcb_convert_selection(connection, SelectionWindow(), SelectionAtom(kind), utf8String, selectionProperty,
                              XCB_CURRENT_TIME);
        pastes.push_back({SelectionAtom(kind), done});
        xcb_flush(connection);
    }

    void HandleSelectionNotify(const xcb_selection_notify_event_t* e)
    {
        auto it = std::find_if(pastes.begin(), pastes.end(),
                               [e](const PendingPaste& p) { return p.selection == e->selection; });
        if (it == pastes.end())
            return;
        std::function<void(const zorcore::UString&)> done = std::move(it->done);
        pastes.erase(it);
        zorcore::UString value;
        if (e->property != XCB_ATOM_NONE) {
            // A clipboard of up to 1 MB is read at once; a larger one (sent in increments) is refused.
            XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                connection, xcb_get_property(connection, 1, selectionWindow, e->property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 18),
                nullptr));
            if (reply && reply->format == 8 && (reply->type == utf8String || reply->type == XCB_ATOM_STRING ||
                                                reply->type == text)) {
                const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
                const std::string bytes(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
                if (reply->type == XCB_ATOM_STRING) {
                    for (unsigned char c : bytes)
                        value.push_back(static_cast<char16_t>(c)); // Latin-1
                } else {
                    value = zorcore::UTF8to16(bytes);
                }
            }
            PostDrain();
        }
        done(value);
    }

    void HandleSelectionRequest(const xcb_selection_request_event_t* e)
    {
        xcb_selection_notify_event_t answer{};
        answer.response_type = XCB_SELECTION_NOTIFY;
        answer.time = e->time;
        answer.requestor = e->requestor;
        answer.selection = e->selection;
        answer.target = e->target;
        answer.property = XCB_ATOM_NONE;
        const int index = e->selection == XCB_ATOM_PRIMARY ? 1 : (e->selection == clipboard ? 0 : -1);
        // Old clients name no property: the target is then the property.
        const xcb_atom_t property = e->property != XCB_ATOM_NONE ? e->property : e->target;
        if (index >= 0 && owns[index]) {
            if (e->target == targets) {
                const xcb_atom_t offered[] = {targets, utf8String, text, XCB_ATOM_STRING};
                SetProperty(e->requestor, property, XCB_ATOM_ATOM, 32, 4, offered);
                answer.property = property;
            } else if (e->target == utf8String || e->target == text) {
                const std::string& bytes = owned[index];
                SetProperty(e->requestor, property, utf8String, 8, static_cast<std::uint32_t>(bytes.size()), bytes.data());
                answer.property = property;
            } else if (e->target == XCB_ATOM_STRING) {
                std::string latin1;
                for (char16_t c : zorcore::UTF8to16(owned[index]))
                    latin1.push_back(c < 0x100 ? static_cast<char>(c) : '?');
                SetProperty(e->requestor, property, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(latin1.size()),
                            latin1.data());
                answer.property = property;
            }
        }
        xcb_send_event(connection, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
        xcb_flush(connection);
    }

    void HandleButton(const xcb_button_press_event_t* e, bool press)
    {
        Quillo::FloatPoint point;
        OS_Window* window = PointerTarget(e->event, e->event_x, e->event_y, e->root_x, e->root_y, point);
        if (e->detail == 4 || e->detail == 5) {
            if (press)
                DeliverMouse(window, kMouseEvent_Wheel, point, e->state, 0, e->detail == 4 ? -kWheelRows : kWheelRows);
            return;
        }
        if (e->detail == 2) {
            if (press)
                DeliverMouse(window, kMouseEvent_Down, point, e->state, 1, 0.0f, 2);
            return;
        }
        if (e->detail != 1)
            return;
        if (!press) {
            DeliverMouse(window, kMouseEvent_Up, point, e->state, lastClickCount ? lastClickCount : 1);
            return;
        }
        const bool again = lastClickCount == 1 && e->event == lastPressWindow &&
                           static_cast<std::uint32_t>(e->time - lastPressTime) <= kDoubleClickMs &&
                           std::abs(e->root_x - lastPressX) <= kDoubleClickSlop &&
                           std::abs(e->root_y - lastPressY) <= kDoubleClickSlop;
        lastClickCount = again ? 2 : 1;
        lastPressTime = e->time;
        lastPressWindow = e->event;
        lastPressX = e->root_x;
        lastPressY = e->root_y;
        DeliverMouse(window, kMouseEvent_Down, point, e->state, lastClickCount);
    }

    void HandleKey(const xcb_key_press_event_t* e, bool press)
    {
        KeyboardEvent key(kKeyboardEvent_KeyUp, kKeyboardCode_None);
        if (!keyboard || !keyboard->Translate(e->detail, press, key))
            return;
        OS_Window* window = menu ? menu->owner : OwnerOf(e->event);
        if (!window)
            return;
        Hold hold(window);
        WindowBackend::Deliver(*window, key);
    }

    void Handle(xcb_generic_event_t* event)
    {
        const std::uint8_t type = event->response_type & 0x7F;
        if (keyboard && type == keyboard->GetFirstEvent()) {
            keyboard->HandleXkbEvent(event);
            return;
        }
        switch (type) {
        case XCB_EXPOSE: {
            const auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
            if (e->count != 0)
                break;
            OS_Window* window = OwnerOf(e->window);
            X11NativeWindow* native = nullptr;
            if (menu && menu->native->GetID() == e->window)
                native = menu->native.get();
            else if (window)
                native = Native(*window);
            if (native && (native->NeedsPaint() || !native->Repaint())) {
                native->SetNeedsPaint();
                SchedulePaint();
            }
            xcb_flush(connection);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            OS_Window* window = OwnerOf(e->window);
            X11NativeWindow* native = window ? Native(*window) : nullptr;
            if (!native || native->GetID() != e->window)
                break;
            // Without a window manager nobody holds the window to its minimum: we do, so
            // that its controls are never cut.
            const int minW = static_cast<int>(std::ceil(window->GetMinimumWidth() * scale));
            const int minH = static_cast<int>(std::ceil(window->GetMinimumHeight() * scale));
            if (e->width < minW || e->height < minH) {
                const std::uint32_t size[] = {static_cast<std::uint32_t>(std::max<int>(e->width, minW)),
                                              static_cast<std::uint32_t>(std::max<int>(e->height, minH))};
                xcb_configure_window(connection, e->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                xcb_flush(connection);
                break;
            }
            if (native->GetWidth() != e->width || native->GetHeight() != e->height) {
                native->SetSize(e->width, e->height);
                Hold hold(window);
                const Quillo::FloatRect r = window->UI_GetLocalRect();
                window->UI_SetLocalRect({r.left, r.top, e->width / scale, e->height / scale});
                Invalidate(*window);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            OS_Window* window = OwnerOf(e->window);
            X11NativeWindow* native = window ? Native(*window) : nullptr;
            // A new top-level window takes the keyboard (there may be no window manager).
            if (native && native->GetID() == e->window) {
                native->SetMapped(true);
                xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, e->window, XCB_CURRENT_TIME);
                xcb_flush(connection);
            }
            break;
        }
        case XCB_BUTTON_PRESS:
            HandleButton(reinterpret_cast<xcb_button_press_event_t*>(event), true);
            break;
        case XCB_BUTTON_RELEASE:
            HandleButton(reinterpret_cast<xcb_button_press_event_t*>(event), false);
            break;
        case XCB_MOTION_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            Quillo::FloatPoint point;
            OS_Window* window = PointerTarget(e->event, e->event_x, e->event_y, e->root_x, e->root_y, point);
            DeliverMouse(window, kMouseEvent_Move, point, e->state, (e->state & XCB_BUTTON_MASK_1) ? 1u : 0u);
            break;
        }
        case XCB_KEY_PRESS:
            HandleKey(reinterpret_cast<xcb_key_press_event_t*>(event), true);
            break;
        case XCB_KEY_RELEASE:
            HandleKey(reinterpret_cast<xcb_key_press_event_t*>(event), false);
            break;
        case XCB_SELECTION_NOTIFY:
            HandleSelectionNotify(reinterpret_cast<xcb_selection_notify_event_t*>(event));
            break;
        case XCB_SELECTION_REQUEST:
            HandleSelectionRequest(reinterpret_cast<xcb_selection_request_event_t*>(event));
            break;
        case XCB_SELECTION_CLEAR: {
            const auto* e = reinterpret_cast<xcb_selection_clear_event_t*>(event);
            if (e->selection == XCB_ATOM_PRIMARY)
                owns[1] = false;
            else if (e->selection == clipboard)
                owns[0] = false;
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
            OS_Window* window = OwnerOf(e->window);
            // A modal run blocks the other windows' close boxes too.
            const OS_Dialog* front = OS_Dialog::GetFrontModal();
            if (window && e->type == wmProtocols && e->format == 32 && e->data.data32[0] == wmDelete &&
                (!front || front == window)) {
                Hold hold(window);
                window->OS_CloseRequested();
            }
            break;
        }
        default:
            break;
        }
    }

    // Whether an event of the application's connection is about one of our windows (or the
    // keyboard, which the application hears as well).
    bool IsOurs(const xcb_generic_event_t* event, bool& alsoTheApplications) const
    {
        alsoTheApplications = false;
        const std::uint8_t type = event->response_type & 0x7F;
        if (keyboard && type == keyboard->GetFirstEvent()) {
            alsoTheApplications = true;
            return true;
        }
        xcb_window_t window = 0;
        switch (type) {
        case XCB_EXPOSE:
            window = reinterpret_cast<const xcb_expose_event_t*>(event)->window;
            break;
        case XCB_CONFIGURE_NOTIFY:
            window = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
            break;
        case XCB_MAP_NOTIFY:
            window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            break;
        case XCB_UNMAP_NOTIFY:
            window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            window = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        case XCB_DESTROY_NOTIFY:
            window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
            break;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            window = reinterpret_cast<const xcb_button_press_event_t*>(event)->event;
            break;
        case XCB_MOTION_NOTIFY:
            window = reinterpret_cast<const xcb_motion_notify_event_t*>(event)->event;
            break;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            window = reinterpret_cast<const xcb_key_press_event_t*>(event)->event;
            break;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            window = reinterpret_cast<const xcb_focus_in_event_t*>(event)->event;
            break;
        case XCB_CLIENT_MESSAGE:
            window = reinterpret_cast<const xcb_client_message_event_t*>(event)->window;
            break;
        case XCB_SELECTION_NOTIFY:
            window = reinterpret_cast<const xcb_selection_notify_event_t*>(event)->requestor;
            break;
        case XCB_SELECTION_REQUEST:
            window = reinterpret_cast<const xcb_selection_request_event_t*>(event)->owner;
            break;
        case XCB_SELECTION_CLEAR:
            window = reinterpret_cast<const xcb_selection_clear_event_t*>(event)->owner;
            break;
        default:
            return false;
        }
        if (window != 0 && window == selectionWindow)
            return true;
        // A destroyed window has left owners already; its last events are still ours.
        return OwnerOf(window) != nullptr || window == lastDestroyed;
    }

    static bool IsMotion(const xcb_generic_event_t* e) { return (e->response_type & 0x7F) == XCB_MOTION_NOTIFY; }

    // Reads what the server sent and handles it in order. A handler may run a modal loop or
    // a drag that comes back here; the queue is shared, so the older events still go first.
    void ProcessEvents()
    {
        if (!connection)
            return;
        while (xcb_generic_event_t* e = shared ? nullptr : xcb_poll_for_event(connection))
            pending.push_back(e);
        while (!pending.empty()) {
            xcb_generic_event_t* e = pending.front();
            pending.pop_front();
            // Of a run of pointer moves only the last matters.
            if (IsMotion(e) && !pending.empty() && IsMotion(pending.front())) {
                std::free(e);
                continue;
            }
            try {
                Handle(e);
            } catch (...) {
                std::free(e);
                throw;
            }
            std::free(e);
            // Events that arrived meanwhile queue behind the older ones.
            while (xcb_generic_event_t* more = shared ? nullptr : xcb_poll_for_event(connection))
                pending.push_back(more);
        }
        if (xcb_connection_has_error(connection) && watch) {
            error = "the connection to the X server broke";
            watch.reset();
        }
    }

    // ZORUI_SCALE when set (1 to 4), else the X resources' Xft.dpi over 96, in quarters.
    float ReadScale()
    {
        const auto sane = [](double v) { return v >= 1.0 && v <= 4.0; };
        if (const char* env = std::getenv("ZORUI_SCALE"); env && *env) {
            char* end = nullptr;
            const double v = std::strtod(env, &end);
            if (end && *end == '\0' && sane(v))
                return static_cast<float>(v);
        }
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1u << 14),
            nullptr));
        if (!reply)
            return 1.0f;
        const std::string resources(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                    static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        for (std::size_t at = 0; at < resources.size();) {
            std::size_t end = resources.find('\n', at);
            if (end == std::string::npos)
                end = resources.size();
            const std::string line = resources.substr(at, end - at);
            at = end + 1;
            if (line.rfind("Xft.dpi:", 0) != 0)
                continue;
            const double dpi = std::strtod(line.c_str() + 8, nullptr);
            const double v = std::round(dpi / 96.0 * 4.0) / 4.0;
            return sane(v) ? static_cast<float>(v) : 1.0f;
        }
        return 1.0f;
    }

    void SyncServer()
    {
        XcbReply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    std::unique_ptr<Quillo::ImageSurface> Capture(xcb_drawable_t drawable, int width, int height)
    {
        if (width <= 0 || height <= 0)
            return nullptr;
        XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), ~0u),
            nullptr));
        PostDrain();
        if (!reply)
            return nullptr;
        int bpp = 0;
        int pad = 32;
        const xcb_setup_t* setup = xcb_get_setup(connection);
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
            if (it.data->depth == reply->depth) {
                bpp = it.data->bits_per_pixel;
                pad = it.data->scanline_pad;
            }
        if (bpp != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return nullptr; // only the common 24-bit true colour layout
        const int stride = ((width * bpp + pad - 1) / pad) * pad / 8;
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        if (xcb_get_image_data_length(reply.get()) < stride * height)
            return nullptr;
        auto image = std::make_unique<Quillo::ImageSurface>(width, height);
        if (!image->IsValid())
            return nullptr;
        auto* surface = static_cast<cairo_surface_t*>(image->NativeSurface());
        cairo_surface_flush(surface);
        std::uint8_t* out = cairo_image_surface_get_data(surface);
        const int outStride = cairo_image_surface_get_stride(surface);
        for (int row = 0; row < height; ++row) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
            auto* dst = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(row) * outStride);
            for (int column = 0; column < width; ++column)
                dst[column] = (src[column] & 0x00FFFFFFu) | 0xFF000000u;
        }
        cairo_surface_mark_dirty(surface);
        return image;
    }
};

X11WindowSystem::X11WindowSystem(const std::string& display) : impl_(std::make_unique<Impl>())
{
    impl_->self = std::make_shared<Impl*>(impl_.get());
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        impl_->error = "cannot open the X display " + (display.empty() ? std::string("$DISPLAY") : display);
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    Connect(connection, screenNumber);
}

X11WindowSystem::X11WindowSystem(xcb_connection_t* connection, int screenNumber) : impl_(std::make_unique<Impl>())
{
    impl_->self = std::make_shared<Impl*>(impl_.get());
    impl_->shared = true;
    if (!connection || xcb_connection_has_error(connection)) {
        impl_->error = "the application's X connection is broken";
        return;
    }
    Connect(connection, screenNumber);
}

void X11WindowSystem::Connect(xcb_connection_t* connection, int screenNumber)
{
    impl_->connection = connection;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; roots.rem && i < screenNumber; ++i)
        xcb_screen_next(&roots);
    impl_->screen = roots.rem ? roots.data : nullptr;
    if (impl_->screen)
        for (auto depths = xcb_screen_allowed_depths_iterator(impl_->screen); depths.rem && !impl_->visual;
             xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == impl_->screen->root_visual) {
                    impl_->visual = visuals.data;
                    break;
                }
    if (!impl_->screen || !impl_->visual) {
        impl_->error = "the X display has no usable screen";
        if (!impl_->shared)
            xcb_disconnect(connection);
        impl_->connection = nullptr;
        impl_->screen = nullptr;
        return;
    }
    Impl& i = *impl_;
    i.wmProtocols = i.Intern("WM_PROTOCOLS");
    i.wmDelete = i.Intern("WM_DELETE_WINDOW");
    i.netWmName = i.Intern("_NET_WM_NAME");
    i.utf8String = i.Intern("UTF8_STRING");
    i.netWmType = i.Intern("_NET_WM_WINDOW_TYPE");
    i.netWmTypeDialog = i.Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    i.netWmTypeNormal = i.Intern("_NET_WM_WINDOW_TYPE_NORMAL");
    i.netWmTypePopupMenu = i.Intern("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    i.netWmState = i.Intern("_NET_WM_STATE");
    i.netWmStateModal = i.Intern("_NET_WM_STATE_MODAL");
    i.netWmPid = i.Intern("_NET_WM_PID");
    i.clipboard = i.Intern("CLIPBOARD");
    i.targets = i.Intern("TARGETS");
    i.selectionProperty = i.Intern("ZORUI_SELECTION");
    i.text = i.Intern("TEXT");
    i.netWmIcon = i.Intern("_NET_WM_ICON");
    i.scale = i.ReadScale();
    i.keyboard = std::make_unique<X11Keyboard>(connection);
    i.loop = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    std::weak_ptr<Impl*> weak = i.self;
    if (!i.shared)
        i.watch = std::make_unique<zorcore::DescriptorWatch>(xcb_get_file_descriptor(connection), [weak] {
            if (auto alive = weak.lock())
                (*alive)->ProcessEvents();
        });
    WindowBackend::SetCurrent(this);
    i.PostDrain();
}

X11WindowSystem::~X11WindowSystem()
{
    if (WindowBackend::Current() == this)
        WindowBackend::SetCurrent(nullptr);
    impl_->self.reset();
    impl_->watch.reset();
    impl_->menu.reset();
    impl_->windows.clear();
    impl_->pastes.clear();
    if (impl_->selectionWindow && impl_->Connected())
        xcb_destroy_window(impl_->connection, impl_->selectionWindow);
    impl_->keyboard.reset();
    if (impl_->device) {
        cairo_device_finish(impl_->device);
        cairo_device_destroy(impl_->device);
        impl_->device = nullptr;
    }
    if (impl_->connection) {
        xcb_flush(impl_->connection);
        if (!impl_->shared)
            xcb_disconnect(impl_->connection);
    }
}

bool X11WindowSystem::HandleEvent(const void* event)
{
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    bool alsoTheApplications = false;
    if (!e || !impl_->shared || !impl_->Connected() || !impl_->IsOurs(e, alsoTheApplications))
        return false;
    // Queued behind what is pending, so that a handler running a modal loop that forwards
    // more events sees them in order.
    auto* copy = static_cast<xcb_generic_event_t*>(std::malloc(sizeof(xcb_generic_event_t)));
    if (!copy)
        return false;
    std::memcpy(copy, e, sizeof(xcb_generic_event_t));
    impl_->pending.push_back(copy);
    impl_->ProcessEvents();
    return !alsoTheApplications;
}

bool X11WindowSystem::UsesApplicationConnection() const
{
    return impl_->shared;
}

bool X11WindowSystem::IsConnected() const
{
    return impl_->Connected();
}

const std::string& X11WindowSystem::GetError() const
{
    return impl_->error;
}

float X11WindowSystem::GetScale() const
{
    return impl_->scale;
}

int X11WindowSystem::GetScreenWidth() const
{
    return impl_->screen ? impl_->screen->width_in_pixels : 0;
}

int X11WindowSystem::GetScreenHeight() const
{
    return impl_->screen ? impl_->screen->height_in_pixels : 0;
}

std::uint32_t X11WindowSystem::GetNativeWindow(const OS_Window& window) const
{
    X11NativeWindow* native = impl_->Native(window);
    return native ? native->GetID() : 0;
}

std::uint32_t X11WindowSystem::GetNativeWindow(HWND handle) const
{
    if (const std::uint32_t foreign = GetForeignX11Window(handle))
        return foreign;
    const OS_Window* window = OS_Window::FromPlatformWindow(handle);
    return window ? GetNativeWindow(*window) : 0;
}

std::uint32_t X11WindowSystem::GetMenuNativeWindow(const OS_Window& window) const
{
    return impl_->menu && impl_->menu->owner == &window ? impl_->menu->native->GetID() : 0;
}

bool X11WindowSystem::IsMapped(const OS_Window& window) const
{
    X11NativeWindow* native = impl_->Native(window);
    return native && native->IsMapped();
}

bool X11WindowSystem::GetScreenOrigin(const OS_Window& window, int& x, int& y) const
{
    X11NativeWindow* native = impl_->Native(window);
    if (!native || !impl_->Origin(native->GetID(), x, y))
        return false;
    impl_->PostDrain();
    return true;
}

void X11WindowSystem::Sync()
{
    if (!impl_->Connected())
        return;
    impl_->PaintDirty();
    impl_->ProcessEvents();
    impl_->PaintDirty();
    impl_->SyncServer();
    impl_->ProcessEvents();
}

std::unique_ptr<Quillo::ImageSurface> X11WindowSystem::CaptureWindow(const OS_Window& window)
{
    X11NativeWindow* native = impl_->Native(window);
    if (!native)
        return nullptr;
    Sync();
    return impl_->Capture(native->GetID(), native->GetWidth(), native->GetHeight());
}

std::unique_ptr<Quillo::ImageSurface> X11WindowSystem::CaptureScreen()
{
    if (!impl_->Connected())
        return nullptr;
    Sync();
    return impl_->Capture(impl_->screen->root, impl_->screen->width_in_pixels, impl_->screen->height_in_pixels);
}

std::unique_ptr<Quillo::ImageSurface> X11WindowSystem::CaptureNativeWindow(std::uint32_t window)
{
    if (!impl_->Connected() || window == 0)
        return nullptr;
    Sync();
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(impl_->connection, xcb_get_geometry(impl_->connection, window), nullptr));
    if (!geometry)
        return nullptr;
    return impl_->Capture(window, geometry->width, geometry->height);
}

bool X11WindowSystem::SendKey(const OS_Window& window, std::uint32_t keysym)
{
    X11NativeWindow* native = impl_->Native(window);
    const std::uint8_t keycode = impl_->keyboard ? impl_->keyboard->KeycodeFor(keysym) : 0;
    if (!native || keycode == 0)
        return false;
    for (const std::uint8_t type : {std::uint8_t(XCB_KEY_PRESS), std::uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = keycode;
        event.time = XCB_CURRENT_TIME;
        event.root = impl_->screen->root;
        event.event = native->GetID();
        event.child = XCB_NONE;
        event.same_screen = 1;
        xcb_send_event(impl_->connection, 0, native->GetID(),
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(impl_->connection);
    return true;
}

std::uint64_t X11WindowSystem::GetFrameCount() const
{
    return impl_->frames;
}

void X11WindowSystem::WindowOpened(OS_Window& window)
{
    if (impl_->Connected())
        impl_->Open(window);
}

void X11WindowSystem::WindowClosed(OS_Window& window)
{
    if (impl_->Connected())
        impl_->Close(window);
}

void X11WindowSystem::WindowInvalidated(OS_Window& window)
{
    if (impl_->Connected())
        impl_->Invalidate(window);
}

bool X11WindowSystem::CheckForeignWindow(std::uint32_t xid, std::string& whyNot)
{
    if (!impl_->Connected()) {
        whyNot = "no X server to find window " + std::to_string(xid) + " on";
        return false;
    }
    int width = 0, height = 0;
    if (!impl_->Geometry(xid, width, height)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", xid);
        whyNot = std::string("X11 id ") + hex + " names no window on the display";
        return false;
    }
    return true;
}

bool X11WindowSystem::SetClipboardText(ClipboardKind kind, const zorcore::UString& text)
{
    if (!impl_->Connected())
        return false;
    impl_->SetSelection(kind, text);
    return true;
}

bool X11WindowSystem::RequestClipboardText(ClipboardKind kind,
                                           const std::function<void(const zorcore::UString&)>& done)
{
    if (!impl_->Connected())
        return false;
    impl_->RequestSelection(kind, done);
    return true;
}

bool X11WindowSystem::MenuOpened(OS_Window& window, UI_Popup& popup)
{
    return impl_->Connected() && impl_->OpenMenu(window, popup);
}

void X11WindowSystem::MenuClosed(OS_Window& window, UI_Popup&)
{
    if (impl_->menu && impl_->menu->owner == &window)
        impl_->CloseMenu();
}

} // namespace zorui
