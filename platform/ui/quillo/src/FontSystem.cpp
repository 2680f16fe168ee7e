#include "FontSystem.h"

#include "FontFace.h"

#include <fontconfig/fontconfig.h>

#include <cmath>

namespace Quillo {

namespace {

// Faces kept even while no Font refers to them (their width caches are the point); beyond this
// many, unused ones are dropped.
constexpr std::size_t kMaxFaces = 256;

} // namespace

FontSystem& FontSystem::Instance()
{
    // Destroyed at exit after every static that made a font (those were built after it), so
    // that Pango gives back its fonts and their fontconfig patterns.
    static FontSystem instance;
    return instance;
}

FontSystem::~FontSystem()
{
    faces_.clear();
    g_object_unref(context_);
    g_object_unref(fontMap_);
}

FontSystem::FontSystem()
{
    // Load fontconfig's configuration here, on the caller's thread, before Pango would do it on
    // a thread of its own.
    FcInit();
    fontMap_ = pango_cairo_font_map_new();
    context_ = pango_font_map_create_context(fontMap_);

    // Fixed options so that a text measures the same wherever it is drawn: grey antialiasing,
    // light hinting of outlines and unhinted (fractional) advances.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context_, 96.0);
}

std::shared_ptr<FontFace> FontSystem::FaceLocked(const std::string& family, bool bold, bool italic, float size)
{
    const Key key{family, bold, italic, std::llround(static_cast<double>(size) * 64.0)};
    auto found = faces_.find(key);
    if (found != faces_.end()) {
        return found->second;
    }
    if (faces_.size() >= kMaxFaces) {
        for (auto it = faces_.begin(); it != faces_.end();) {
            it = it->second.use_count() == 1 ? faces_.erase(it) : std::next(it);
        }
    }
    auto face = std::make_shared<FontFace>(context_, family, bold, italic, size);
    faces_.emplace(key, face);
    return face;
}

} // namespace Quillo
