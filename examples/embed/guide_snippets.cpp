// The smaller pieces the embedding guide shows, compiled with the example so that the guide
// cannot drift from the library. Each piece lies between "[name]" and "[name end]".
#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceListEditor.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>
#include <zorcontrolsurfacehost/CopyString.h>
#include <zorcontrolsurfacehost/PluginCommandWrapper.h>
#include <zorcontrolsurfacehost/PluginMarkerWrapper.h>
#include <zorcontrolsurfacehost/PluginMixerWrapper.h>
#include <zorcontrolsurfacehost/PluginTransportWrapper.h>

#include <quillo/Supplier.h>
#include <zorcore/Executor.h>
#include <zorcore/File.h>
#include <zorui/OS_Window.h>
#include <zorui/x11/X11WindowSystem.h>

#include <cstdio>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace csh = zorcontrolsurfacehost;

// [fill-wrappers]
struct Surface {
    csh::PluginTransportWrapper transport;
    csh::PluginMixerWrapper mixer;
    csh::PluginMarkerWrapper marker;
    csh::PluginCommandWrapper command;
};

Surface FillWrappers(const csh::ControlSurfacePluginPtr& plugin, MIRVASDK_ControlSurface* surface)
{
    Surface s;
    const MIRVASDK_ControlSurfaceSuite1* suite = plugin->GetControlSurfaceSuite();
    if (!surface || !suite)
        return s; // every wrapper stays empty
    if (MIRVASDK_ControlSurfaceTransport* ref = nullptr; suite->GetTransportRef &&
        suite->GetTransportRef(surface, &ref) == MIRVASDK_Success && ref && plugin->GetControlSurfaceTransportSuite())
        s.transport.SetContext(ref, plugin->GetControlSurfaceTransportSuite());
    if (MIRVASDK_ControlSurfaceMixer* ref = nullptr; suite->GetMixerRef &&
        suite->GetMixerRef(surface, &ref) == MIRVASDK_Success && ref && plugin->GetControlSurfaceMixerSuite())
        s.mixer.SetContext(ref, plugin->GetControlSurfaceMixerSuite());
    if (MIRVASDK_ControlSurfaceMarker* ref = nullptr; suite->GetMarkerRef &&
        suite->GetMarkerRef(surface, &ref) == MIRVASDK_Success && ref && plugin->GetControlSurfaceMarkerSuite())
        s.marker.SetContext(ref, plugin->GetControlSurfaceMarkerSuite());
    if (MIRVASDK_ControlSurfaceCommand* ref = nullptr; suite->GetCommandRef &&
        suite->GetCommandRef(surface, &ref) == MIRVASDK_Success && ref && plugin->GetControlSurfaceCommandSuite())
        s.command.SetContext(ref, plugin->GetControlSurfaceCommandSuite());
    return s;
}
// [fill-wrappers end]

// [markers]
class AppMarkers : public csh::ControlSurfaceHostMarkerBase {
public:
    // Built on the main thread: the adaptor posts to its event loop.
    AppMarkers() : mainThread_(zorcore::AdaptCurrentEventLoopAsExecutor(true)) {}

    MIRVASDK_Result GetMarkerCount(MIRVASDK_U32* outCount) const override
    {
        if (!outCount)
            return MIRVASDK_BadParameter;
        const std::lock_guard lock(mutex_);
        *outCount = static_cast<MIRVASDK_U32>(names_.size());
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetMarkerName(MIRVASDK_U32 index, MIRVASDK_U32 maxLength,
                                  zorcore::UString& outName) const override
    {
        const std::lock_guard lock(mutex_);
        if (index >= names_.size())
            return MIRVASDK_BadParameter;
        csh::utility::CopyString(names_[index], maxLength, false, outName);
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GotoMarker(MIRVASDK_U32 index) override
    {
        // The playhead belongs to the main thread: hand the jump over and answer at once.
        mainThread_->Post([this, index] { MovePlayheadToMarker(index); });
        return MIRVASDK_Success;
    }

private:
    void MovePlayheadToMarker(MIRVASDK_U32) {}
    zorcore::ExecutorPtr mainThread_;
    mutable std::mutex mutex_;
    std::vector<zorcore::UString> names_;
};
// [markers end]

// [commands]
// The application's commands, as plug-ins list and run them through the command channel.
class AppCommands : public csh::ControlSurfaceHostCommandBase {
public:
    MIRVASDK_Result GetCommandCount(MIRVASDK_U32* outCount) const override
    {
        if (!outCount)
            return MIRVASDK_BadParameter;
        *outCount = 1;
        return MIRVASDK_Success;
    }
    // The four texts are the application's; this one passes identifier, name, context, description.
    MIRVASDK_Result GetCommand(MIRVASDK_U32 index, zorcore::UString& outText1, zorcore::UString& outText2,
                               zorcore::UString& outText3, zorcore::UString& outText4) const override
    {
        if (index != 0)
            return MIRVASDK_BadParameter;
        outText1 = u"file.save";
        outText2 = u"Save Project";
        outText3 = u"File";
        outText4 = u"Save the project";
        return MIRVASDK_Success;
    }
    // A user button was pressed on a device: run what it is bound to (on the caller's thread).
    void ExecuteCommand(const zorcore::UString& commandData, const zorcore::UString& commandID) override
    {
        (void)commandData;
        if (commandID == u"file.save")
            saveRequested_ = true; // hand the real work to the main thread
    }

private:
    std::atomic<bool> saveRequested_{false};
};

// What the device list editor and the button assignment dialog offer for user buttons.
std::vector<csh::AssignableCommand> AppAssignableCommands()
{
    return {{u"file", u"File", u"file.save", u"Save Project", u"Save the project"}};
}
// [commands end]

void ReportSome(Surface& s)
{
    // [report]
    s.transport.SetPlayState(true);                     // returns the plug-in's result
    s.transport.SetTimeDisplay(0, u"00:00:01:12");      // kind is the application's; the text lives for the call
    s.mixer.SetChannelCount(8);
    s.mixer.SetChannelState(1, 0, true);                // channel ID and state selector are yours
    s.mixer.SelectionChanged();
    s.marker.RebuildMarkers();
    const MIRVASDK_U32 strips = s.mixer.GetMaxChannelStripCount(); // 0 when empty or failing
    // [report end]
    (void)strips;
}

void SuspendAndResume()
{
    csh::ControlSurfacePluginHost& registry = csh::ControlSurfacePluginHost::GetInstance();
    // [suspend]
    registry.ApplicationSuspended(); // active plug-ins' Suspend, once
    registry.ApplicationResumed();   // active plug-ins' Resume, once
    // [suspend end]
}

// [editor]
zorcore::RefPtr<zorui::OS_Window> OpenDeviceListEditor(const std::vector<csh::AssignableCommand>& commands)
{
    const Quillo::SupplierInterface* supplier = &Quillo::Supplier::Default();
    zorcore::RefPtr<csh::ControlSurfaceListEditor> editor(new csh::ControlSurfaceListEditor(supplier, commands));
    zorcore::RefPtr<zorui::OS_Window> window(new zorui::OS_Window(u"Control Surfaces"));
    window->UI_SetDrawSupplier(supplier);
    window->UI_SetLocalRect(editor->UI_GetLocalRect());
    window->UI_AppendChild(editor);
    window->OS_Open();
    return window; // keep it until the user closes it; close it before Terminate
}
// [editor end]

void ShowOnTheScreen(const std::vector<csh::AssignableCommand>& commands)
{
    // [screen]
    zorui::X11WindowSystem screen;               // connects to $DISPLAY; a name may be given
    if (!screen.IsConnected())
        std::fprintf(stderr, "no display: %s\n", screen.GetError().c_str()); // stays headless
    auto window = OpenDeviceListEditor(commands); // now on the screen
    zorcore::EventLoop::Current().RunUntilQuit(); // or your own loop: RunFor, Poll
    // [screen end]
}

// [buttons]
csh::ControlSurfaceUserButtons ReadButtons(const csh::PluginCommandWrapper& command)
{
    std::vector<csh::ControlSurfaceUserButtonAssignment> buttons;
    const MIRVASDK_U32 count = command.GetUserButtonCount();
    for (MIRVASDK_U32 i = 0; i < count; ++i) {
        csh::ControlSurfaceUserButtonAssignment button;
        button.buttonID = command.GetUserButtonIDAtIndex(i);
        if (button.buttonID.empty())
            continue;
        button.buttonName = command.GetUserButtonDisplayName(button.buttonID);
        command.GetUserButtonCommand(button.buttonID, button.commandData, button.commandID);
        buttons.push_back(button);
    }
    return csh::ControlSurfaceUserButtons(buttons);
}

// After connecting: the stored bindings onto the device.
void RestoreButtons(csh::PluginCommandWrapper& command, const zorcore::File& file)
{
    csh::ControlSurfaceUserButtons buttons = ReadButtons(command);
    if (buttons.Empty() || !buttons.Load(file))
        return;
    for (std::uint64_t i = 0; i < buttons.Size(); ++i)
        command.SetUserButtonCommand(buttons[i].buttonID, buttons[i].commandData, buttons[i].commandID);
}

// Before disconnecting: the device's bindings into the file (throws zorcore::Error).
void StoreButtons(const csh::PluginCommandWrapper& command, const zorcore::File& file)
{
    ReadButtons(command).Save(file);
}
// [buttons end]
