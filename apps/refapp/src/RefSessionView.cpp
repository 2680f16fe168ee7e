#include "RefSessionView.h"

#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/SupplierInterface.h>
#include <quillo/Theme.h>

#include <zorcore/UString.h>

#include <algorithm>
#include <cstdio>

namespace zorrefapp {

namespace {

bool SameChannel(const ChannelSnapshot& a, const ChannelSnapshot& b)
{
    return a.id == b.id && a.name == b.name && a.fader == b.fader && a.mute == b.mute && a.solo == b.solo &&
           a.recordArm == b.recordArm && a.pan == b.pan && a.sendLevel == b.sendLevel && a.sendOn == b.sendOn;
}

const Quillo::Color kLampOff = Quillo::Color::FromRGB(0xD6D6D6);
const Quillo::Color kMuteOn = Quillo::Color::FromRGB(0xE8B400);
const Quillo::Color kSoloOn = Quillo::Color::FromRGB(0x3A9A3A);
const Quillo::Color kRecordOn = Quillo::Color::FromRGB(0xD03030);
const Quillo::Color kMeter = Quillo::Color::FromRGB(0x40B040);
const Quillo::Color kMeterHot = Quillo::Color::FromRGB(0xE0A000);
const Quillo::Color kFaderTrack = Quillo::Color::FromRGB(0x909090);
const Quillo::Color kFaderCap = Quillo::Color::FromRGB(0x505A68);
const Quillo::Color kTimeBackground = Quillo::Color::FromRGB(0x20242A);
const Quillo::Color kTimeText = Quillo::Color::FromRGB(0x7CF07C);

} // namespace

bool SessionPicture::operator==(const SessionPicture& other) const
{
    if (timecode != other.timecode || selected != other.selected || lastCommand != other.lastCommand ||
        surfaces != other.surfaces || surfaceNames != other.surfaceNames || meters != other.meters ||
        channels.size() != other.channels.size())
        return false;
    const TransportSnapshot& a = transport;
    const TransportSnapshot& b = other.transport;
    if (a.playing != b.playing || a.recording != b.recording || a.paused != b.paused || a.cycle != b.cycle ||
        a.rewinding != b.rewinding || a.forwarding != b.forwarding)
        return false;
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (!SameChannel(channels[i], other.channels[i]))
            return false;
    return true;
}

RefSessionView::RefSessionView() = default;

bool RefSessionView::Show(const SessionPicture& picture)
{
    if (shown_ && picture == picture_)
        return false;
    picture_ = picture;
    shown_ = true;
    UI_Invalidate();
    return true;
}

void RefSessionView::DrawStrip(Quillo::Context& context, const Quillo::FloatRect& r, const ChannelSnapshot& channel,
                               float meter, bool selected) const
{
    const Quillo::SupplierInterface& s = context.GetSupplier();
    const Quillo::Font font = s.CreateFont(s.GetFontName(0), u"", 11.0f);
    const Quillo::Font small = s.CreateFont(s.GetFontName(0), u"", 9.0f);
    const Quillo::Brush text(s.GetColor(Quillo::kColor_Text));
    context.FillRect(r, Quillo::Brush(s.GetColor(selected ? Quillo::kColor_SelectionBackground
                                                          : Quillo::kColor_ControlBackground)));
    context.StrokeRect(r, Quillo::Brush(s.GetColor(Quillo::kColor_Border)));
    const Quillo::Brush nameBrush(s.GetColor(selected ? Quillo::kColor_SelectedText : Quillo::kColor_Text));
    const zorcore::UString name =
        s.TruncateString(font, zorcore::UTF8to16(channel.name), Quillo::kTextTruncation_End, r.width - 8.0f);
    context.DrawText(name, nameBrush, font, {r.left + r.width / 2.0f, r.top + 16.0f}, Quillo::kTextAlign_Center,
                     Quillo::kTextAlign_Baseline, Quillo::kTextDraw_Plain);

    // Three lamps: mute, solo, record.
    const float lampTop = r.top + 24.0f;
    const float lampWidth = (r.width - 16.0f) / 3.0f;
    const struct {
        const char16_t* label;
        bool on;
        Quillo::Color color;
    } lamps[] = {{u"M", channel.mute, kMuteOn}, {u"S", channel.solo, kSoloOn}, {u"R", channel.recordArm, kRecordOn}};
    for (int i = 0; i < 3; ++i) {
        const Quillo::FloatRect lamp{r.left + 4.0f + static_cast<float>(i) * (lampWidth + 4.0f), lampTop, lampWidth,
                                     14.0f};
        context.FillRect(lamp, Quillo::Brush(lamps[i].on ? lamps[i].color : kLampOff));
        context.StrokeRect(lamp, Quillo::Brush(s.GetColor(Quillo::kColor_Border)));
        context.DrawText(lamps[i].label, text, small, {lamp.left + lamp.width / 2.0f, lamp.top + 11.0f},
                         Quillo::kTextAlign_Center, Quillo::kTextAlign_Baseline, Quillo::kTextDraw_Plain);
    }

    // Pan (a mark on a short bar) and the two sends' levels, grey while off.
    const float panY = lampTop + 22.0f;
    const float panLeft = r.left + 8.0f, panWidth = r.width - 16.0f;
    context.FillRect({panLeft, panY, panWidth, 2.0f}, Quillo::Brush(kFaderTrack));
    context.FillRect({panLeft + std::clamp(channel.pan, 0.0f, 1.0f) * panWidth - 2.0f, panY - 3.0f, 4.0f, 8.0f},
                     Quillo::Brush(kFaderCap));
    for (std::size_t i = 0; i < channel.sendLevel.size() && channel.id != ProjectModel::kMasterID; ++i) {
        char send[24];
        std::snprintf(send, sizeof send, "S%zu %.2f", i + 1, static_cast<double>(channel.sendLevel[i]));
        context.DrawText(zorcore::UTF8to16(send), channel.sendOn[i] ? text : Quillo::Brush(kFaderTrack), small,
                         {r.left + r.width / 2.0f, panY + 17.0f + 11.0f * static_cast<float>(i)},
                         Quillo::kTextAlign_Center, Quillo::kTextAlign_Baseline, Quillo::kTextDraw_Plain);
    }

    // Fader track with its cap, and the meter beside it.
    const float top = panY + 36.0f;
    const float bottom = r.Bottom() - 22.0f;
    const float height = std::max(10.0f, bottom - top);
    const float trackX = r.left + r.width * 0.38f;
    context.FillRect({trackX - 2.0f, top, 4.0f, height}, Quillo::Brush(kFaderTrack));
    const float fader = std::clamp(channel.fader, 0.0f, 1.0f);
    const float capY = top + (1.0f - fader) * height;
    context.FillRect({trackX - 12.0f, capY - 5.0f, 24.0f, 10.0f}, Quillo::Brush(kFaderCap));
    const Quillo::FloatRect meterRect{r.left + r.width * 0.72f, top, 8.0f, height};
    context.FillRect(meterRect, Quillo::Brush(kLampOff));
    const float level = std::clamp(meter, 0.0f, 1.0f);
    if (level > 0.0f)
        context.FillRect({meterRect.left, meterRect.Bottom() - level * height, meterRect.width, level * height},
                         Quillo::Brush(level > 0.85f ? kMeterHot : kMeter));
    char value[16];
    std::snprintf(value, sizeof value, "%.2f", static_cast<double>(channel.fader));
    context.DrawText(zorcore::UTF8to16(value), text, small, {r.left + r.width / 2.0f, r.Bottom() - 7.0f},
                     Quillo::kTextAlign_Center, Quillo::kTextAlign_Baseline, Quillo::kTextDraw_Plain);
}

void RefSessionView::UI_DrawSelf(Quillo::Context& context)
{
    const Quillo::SupplierInterface& s = context.GetSupplier();
    const Quillo::FloatRect bounds = UI_GetBounds();
    const Quillo::Font font = s.CreateFont(s.GetFontName(0), u"", 11.0f);
    const Quillo::Font big = s.CreateFont(s.GetFontName(0), u"Bold", 22.0f);
    const Quillo::Brush text(s.GetColor(Quillo::kColor_Text));
    const SessionPicture& p = picture_;

    // Time display and transport state.
    const Quillo::FloatRect time{8.0f, 8.0f, 180.0f, 36.0f};
    context.FillRect(time, Quillo::Brush(kTimeBackground));
    context.DrawText(zorcore::UTF8to16(p.timecode), Quillo::Brush(kTimeText), big,
                     {time.left + time.width / 2.0f, time.top + 27.0f}, Quillo::kTextAlign_Center,
                     Quillo::kTextAlign_Baseline, Quillo::kTextDraw_Plain);
    const TransportSnapshot& t = p.transport;
    const char* state = t.recording ? "Recording" : t.paused ? "Paused" : t.playing ? "Playing" : "Stopped";
    if (t.forwarding)
        state = "Fast forward";
    else if (t.rewinding)
        state = "Rewind";
    std::string line = std::string(state) + (t.cycle ? "  \xC2\xB7  Cycle" : "");
    context.DrawText(zorcore::UTF8to16(line), text, font, {time.Right() + 12.0f, 22.0f});
    const std::string last = "Last command: " + (p.lastCommand.empty() ? std::string("-") : p.lastCommand);
    context.DrawText(s.TruncateString(font, zorcore::UTF8to16(last), Quillo::kTextTruncation_End,
                                      bounds.width - time.Right() - 150.0f),
                     text, font, {time.Right() + 12.0f, 40.0f});
    std::string surfaces = "Surfaces connected: " + std::to_string(p.surfaces);
    for (std::size_t i = 0; i < p.surfaceNames.size(); ++i)
        surfaces += (i ? ", " : " (") + p.surfaceNames[i] + (i + 1 == p.surfaceNames.size() ? ")" : "");
    context.DrawText(s.TruncateString(font, zorcore::UTF8to16(surfaces), Quillo::kTextTruncation_End,
                                      bounds.width - 16.0f),
                     text, font, {8.0f, 58.0f});

    // The strips fill the rest, all as wide as they can be; when they do not all fit, those
    // around the selected channel, the master always last.
    const std::size_t count = p.channels.size();
    if (count == 0)
        return;
    constexpr float kMinWidth = 48.0f;
    const std::size_t fit = std::max<std::size_t>(2, static_cast<std::size_t>((bounds.width - 16.0f) / kMinWidth));
    const std::size_t shown = std::min(count, fit);
    std::size_t first = 0;
    if (shown < count) {
        std::size_t selected = 0;
        while (selected + 1 < count && p.channels[selected].id != p.selected)
            ++selected;
        first = std::min(selected > (shown - 1) / 2 ? selected - (shown - 1) / 2 : 0, count - shown);
    }
    const float top = kHeaderHeight + 6.0f;
    const float width = std::max(kMinWidth, (bounds.width - 16.0f) / static_cast<float>(shown));
    for (std::size_t k = 0; k < shown; ++k) {
        const std::size_t i = k + 1 == shown ? count - 1 : first + k;
        const Quillo::FloatRect strip{8.0f + width * static_cast<float>(k), top, width - 4.0f,
                                      std::max(80.0f, bounds.height - top - 8.0f)};
        DrawStrip(context, strip, p.channels[i], i < p.meters.size() ? p.meters[i] : 0.0f,
                  p.channels[i].id == p.selected);
    }
}

} // namespace zorrefapp
