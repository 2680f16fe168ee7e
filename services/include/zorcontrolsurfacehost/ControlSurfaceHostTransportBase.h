#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <mirvasdk/MIRVASDK_ControlSurfaceHostSuites.h>
#include <zorcore/UString.h>

namespace zorcontrolsurfacehost {

// The application's transport, as plug-ins drive it through "MIRVASDK ControlSurfaceHost
// Transport Suite". Override what the application supports; the rest answers
// MIRVASDK_Unimplemented and writes nothing. Threads: every method runs on the plug-in's
// calling thread, any thread, concurrently (ControlSurfaceHostBase says how); the const ones
// are queries and change nothing, the others move the transport and must not wait for the
// owning thread.
class ZORCSH_API ControlSurfaceHostTransportBase {
public:
    ControlSurfaceHostTransportBase() = default;
    ControlSurfaceHostTransportBase(const ControlSurfaceHostTransportBase&) = default;
    ControlSurfaceHostTransportBase& operator=(const ControlSurfaceHostTransportBase&) = default;
    virtual ~ControlSurfaceHostTransportBase();

    virtual MIRVASDK_Result BeginRewind();
    virtual MIRVASDK_Result EndRewind();
    virtual MIRVASDK_Result BeginForward();
    virtual MIRVASDK_Result EndForward();
    virtual MIRVASDK_Result Stop();
    virtual MIRVASDK_Result Play();
    virtual MIRVASDK_Result Record();
    virtual MIRVASDK_Result Pause();
    virtual MIRVASDK_Result ToggleCycle();
    virtual MIRVASDK_Result GotoPrevious();
    virtual MIRVASDK_Result GotoNext();
    virtual MIRVASDK_Result GotoStart();
    virtual MIRVASDK_Result ShuttleLeft();
    virtual MIRVASDK_Result ShuttleStop();
    virtual MIRVASDK_Result ShuttleRight();
    virtual MIRVASDK_Result JogDial(MIRVASDK_F32 value1, MIRVASDK_F32 value2, MIRVASDK_U8 flag);
    // ioKind comes straight from the plug-in; the text is registered only on result 0. Polled
    // at a tick's rhythm by surfaces that show the time: keep it to formatting what is held.
    virtual MIRVASDK_Result GetTimeDisplayString(MIRVASDK_U32* ioKind, MIRVASDK_U32 selector,
                                                 zorcore::UString& outText) const;
    virtual MIRVASDK_Result GetRecordState(MIRVASDK_U8* outState) const;
    virtual MIRVASDK_Result GetStopState(MIRVASDK_U8* outState) const;
    virtual MIRVASDK_Result GetPlayState(MIRVASDK_U8* outState) const;
    virtual MIRVASDK_Result GetSoloState(MIRVASDK_U8* outState) const;

    // The reference plug-ins pass back; write it in the host object's GetTransportRef.
    MIRVASDK_ControlSurfaceHostTransport* GetControlSurfaceHostTransportRef();

    // Publishes the suite (versions 1 and 1); call once after the broker is bound.
    static void RegisterSuite();
};

} // namespace zorcontrolsurfacehost
