#include <quillo/Font.h>

#include "FontFace.h"
#include "FontSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Quillo {

namespace {

constexpr float kDefaultSize = 11.0f;
// Pango and cairo misbehave on absurd sizes; nothing on screen needs more.
constexpr float kMaxSize = 1000.0f;

std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

Font Font::Create(const zorcore::UString& name, const zorcore::UString& style, float size)
{
    std::string family = zorcore::UTF16to8(name);
    if (family.empty()) {
        family = "DejaVu Sans";
    }
    const std::string lowerStyle = Lowercase(zorcore::UTF16to8(style));
    const bool bold = lowerStyle.find("bold") != std::string::npos;
    const bool italic =
        lowerStyle.find("italic") != std::string::npos || lowerStyle.find("oblique") != std::string::npos;
    if (!std::isfinite(size) || size <= 0.0f) {
        size = kDefaultSize;
    }
    size = std::min(size, kMaxSize);

    FontSystem& system = FontSystem::Instance();
    std::lock_guard lock(system.Mutex());
    return Font(system.FaceLocked(family, bold, italic, size));
}

zorcore::UString Font::GetName() const
{
    return face_ ? zorcore::UTF8to16(face_->Family()) : zorcore::UString();
}

zorcore::UString Font::GetStyle() const
{
    if (!face_) {
        return {};
    }
    if (face_->Bold() && face_->Italic()) {
        return u"Bold Italic";
    }
    if (face_->Bold()) {
        return u"Bold";
    }
    return face_->Italic() ? u"Italic" : u"";
}

float Font::GetSize() const
{
    return face_ ? face_->Size() : 0.0f;
}

float Font::GetStringWidth(const zorcore::UString& text) const
{
    if (!face_) {
        return 0.0f;
    }
    std::lock_guard lock(FontSystem::Instance().Mutex());
    return face_->WidthLocked(text);
}

FontMetrics Font::GetMetrics() const
{
    return face_ ? face_->Metrics() : FontMetrics{};
}

} // namespace Quillo
