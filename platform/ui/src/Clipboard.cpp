#include <zorui/Clipboard.h>

#include <zorui/WindowBackend.h>

namespace zorui {

namespace {
thread_local zorcore::UString t_texts[2];
}

void Clipboard::SetText(ClipboardKind kind, const zorcore::UString& text)
{
    const std::uint32_t index = kind == kClipboard_Primary ? 1 : 0;
    WindowBackend* backend = WindowBackend::Current();
    if (!backend || !backend->SetClipboardText(kind, text))
        t_texts[index] = text;
}

void Clipboard::RequestText(ClipboardKind kind, std::function<void(const zorcore::UString&)> done)
{
    if (!done)
        return;
    const std::uint32_t index = kind == kClipboard_Primary ? 1 : 0;
    WindowBackend* backend = WindowBackend::Current();
    if (backend && backend->RequestClipboardText(kind, done))
        return;
    done(t_texts[index]);
}

} // namespace zorui
