#pragma once

#include <zorui/KeyboardEvent.h>

#include <xcb/xcb.h>

#include <cstdint>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace zorui {

// The keyboard of an X connection through xkbcommon: the server's keymap and the state of
// its modifiers and layout, kept current from the XKB extension's events, so that a key
// press turns into the toolkit's key code and character as the user's layout says.
class X11Keyboard {
public:
    explicit X11Keyboard(xcb_connection_t* connection);
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    bool IsValid() const { return state_ != nullptr; }
    // The first event number of the XKB extension; its events all carry it.
    std::uint8_t GetFirstEvent() const { return firstEvent_; }
    // An XKB event: a new keymap, or changed modifiers.
    void HandleXkbEvent(const xcb_generic_event_t* event);
    // The toolkit's view of a key press or release; false for keys it has no use for
    // (modifier keys alone, function keys) and for the keys of a compose sequence until its
    // last, which gives the composed character (dead keys and the Compose key, after the
    // locale's compose table).
    bool Translate(std::uint8_t keycode, bool press, KeyboardEvent& out);

    // The key that gives the keysym without modifiers; 0 when no key does.
    std::uint8_t KeycodeFor(std::uint32_t keysym) const;

private:
    void LoadKeymap();
    void LoadComposeTable();

    xcb_connection_t* connection_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_compose_table* composeTable_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
    std::int32_t device_ = -1;
    std::uint8_t firstEvent_ = 0;
};

} // namespace zorui
