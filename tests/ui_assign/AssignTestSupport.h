#pragma once

#include <zorcontrolsurfacehost/AssignableCommand.h>
#include <zorcontrolsurfacehost/ControlSurfaceButtonAssignmentDialog.h>
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <zorui/UI_MultiColumnTree.h>

#include <zorcore/RefCounted.h>
#include <zorcore/UString.h>

#include <string>
#include <vector>

namespace zorcontrolsurfacehost {

// Reads what the dialog would show, without going through pixels.
struct ControlSurfaceButtonAssignmentDialogTestAccess {
    using Dialog = ControlSurfaceButtonAssignmentDialog;

    static zorui::UI_MultiColumnTree& ButtonList(Dialog& d) { return *d.buttonList_; }
    static zorui::UI_MultiColumnTree& HostList(Dialog& d) { return *d.hostList_; }

    // The texts of one displayed row, column by column as the header orders them.
    static std::vector<zorcore::UString> ButtonRow(Dialog& d, std::size_t displayIndex);
    static std::vector<zorcore::UString> HostRow(Dialog& d, std::size_t displayIndex);
    // The Command-column text of every displayed host row, top to bottom.
    static std::vector<zorcore::UString> HostCommandNames(Dialog& d);
    static std::vector<zorcore::UString> HostCommandIDs(Dialog& d);
    static float ButtonBestFit(Dialog& d, std::uint32_t position);
    static float HostBestFit(Dialog& d, std::uint32_t position);
};

} // namespace zorcontrolsurfacehost

namespace assigntest {

using zorcontrolsurfacehost::AssignableCommand;
using zorcontrolsurfacehost::ControlSurfaceButtonAssignmentDialog;
using zorcontrolsurfacehost::ControlSurfaceUserButtons;
using Access = zorcontrolsurfacehost::ControlSurfaceButtonAssignmentDialogTestAccess;
using DialogPtr = zorcore::RefPtr<ControlSurfaceButtonAssignmentDialog>;

// An editor's command set: a few hundred commands in several contexts, with descriptions,
// a pair sharing a commandID ("cmd.marker.add" twice, the second named "Add Marker (duplicate)")
// and some without a name.
std::vector<AssignableCommand> RealisticCommands();
// Buttons as a plug-in reports them: F1..F6 and two foot switches. F1 holds "cmd.transport.play",
// F2 "cmd.edit.undo", F5 "cmd.removed.long.ago" (no such command); the others are free.
ControlSurfaceUserButtons DeviceButtons();

AssignableCommand Command(const char* contextID, const char* contextName, const char* commandID,
                          const char* commandName, const char* description);

DialogPtr MakeDialog(const std::vector<AssignableCommand>& commands, ControlSurfaceUserButtons& buttons);

std::string Utf8(const zorcore::UString& text);

} // namespace assigntest
