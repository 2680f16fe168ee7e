#include "X11Keyboard.h"

// xcb's XKB header names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>

namespace zorui {

namespace {
// The XKB events every XKB event shares the start of.
struct XkbAnyEvent {
    std::uint8_t response_type;
    std::uint8_t xkbType;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    std::uint8_t deviceID;
};
} // namespace

X11Keyboard::X11Keyboard(xcb_connection_t* connection) : connection_(connection)
{
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint8_t baseError = 0;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &firstEvent_,
                                     &baseError))
        return;
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_)
        return;
    device_ = xkb_x11_get_core_keyboard_device_id(connection);
    if (device_ < 0)
        return;
    // A new keymap (xdotool types characters by remapping a spare key), and modifier changes.
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                   XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                   XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                   XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events(connection, static_cast<xcb_xkb_device_spec_t>(device_), events, 0, events, mapParts,
                          mapParts, nullptr);
    LoadKeymap();
    LoadComposeTable();
}

void X11Keyboard::LoadComposeTable()
{
    // The locale the user runs in names the table, as for every X application; the C locale
    // has none on most systems, so the UTF-8 table of the common default is the fallback.
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value) {
            locale = value;
            break;
        }
    if (locale.empty())
        if (const char* current = std::setlocale(LC_CTYPE, nullptr))
            locale = current;
    for (const std::string& name : {locale, std::string("en_US.UTF-8")}) {
        if (name.empty())
            continue;
        composeTable_ = xkb_compose_table_new_from_locale(context_, name.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
        if (composeTable_)
            break;
    }
    if (composeTable_)
        compose_ = xkb_compose_state_new(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
}

X11Keyboard::~X11Keyboard()
{
    xkb_compose_state_unref(compose_);
    xkb_compose_table_unref(composeTable_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

void X11Keyboard::LoadKeymap()
{
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_, connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return; // keep the one we had
    xkb_state* state = xkb_x11_state_new_from_device(keymap, connection_, device_);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
}

void X11Keyboard::HandleXkbEvent(const xcb_generic_event_t* event)
{
    if (!context_)
        return;
    const auto* any = reinterpret_cast<const XkbAnyEvent*>(event);
    if (static_cast<std::int32_t>(any->deviceID) != device_)
        return;
    switch (any->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        LoadKeymap();
        break;
    case XCB_XKB_STATE_NOTIFY: {
        if (!state_)
            break;
        const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        xkb_state_update_mask(state_, state->baseMods, state->latchedMods, state->lockedMods,
                              static_cast<xkb_layout_index_t>(state->baseGroup),
                              static_cast<xkb_layout_index_t>(state->latchedGroup),
                              static_cast<xkb_layout_index_t>(state->lockedGroup));
        break;
    }
    default:
        break;
    }
}

std::uint8_t X11Keyboard::KeycodeFor(std::uint32_t keysym) const
{
    if (!keymap_)
        return 0;
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap_), 255);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_); key <= last; ++key) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap_, key, 0, 0, &syms);
        for (int i = 0; i < count; ++i)
            if (syms[i] == keysym)
                return static_cast<std::uint8_t>(key);
    }
    return 0;
}

bool X11Keyboard::Translate(std::uint8_t keycode, bool press, KeyboardEvent& out)
{
    if (!state_)
        return false;
    xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, keycode);
    std::uint32_t composed = 0;
    if (compose_ && press && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(compose_)) {
        case XKB_COMPOSE_COMPOSING:
            return false; // the sequence goes on
        case XKB_COMPOSE_CANCELLED:
            xkb_compose_state_reset(compose_);
            return false;
        case XKB_COMPOSE_COMPOSED: {
            const xkb_keysym_t result = xkb_compose_state_get_one_sym(compose_);
            char utf8[64] = {};
            xkb_compose_state_get_utf8(compose_, utf8, sizeof utf8);
            xkb_compose_state_reset(compose_);
            if (result != XKB_KEY_NoSymbol) {
                sym = result;
            } else {
                // A result of several characters, or of one without a keysym: its first
                // character (the toolkit types one at a time).
                const unsigned char* u = reinterpret_cast<const unsigned char*>(utf8);
                if (u[0] < 0x80) composed = u[0];
                else if ((u[0] & 0xE0) == 0xC0) composed = ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
                else if ((u[0] & 0xF0) == 0xE0) composed = ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
                if (composed == 0)
                    return false;
                sym = XKB_KEY_VoidSymbol; // no named key: the character below
            }
            break;
        }
        case XKB_COMPOSE_NOTHING:
        default:
            break;
        }
    }
    ModifierFlags mods = kModifier_None;
    if (xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= kModifier_Shift;
    if (xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= kModifier_Command;
    if (xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= kModifier_Option;
    KeyboardCode code = kKeyboardCode_None;
    char16_t character = 0;
    switch (sym) {
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
        code = kKeyboardCode_Tab;
        break;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
        code = kKeyboardCode_Enter;
        break;
    case XKB_KEY_Escape: code = kKeyboardCode_Escape; break;
    case XKB_KEY_Up: case XKB_KEY_KP_Up: code = kKeyboardCode_UpArrow; break;
    case XKB_KEY_Down: case XKB_KEY_KP_Down: code = kKeyboardCode_DownArrow; break;
    case XKB_KEY_Left: case XKB_KEY_KP_Left: code = kKeyboardCode_LeftArrow; break;
    case XKB_KEY_Right: case XKB_KEY_KP_Right: code = kKeyboardCode_RightArrow; break;
    case XKB_KEY_Home: case XKB_KEY_KP_Home: code = kKeyboardCode_Home; break;
    case XKB_KEY_End: case XKB_KEY_KP_End: code = kKeyboardCode_End; break;
    case XKB_KEY_Prior: case XKB_KEY_KP_Prior: code = kKeyboardCode_PageUp; break;
    case XKB_KEY_Next: case XKB_KEY_KP_Next: code = kKeyboardCode_PageDown; break;
    case XKB_KEY_Delete: case XKB_KEY_KP_Delete: code = kKeyboardCode_Delete; break;
    case XKB_KEY_BackSpace: code = kKeyboardCode_Backspace; break;
    case XKB_KEY_Insert: case XKB_KEY_KP_Insert: code = kKeyboardCode_Insert; break;
    case XKB_KEY_space:
        code = kKeyboardCode_Space;
        character = u' ';
        break;
    default: {
        // The character the layout gives the key; from the keysym, so that Control held
        // still names the letter rather than a control code.
        const std::uint32_t c = composed ? composed : xkb_keysym_to_utf32(sym);
        if (c < 0x20 || c == 0x7F || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        code = kKeyboardCode_Character;
        character = static_cast<char16_t>(c);
        break;
    }
    }
    out = KeyboardEvent(press ? kKeyboardEvent_KeyDown : kKeyboardEvent_KeyUp, code, character, mods);
    return true;
}

} // namespace zorui
