#include "AssignTestSupport.h"

#include "../support/ScratchFolder.h"

#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorui/UI_MultiColumnTreeHeaderRow.h>

#include <pkbroker/PKBroker.h>
#include <quillo/Supplier.h>
#include <zorcore/Dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace zorcontrolsurfacehost {


std::vector<zorcore::UString> ControlSurfaceButtonAssignmentDialogTestAccess::ButtonRow(Dialog& d,
                                                                                       std::size_t displayIndex)
{
    std::vector<zorcore::UString> texts;
    const auto& rows = d.buttonList_->GetDisplayedRows();
    const auto header = d.buttonList_->GetHeaderRow();
    for (std::uint32_t i = 0; i < d.buttonList_->GetNumberOfColumns(); ++i) {
        zorcore::UString text;
        d.GetButtonCommandListCellTextForRow(rows.at(displayIndex), header->GetColumnAt(i), text);
        texts.push_back(text);
    }
    return texts;
}

std::vector<zorcore::UString> ControlSurfaceButtonAssignmentDialogTestAccess::HostRow(Dialog& d,
                                                                                     std::size_t displayIndex)
{
    std::vector<zorcore::UString> texts;
    const auto& rows = d.hostList_->GetDisplayedRows();
    for (std::uint32_t i = 0; i < d.hostList_->GetNumberOfColumns(); ++i)
        texts.push_back(d.OnGetHostCommandListCellText(rows.at(displayIndex), i));
    return texts;
}

std::vector<zorcore::UString> ControlSurfaceButtonAssignmentDialogTestAccess::HostCommandNames(Dialog& d)
{
    std::vector<zorcore::UString> names;
    for (const auto& row : d.hostList_->GetDisplayedRows()) {
        zorcore::UString text;
        d.GetHostCommandListCellTextForRow(row, d.commandColumnID_, text);
        names.push_back(text);
    }
    return names;
}

std::vector<zorcore::UString> ControlSurfaceButtonAssignmentDialogTestAccess::HostCommandIDs(Dialog& d)
{
    std::vector<zorcore::UString> ids;
    for (const auto& row : d.hostList_->GetDisplayedRows())
        ids.push_back(d.hostRows_.at(row.get()).command->commandID);
    return ids;
}

float ControlSurfaceButtonAssignmentDialogTestAccess::ButtonBestFit(Dialog& d, std::uint32_t position)
{
    return d.OnButtonCommandListColumnBestFitWidth(d.buttonList_->GetHeaderRow()->GetColumnAt(position));
}

float ControlSurfaceButtonAssignmentDialogTestAccess::HostBestFit(Dialog& d, std::uint32_t position)
{
    return d.GetHostCommandListColumnBestFitWidth(d.hostList_->GetHeaderRow()->GetColumnAt(position));
}

} // namespace zorcontrolsurfacehost

namespace assigntest {

namespace {

// Fontconfig's cache goes to a fresh folder instead of the home folder; the registry gets its
// resource manager (the dialog's layout) from Initialize, with an empty plug-in folder.
class AssignEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        scratch_ = std::make_unique<zortest::ScratchFolder>("zor-assign");
        ASSERT_TRUE(scratch_->Made());
        root_ = scratch_->Path();
        setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        std::filesystem::create_directories(root_ / "plugins");
        zorcontrolsurfacehost::ControlSurfacePluginHost::GetInstance().Initialize(
            1, PKBroker_GetBasicSuite(), zorcore::Dir(zorcore::UTF8to16((root_ / "plugins").string())),
            [](const zorcontrolsurfacehost::ControlSurfacePluginHost::PluginList&) {});
    }
    void TearDown() override
    {
        zorcontrolsurfacehost::ControlSurfacePluginHost::GetInstance().Terminate();
        scratch_.reset();
    }

private:
    std::unique_ptr<zortest::ScratchFolder> scratch_;
    std::filesystem::path root_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AssignEnvironment);

zorcore::UString U(const std::string& text)
{
    return zorcore::UTF8to16(text);
}

} // namespace

AssignableCommand Command(const char* contextID, const char* contextName, const char* commandID,
                          const char* commandName, const char* description)
{
    return {U(contextID), U(contextName), U(commandID), U(commandName), U(description)};
}

std::vector<AssignableCommand> RealisticCommands()
{
    std::vector<AssignableCommand> c;
    const auto add = [&](const char* ctx, const char* ctxName, const std::string& id, const std::string& name,
                         const std::string& description) {
        c.push_back({U(ctx), U(ctxName), U(id), U(name), U(description)});
    };
    add("ctx.transport", "Transport", "cmd.transport.play", "Play", "Starts playback at the current time");
    add("ctx.transport", "Transport", "cmd.transport.stop", "Stop", "Stops playback and recording");
    add("ctx.transport", "Transport", "cmd.transport.record", "Record", "Starts recording on armed tracks");
    add("ctx.transport", "Transport", "cmd.transport.loop", "Loop Playback", "Repeats the region between in and out");
    add("ctx.transport", "Transport", "cmd.transport.playsel", "Play Selection", "Plays only the selected range");
    add("ctx.transport", "Transport", "cmd.transport.start", "Go to Start", "Moves the playhead to the beginning");
    add("ctx.transport", "Transport", "cmd.transport.end", "Go to End", "Moves the playhead to the end");
    add("ctx.edit", "Editing", "cmd.edit.undo", "Undo", "Reverts the last change");
    add("ctx.edit", "Editing", "cmd.edit.redo", "Redo", "Applies the last undone change again");
    add("ctx.edit", "Editing", "cmd.edit.cut", "Cut", "Moves the selection to the clipboard");
    add("ctx.edit", "Editing", "cmd.edit.copy", "Copy", "Copies the selection to the clipboard");
    add("ctx.edit", "Editing", "cmd.edit.paste", "Paste", "Inserts the clipboard at the playhead");
    add("ctx.edit", "Editing", "cmd.edit.ripple", "Ripple Delete", "Removes the selection and closes the gap");
    add("ctx.edit", "Editing", "cmd.edit.razor", "Razor at Playhead", "Splits every clip under the playhead");
    add("ctx.marker", "Markers", "cmd.marker.add", "Add Marker", "Places a marker at the playhead");
    add("ctx.marker", "Markers", "cmd.marker.add", "Add Marker (duplicate)", "A second entry with the same ID");
    add("ctx.marker", "Markers", "cmd.marker.next", "Next Marker", "Moves the playhead to the next marker");
    add("ctx.marker", "Markers", "cmd.marker.prev", "Previous Marker", "Moves the playhead to the previous marker");
    add("ctx.mixer", "Mixer", "cmd.mixer.eq", "\xC3\x89galiseur", "Opens the channel equaliser"); // Égaliseur
    add("ctx.mixer", "Mixer", "cmd.mixer.mute", "Mute Track", "Silences the selected track");
    add("ctx.mixer", "Mixer", "cmd.mixer.solo", "Solo Track", "Plays only the selected track");
    add("ctx.hidden", "Internal", "cmd.hidden.one", "", "Never offered: no name");
    add("", "", "cmd.hidden.two", "", "");
    add("ctx.view", "View", "cmd.view.zoomin", "Zoom In", "");
    add("ctx.view", "View", "cmd.view.zoomout", "Zoom Out", "");
    // The long tail an editor has: numbered commands per context.
    const char* contexts[][2] = {{"ctx.marker", "Markers"}, {"ctx.mixer", "Mixer"}, {"ctx.project", "Project"},
                                 {"ctx.view", "View"}};
    for (int i = 1; i <= 60; ++i) {
        add(contexts[0][0], contexts[0][1], "cmd.marker.goto." + std::to_string(i), "Go to Marker " + std::to_string(i),
            "Moves the playhead to marker number " + std::to_string(i));
        add(contexts[1][0], contexts[1][1], "cmd.mixer.arm." + std::to_string(i), "Arm Track " + std::to_string(i),
            "Arms track " + std::to_string(i) + " for recording");
        add(contexts[2][0], contexts[2][1], "cmd.project.sequence." + std::to_string(i),
            "Open Sequence " + std::to_string(i), "Brings sequence " + std::to_string(i) + " to the front");
        add(contexts[3][0], contexts[3][1], "cmd.view.workspace." + std::to_string(i),
            "Workspace " + std::to_string(i), "");
    }
    add("ctx.project", "Project", "cmd.project.render", "Render In to Out",
        "Renders the work area between the in and out points so that playback runs in real time");
    return c;
}

ControlSurfaceUserButtons DeviceButtons()
{
    const auto b = [](const char* id, const char* name, const char* data, const char* command) {
        return zorcontrolsurfacehost::ControlSurfaceUserButtonAssignment{U(id), U(name), U(data), U(command)};
    };
    return ControlSurfaceUserButtons({
        b("btn.f1", "F1", "0x3A", "cmd.transport.play"),
        b("btn.f2", "F2", "0x3B", "cmd.edit.undo"),
        b("btn.f3", "F3", "0x3C", ""),
        b("btn.f4", "F4", "0x3D", ""),
        b("btn.f5", "F5", "0x3E", "cmd.removed.long.ago"),
        b("btn.f6", "F6", "0x3F", ""),
        b("btn.foot1", "Foot Switch 1", "fs1", ""),
        b("btn.foot2", "Foot Switch 2", "fs2", ""),
    });
}

DialogPtr MakeDialog(const std::vector<AssignableCommand>& commands, ControlSurfaceUserButtons& buttons)
{
    return DialogPtr(new ControlSurfaceButtonAssignmentDialog(&Quillo::Supplier::Default(), nullptr, commands, buttons));
}

std::string Utf8(const zorcore::UString& text)
{
    return zorcore::UTF16to8(text);
}

} // namespace assigntest
