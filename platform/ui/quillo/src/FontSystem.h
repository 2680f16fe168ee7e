#pragma once

#include <pango/pangocairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace Quillo {

class FontFace;

// The process-wide Pango state: one font map, one measuring context and the faces made so far.
// Pango objects are not thread-safe, so every use of them holds Mutex().
class FontSystem {
public:
    static FontSystem& Instance();
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    std::mutex& Mutex() { return mutex_; }
    PangoContext* MeasureContext() const { return context_; }

    // The face for a family, weight, slant and size (pixels), made on first request. Caller
    // holds Mutex().
    std::shared_ptr<FontFace> FaceLocked(const std::string& family, bool bold, bool italic, float size);

private:
    FontSystem();

    using Key = std::tuple<std::string, bool, bool, std::int64_t>;

    std::mutex mutex_;
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    std::map<Key, std::shared_ptr<FontFace>> faces_;
};

} // namespace Quillo
