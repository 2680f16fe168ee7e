#pragma once

#include <zorui/Export.h>

#include <zorcore/UString.h>

#include <cstdint>
#include <functional>

namespace zorui {

enum ClipboardKind : std::uint32_t {
    kClipboard_Clipboard = 0, // what Copy, Cut and Paste use
    kClipboard_Primary = 1,   // the text last selected, which a middle click pastes
};

// The text clipboards of the desktop. With a window backend they are the window system's (on X
// the CLIPBOARD and PRIMARY selections, which other applications read and fill); headless,
// the toolkit keeps them in the process.
class ZORUI_API Clipboard {
public:
    static void SetText(ClipboardKind kind, const zorcore::UString& text);
    // Calls done with the text once it is known: at once when the toolkit holds it, otherwise
    // when the application holding it has answered (empty when none holds it or none answers).
    static void RequestText(ClipboardKind kind, std::function<void(const zorcore::UString&)> done);
};

} // namespace zorui
