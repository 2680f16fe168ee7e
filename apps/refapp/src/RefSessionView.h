#pragma once

#include "ProjectModel.h"

#include <zorui/UI_Node.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zorrefapp {

// What the main window shows of the session, read from the model at one moment.
struct SessionPicture {
    TransportSnapshot transport;
    std::string timecode;
    std::vector<ChannelSnapshot> channels; // the channels, then the master
    std::vector<float> meters;
    std::uint32_t selected = 0;
    std::string lastCommand;
    std::size_t surfaces = 0;
    std::vector<std::string> surfaceNames;

    bool operator==(const SessionPicture& other) const;
};

// The live session: time display and transport state, one strip per channel and the master
// (fader, meter, mute, solo and record lamps, pan and sends, the selection), the last command run and the
// connected surfaces. Drawn from the picture it was last given.
class RefSessionView : public zorui::UI_Node {
public:
    static constexpr float kHeaderHeight = 64.0f;

    RefSessionView();

    // True when the picture differs from the one shown (the view then repaints).
    bool Show(const SessionPicture& picture);

    void UI_DrawSelf(Quillo::Context& context) override;

private:
    void DrawStrip(Quillo::Context& context, const Quillo::FloatRect& rect, const ChannelSnapshot& channel,
                   float meter, bool selected) const;

    SessionPicture picture_;
    bool shown_ = false;
};

} // namespace zorrefapp
