#include "RefCommand.h"

namespace zorrefapp {

const std::vector<RefCommand>& RefCommandList()
{
    static const std::vector<RefCommand> commands = {
        {"transport", "Transport", "transport.play", "Play", "Start playback from the playhead"},
        {"transport", "Transport", "transport.stop", "Stop", "Stop playback and recording"},
        {"transport", "Transport", "transport.record", "Record", "Arm or disarm recording; Play then records"},
        {"transport", "Transport", "transport.pause", "Pause", "Pause playback, keeping the playhead"},
        {"transport", "Transport", "transport.gotoStart", "Go to Start", "Move the playhead to the start"},
        {"transport", "Transport", "transport.gotoEnd", "Go to End", "Move the playhead to the last marker"},
        {"transport", "Transport", "transport.toggleCycle", "Toggle Cycle", "Loop between the first two markers"},
        {"transport", "Transport", "transport.nextMarker", "Next Marker", "Jump to the next marker"},
        {"transport", "Transport", "transport.prevMarker", "Previous Marker", "Jump to the previous marker"},
        {"transport", "Transport", "transport.nudgeForward", "Nudge Forward", "Move the playhead one second on"},
        {"transport", "Transport", "transport.nudgeBack", "Nudge Back", "Move the playhead one second back"},
        {"markers", "Markers", "marker.add", "Add Marker", "Add a marker at the playhead"},
        {"markers", "Markers", "marker.removeLast", "Remove Last Marker", "Remove the marker added last"},
        {"mixer", "Mixer", "mixer.muteSelected", "Mute Selected Channel", "Toggle mute on the selected channel"},
        {"mixer", "Mixer", "mixer.soloSelected", "Solo Selected Channel", "Toggle solo on the selected channel"},
        {"mixer", "Mixer", "mixer.armSelected", "Arm Selected Channel", "Toggle record-arm on the selected channel"},
        {"mixer", "Mixer", "mixer.clearSolo", "Clear All Solos", "Unsolo every channel"},
        {"mixer", "Mixer", "mixer.clearMute", "Clear All Mutes", "Unmute every channel"},
        {"mixer", "Mixer", "mixer.resetFaders", "Reset Faders", "Set every fader to unity"},
        {"mixer", "Mixer", "mixer.selectNext", "Select Next Channel", "Select the channel to the right"},
        {"mixer", "Mixer", "mixer.selectPrevious", "Select Previous Channel", "Select the channel to the left"},
        {"mixer", "Mixer", "mixer.bypassEffect", "Bypass Channel EQ", "Toggle the EQ of the selected channel"},
        {"edit", "Edit", "edit.undo", "Undo", "Undo the last edit"},
        {"edit", "Edit", "edit.redo", "Redo", "Redo the last undone edit"},
        {"edit", "Edit", "edit.cut", "Cut", "Cut the selection to the clipboard"},
        {"edit", "Edit", "edit.copy", "Copy", "Copy the selection to the clipboard"},
        {"edit", "Edit", "edit.paste", "Paste", "Paste the clipboard at the playhead"},
        {"edit", "Edit", "edit.selectAll", "Select All", "Select every clip"},
        {"view", "View", "view.zoomIn", "Zoom In", "Zoom the timeline in"},
        {"view", "View", "view.zoomOut", "Zoom Out", "Zoom the timeline out"},
        {"view", "View", "view.showMixer", "Show Mixer", "Bring the mixer window to the front"},
        {"file", "File", "file.save", "Save Project", "Save the project"},
        {"file", "File", "file.export", "Export Mix", "Render the mix to a file"},
    };
    return commands;
}

const RefCommand* FindRefCommand(const std::string& commandID)
{
    for (const RefCommand& c : RefCommandList())
        if (c.commandID == commandID)
            return &c;
    return nullptr;
}

void WriteRefCommandList(std::FILE* out)
{
    for (const RefCommand& c : RefCommandList())
        std::fprintf(out, "%s\t%s\t%s\t%s\n", c.commandID.c_str(), c.commandName.c_str(), c.contextName.c_str(),
                     c.description.c_str());
    std::fflush(out);
}

std::string RefCommandIDs()
{
    std::string ids;
    for (const RefCommand& c : RefCommandList())
        ids += (ids.empty() ? "" : ", ") + c.commandID;
    return ids;
}

std::vector<zorcontrolsurfacehost::AssignableCommand> RefAssignableCommands()
{
    std::vector<zorcontrolsurfacehost::AssignableCommand> out;
    for (const RefCommand& c : RefCommandList())
        out.push_back({zorcore::UTF8to16(c.contextID), zorcore::UTF8to16(c.contextName), zorcore::UTF8to16(c.commandID),
                       zorcore::UTF8to16(c.commandName), zorcore::UTF8to16(c.description)});
    return out;
}

} // namespace zorrefapp
