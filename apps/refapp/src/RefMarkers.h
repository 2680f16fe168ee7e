#pragma once

#include "ProjectModel.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>

namespace zorrefapp {

// The project's markers as plug-ins use them.
class RefMarkers : public zorcontrolsurfacehost::ControlSurfaceHostMarkerBase {
public:
    explicit RefMarkers(ProjectModel& model) : model_(model) {}

    MIRVASDK_Result GetMarkerCount(MIRVASDK_U32* outCount) const override;
    MIRVASDK_Result GetMarkerName(MIRVASDK_U32 index, MIRVASDK_U32 maxLength, zorcore::UString& outName) const override;
    MIRVASDK_Result GotoMarker(MIRVASDK_U32 index) override;

private:
    ProjectModel& model_;
};

} // namespace zorrefapp
