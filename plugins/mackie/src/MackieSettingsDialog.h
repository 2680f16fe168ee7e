#pragma once

#include "MackieSettings.h"

#include "SurfaceSettingsDialog.h"

#include <array>
#include <string>
#include <vector>

namespace zormackie {

// The Mackie surface's settings dialog: the units from left to right, each unit's transport
// with its MIDI ports or loopback UDP addresses, the feedback rate, the device profile and the
// key profile (one line, "shift+f1=command:file.save; ...", with a way back to the default),
// each checked when OK is pressed. The MIDI ports found on this machine are listed, so that a
// name can be typed as the system spells it.
class MackieSettingsDialog : public zorsurfaceui::SurfaceSettingsDialog<MackieSettings> {
public:
    static constexpr float kWidth = 520.0f;
    static constexpr float kHeight = 428.0f;

    // ports: the MIDI port names to list; portsNote: why there are none, when there are none;
    // status: each unit's last status line (which port it took), shown as it is.
    MackieSettingsDialog(const MackieSettings& settings, std::vector<std::string> ports, std::string portsNote,
                         zorui::HWND parent, std::vector<std::string> status = {});
    ~MackieSettingsDialog() override;

    // The name the dialog gives a unit ("Main unit", "Extender 1".."Extender 3").
    static std::string UnitLabel(const std::string& name);

private:
    struct Row {
        std::string name;
        zorcore::RefPtr<zorui::UI_Popup> transport;
        zorcore::RefPtr<zorui::UI_TextField> first, second;
        // What each transport's fields hold while the other one is shown.
        std::string midiIn, midiOut, udpLocal, udpRemote;
        bool showsUdp = false;
    };

    void OnTransportChanged(Row& row);
    void ShowFields(Row& row);
    bool Validate(MackieSettings& settings, std::string& message, zorui::UI_TextField*& refused) override;

    zorcore::RefPtr<zorui::UI_TextField> order_, rate_, keys_;
    zorcore::RefPtr<zorui::UI_Popup> profile_;
    std::array<Row, MackieSettings::kMaxUnits> rows_;
};

} // namespace zormackie
