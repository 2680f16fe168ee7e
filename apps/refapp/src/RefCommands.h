#pragma once

#include "ProjectModel.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>

namespace zorrefapp {

// The project's command list as plug-ins use it. GetCommand's four texts are, in order, the
// command's identifier, its name, its context's name and its description.
class RefCommands : public zorcontrolsurfacehost::ControlSurfaceHostCommandBase {
public:
    // Navigate kinds.
    static constexpr MIRVASDK_U8 kNavigateChannels = ZORREFAPP_NAVIGATE_CHANNELS;
    static constexpr MIRVASDK_U8 kNavigateMarkers = ZORREFAPP_NAVIGATE_MARKERS;

    explicit RefCommands(ProjectModel& model) : model_(model) {}

    MIRVASDK_Result GetCommandCount(MIRVASDK_U32* outCount) const override;
    MIRVASDK_Result GetCommand(MIRVASDK_U32 index, zorcore::UString& outCommandID, zorcore::UString& outName,
                               zorcore::UString& outContext, zorcore::UString& outDescription) const override;
    void ExecuteCommand(const zorcore::UString& commandData, const zorcore::UString& commandID) override;
    MIRVASDK_Result Navigate(MIRVASDK_U8 kind, MIRVASDK_I32 dx, MIRVASDK_I32 dy, MIRVASDK_U8 extend) override;

private:
    ProjectModel& model_;
};

} // namespace zorrefapp
