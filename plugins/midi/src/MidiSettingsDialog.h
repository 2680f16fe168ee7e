#pragma once

#include "MidiMapLibrary.h"
#include "MidiSettings.h"

#include "SurfaceSettingsDialog.h"

#include <zorcore/Executor.h>

#include <memory>
#include <string>
#include <vector>

namespace zormidisurface {

class MidiSurfaceCore;

// The generic MIDI surface's settings dialog: the controller's transport, the feedback rate
// and bank size; a map to load; the bindings, listed, changed, added and deleted as text; and
// MIDI learn: type a target, press Learn, move a control, and the binding appears (replacing
// that control's earlier one). Everything works on a copy: Cancel leaves the surface as it
// was, OK hands the copy over once every value is good.
class MidiSettingsDialog : public zorsurfaceui::SurfaceSettingsDialog<MidiSettings> {
public:
    static constexpr float kWidth = 560.0f;
    static constexpr float kHeight = 352.0f;
    // How often a running learn looks for the control moved.
    static constexpr std::uint32_t kLearnPollMs = 20;

    // learnFrom: the core whose controls are learned (null: no learning).
    MidiSettingsDialog(const MidiSettings& settings, const MidiMapLibrary& maps, std::vector<std::string> ports,
                       std::string portsNote, MidiSurfaceCore* learnFrom, zorui::HWND parent);
    ~MidiSettingsDialog() override;

    const std::vector<MidiBinding>& GetWorkingBindings() const { return bindings_; }

    void DefaultCloseCancel() override;

private:
    void ShowBindings(int select);
    void OnBindingChosen();
    void OnMapChosen();
    void OnChange(bool add);
    void OnDelete();
    void OnLearn();
    void PollLearn();
    void StopLearn();
    bool Validate(MidiSettings& settings, std::string& message, zorui::UI_TextField*& refused) override;
    // Learning ends with the dialog.
    void Accepting() override;

    std::vector<MidiBinding> bindings_;
    std::string mapName_;
    MidiMapLibrary maps_;
    std::vector<MidiMapLibrary::Entry> entries_;
    MidiSurfaceCore* learnFrom_;
    bool learning_ = false;
    MidiTarget learnTarget_;
    zorcore::ExecutorPtr loop_;
    std::shared_ptr<bool> alive_;

    zorcore::RefPtr<zorui::UI_Popup> transport_, map_, list_;
    zorcore::RefPtr<zorui::UI_TextField> in_, out_, rate_, bank_, binding_, target_;
    zorcore::RefPtr<zorui::UI_StaticText> learnStatus_;
};

} // namespace zormidisurface
