#pragma once

#include <quillo/FontMetrics.h>

#include "LruTextCache.h"

#include <zorcore/UString.h>

#include <pango/pangocairo.h>

#include <cstdint>
#include <string>

namespace Quillo {

// One font as Pango sees it, with the widths measured so far. Every member ending in Locked
// expects the caller to hold FontSystem's mutex.
class FontFace {
public:
    FontFace(PangoContext* context, std::string family, bool bold, bool italic, float size);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& Family() const { return family_; }
    bool Bold() const { return bold_; }
    bool Italic() const { return italic_; }
    float Size() const { return size_; }
    const FontMetrics& Metrics() const { return metrics_; }

    // Cached width of a text.
    float WidthLocked(const zorcore::UString& text);
    // Width without touching the cache (for the many trial cuts of a truncation).
    float MeasureLocked(const zorcore::UString& text);

    // Cut results already computed, keyed by text, mode and width: lists cut the same cells on
    // every redraw. Null when not known.
    const zorcore::UString* FindCutLocked(const zorcore::UString& text, std::int32_t mode, float width);
    void StoreCutLocked(const zorcore::UString& text, std::int32_t mode, float width, const zorcore::UString& cut);

    // UTF-8 that Pango accepts: embedded NULs (which Pango rejects as invalid) become spaces.
    static std::string ToLayoutText(const zorcore::UString& text);

    // The face's layout holding text (UTF-8), ready to measure or draw; its baseline distance
    // from the layout top comes back in pixels.
    PangoLayout* PrepareLayoutLocked(const std::string& utf8, float* baseline);

private:
    std::string family_;
    bool bold_;
    bool italic_;
    float size_;
    FontMetrics metrics_;
    PangoLayout* layout_ = nullptr;
    LruTextCache<float> widths_;
    LruTextCache<zorcore::UString> cuts_;
};

} // namespace Quillo
