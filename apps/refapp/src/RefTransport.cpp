#include "RefTransport.h"

#include <cstdio>

namespace zorrefapp {

namespace {

template <typename F>
MIRVASDK_Result Run(F&& action)
{
    action();
    return MIRVASDK_Success;
}

MIRVASDK_Result WriteFlag(MIRVASDK_U8* out, bool value)
{
    if (!out)
        return MIRVASDK_BadParameter;
    *out = value ? 1 : 0;
    return MIRVASDK_Success;
}

} // namespace

MIRVASDK_Result RefTransport::BeginRewind() { return Run([&] { model_.BeginRewind(); }); }
MIRVASDK_Result RefTransport::EndRewind() { return Run([&] { model_.EndRewind(); }); }
MIRVASDK_Result RefTransport::BeginForward() { return Run([&] { model_.BeginForward(); }); }
MIRVASDK_Result RefTransport::EndForward() { return Run([&] { model_.EndForward(); }); }
MIRVASDK_Result RefTransport::Stop() { return Run([&] { model_.Stop(); }); }
MIRVASDK_Result RefTransport::Play() { return Run([&] { model_.Play(); }); }
MIRVASDK_Result RefTransport::Record() { return Run([&] { model_.Record(); }); }
MIRVASDK_Result RefTransport::Pause() { return Run([&] { model_.Pause(); }); }
MIRVASDK_Result RefTransport::ToggleCycle() { return Run([&] { model_.ToggleCycle(); }); }
MIRVASDK_Result RefTransport::GotoPrevious() { return Run([&] { model_.GotoPrevious(); }); }
MIRVASDK_Result RefTransport::GotoNext() { return Run([&] { model_.GotoNext(); }); }
MIRVASDK_Result RefTransport::GotoStart() { return Run([&] { model_.GotoStart(); }); }
MIRVASDK_Result RefTransport::ShuttleLeft() { return Run([&] { model_.Shuttle(-1); }); }
MIRVASDK_Result RefTransport::ShuttleStop() { return Run([&] { model_.Shuttle(0); }); }
MIRVASDK_Result RefTransport::ShuttleRight() { return Run([&] { model_.Shuttle(1); }); }

// value1 is the wheel's movement in frames; the others are not used by this project.
MIRVASDK_Result RefTransport::JogDial(MIRVASDK_F32 value1, MIRVASDK_F32, MIRVASDK_U8)
{
    model_.Jog(value1);
    return MIRVASDK_Success;
}

std::string RefTransport::TimeDisplay(const ProjectModel& model, MIRVASDK_U32 kind)
{
    if (kind == kProjectName)
        return ProjectModel::kProjectName;
    if (kind == kMarker)
        return model.MarkerAtPlayhead();
    const double position = model.GetTransport().position;
    if (kind == kSeconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", position);
        return text;
    }
    return ProjectModel::FormatTimecode(position);
}

MIRVASDK_Result RefTransport::GetTimeDisplayString(MIRVASDK_U32* ioKind, MIRVASDK_U32,
                                                   zorcore::UString& outText) const
{
    const MIRVASDK_U32 kind = ioKind ? *ioKind : kTimecode;
    if (kind != kTimecode && kind != kSeconds && kind != kProjectName && kind != kMarker)
        return MIRVASDK_BadParameter;
    outText = zorcore::UTF8to16(TimeDisplay(model_, kind));
    return MIRVASDK_Success;
}

MIRVASDK_Result RefTransport::GetRecordState(MIRVASDK_U8* outState) const
{
    return WriteFlag(outState, model_.GetTransport().recording);
}

MIRVASDK_Result RefTransport::GetStopState(MIRVASDK_U8* outState) const
{
    return WriteFlag(outState, !model_.GetTransport().playing);
}

MIRVASDK_Result RefTransport::GetPlayState(MIRVASDK_U8* outState) const
{
    return WriteFlag(outState, model_.GetTransport().playing);
}

MIRVASDK_Result RefTransport::GetSoloState(MIRVASDK_U8* outState) const
{
    return WriteFlag(outState, model_.AnySolo());
}

} // namespace zorrefapp
