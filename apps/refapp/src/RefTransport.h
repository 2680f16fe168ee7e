#pragma once

#include "ProjectModel.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>

namespace zorrefapp {

// The project's transport as plug-ins drive it. Runs on the plug-in's thread.
class RefTransport : public zorcontrolsurfacehost::ControlSurfaceHostTransportBase {
public:
    // Time display kinds of GetTimeDisplayString and SetTimeDisplay.
    static constexpr MIRVASDK_U32 kTimecode = ZORREFAPP_TIME_DISPLAY_TIMECODE;
    static constexpr MIRVASDK_U32 kSeconds = ZORREFAPP_TIME_DISPLAY_SECONDS;
    static constexpr MIRVASDK_U32 kProjectName = ZORREFAPP_TIME_DISPLAY_PROJECT_NAME;
    static constexpr MIRVASDK_U32 kMarker = ZORREFAPP_TIME_DISPLAY_MARKER;

    explicit RefTransport(ProjectModel& model) : model_(model) {}

    MIRVASDK_Result BeginRewind() override;
    MIRVASDK_Result EndRewind() override;
    MIRVASDK_Result BeginForward() override;
    MIRVASDK_Result EndForward() override;
    MIRVASDK_Result Stop() override;
    MIRVASDK_Result Play() override;
    MIRVASDK_Result Record() override;
    MIRVASDK_Result Pause() override;
    MIRVASDK_Result ToggleCycle() override;
    MIRVASDK_Result GotoPrevious() override;
    MIRVASDK_Result GotoNext() override;
    MIRVASDK_Result GotoStart() override;
    MIRVASDK_Result ShuttleLeft() override;
    MIRVASDK_Result ShuttleStop() override;
    MIRVASDK_Result ShuttleRight() override;
    MIRVASDK_Result JogDial(MIRVASDK_F32 value1, MIRVASDK_F32 value2, MIRVASDK_U8 flag) override;
    MIRVASDK_Result GetTimeDisplayString(MIRVASDK_U32* ioKind, MIRVASDK_U32 selector,
                                         zorcore::UString& outText) const override;
    MIRVASDK_Result GetRecordState(MIRVASDK_U8* outState) const override;
    MIRVASDK_Result GetStopState(MIRVASDK_U8* outState) const override;
    MIRVASDK_Result GetPlayState(MIRVASDK_U8* outState) const override;
    MIRVASDK_Result GetSoloState(MIRVASDK_U8* outState) const override;

    // The display text of a kind, as the application shows it.
    static std::string TimeDisplay(const ProjectModel& model, MIRVASDK_U32 kind);

private:
    ProjectModel& model_;
};

} // namespace zorrefapp
