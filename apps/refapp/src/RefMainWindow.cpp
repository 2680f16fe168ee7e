#include "RefMainWindow.h"

#include "RefCommand.h"
#include "RefHost.h"

#include <zorcontrolsurfacehost/ControlSurfaceListEditor.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorui/OS_Application.h>
#include <zorui/OS_Dialog.h>
#include <zorui/UI_Button.h>
#include <zorui/x11/X11WindowSystem.h>

#include <quillo/Supplier.h>

#include <chrono>

namespace zorrefapp {

namespace {

constexpr float kButtonWidth = 130.0f;
// The session is read this often; a change repaints.
constexpr std::uint32_t kRefreshMs = 40;

} // namespace

RefMainWindow::RefMainWindow(RefHost& host, const Quillo::SupplierInterface* supplier)
    : zorui::OS_Window(u"zorrefapp"), host_(host), supplier_(supplier), view_(new RefSessionView),
      surfacesButton_(new zorui::UI_Button(u"Control Surfaces..."))
{
    UI_SetDrawSupplier(supplier);
    surfacesButton_->UI_SetIdentifier("ControlSurfacesButton");
    view_->UI_SetIdentifier("SessionView");
    UI_AppendChild(view_);
    UI_AppendChild(surfacesButton_);
    surfacesButton_->NotifyWhenChanged(zorui::MakeUI_Callback<void(const zorui::UI_ButtonChangedMessage*)>(
        [this](const zorui::UI_ButtonChangedMessage*) { OpenDeviceListEditor(); }));
    UI_SetLocalRect({0.0f, 0.0f, kWidth, kHeight});
    Refresh();
}

RefMainWindow::~RefMainWindow()
{
    if (editorWindow_)
        editorWindow_->OS_Close();
}

void RefMainWindow::UI_SetLocalRect(const Quillo::FloatRect& rect)
{
    zorui::OS_Window::UI_SetLocalRect(rect);
    LayoutChildren();
}

void RefMainWindow::LayoutChildren()
{
    const Quillo::FloatRect b = UI_GetBounds();
    if (view_)
        view_->UI_SetLocalRect(b);
    if (surfacesButton_)
        surfacesButton_->UI_SetLocalRect({b.width - kButtonWidth - 10.0f, 12.0f, kButtonWidth, 22.0f});
}

void RefMainWindow::Refresh()
{
    const ProjectModel& model = host_.Model();
    SessionPicture p;
    p.transport = model.GetTransport();
    p.timecode = ProjectModel::FormatTimecode(p.transport.position);
    p.channels = model.GetChannels();
    for (const ChannelSnapshot& channel : p.channels) {
        float level = 0.0f;
        model.GetMeters(channel.id, 1, &level);
        p.meters.push_back(level);
    }
    p.selected = model.GetSelected();
    p.lastCommand = model.GetLastCommand();
    p.surfaces = host_.ConnectionCount();
    for (const auto& plugin : zorcontrolsurfacehost::ControlSurfacePluginHost::GetInstance().GetActivePlugins())
        p.surfaceNames.push_back(zorcore::UTF16to8(plugin->GetPluginDisplayString()));
    view_->Show(p);
}

void RefMainWindow::OpenDeviceListEditor()
{
    if (editorWindow_ && editorWindow_->OS_IsOpen())
        return;
    // A new editor each time: it offers the plug-ins the folder holds now.
    editorWindow_ = new zorui::OS_Window(u"Control Surfaces", GetPlatformWindow());
    editorWindow_->UI_SetDrawSupplier(supplier_);
    zorcore::RefPtr<zorcontrolsurfacehost::ControlSurfaceListEditor> editor(
        new zorcontrolsurfacehost::ControlSurfaceListEditor(supplier_, RefAssignableCommands()));
    const Quillo::FloatRect r = editor->UI_GetLocalRect();
    editorWindow_->UI_SetLocalRect({0.0f, 0.0f, r.width, r.height});
    // As narrow as the buttons allow, as low as a list of a few rows.
    editorWindow_->SetMinimumSize(r.width, r.height - 69.0f);
    editorWindow_->UI_AppendChild(editor);
    // A window manager closes the window from its title bar; without one, this does.
    zorcore::RefPtr<zorui::UI_Button> close(new zorui::UI_Button(u"&Close"));
    close->UI_SetIdentifier("CloseButton");
    close->UI_SetLocalRect({4.0f, r.height - 36.0f, 80.0f, 19.0f});
    close->UI_SetLayoutBinding(zorui::kUI_Binding_Top | zorui::kUI_Binding_Bottom);
    zorui::OS_Window* window = editorWindow_.get();
    close->NotifyWhenChanged(zorui::MakeUI_Callback<void(const zorui::UI_ButtonChangedMessage*)>(
        [window](const zorui::UI_ButtonChangedMessage*) { window->OS_CloseRequested(); }));
    editorWindow_->UI_AppendChild(close);
    editorWindow_->OS_Open();
}

void RefMainWindow::OS_CloseRequested()
{
    closeRequested_ = true;
}

int RefMainWindow::RunUntilClosed(RefHost& host, double seconds, std::FILE* err,
                                  const std::function<bool()>& keepRunning)
{
    // Task bars and window managers know the windows by the application's name.
    zorui::OS_Application::SetName("zorrefapp");
    zorui::X11WindowSystem screen;
    if (!screen.IsConnected()) {
        std::fprintf(err, "zorrefapp: --window: %s\n", screen.GetError().c_str());
        return 2;
    }
    zorcore::RefPtr<RefMainWindow> window(new RefMainWindow(host, &Quillo::Supplier::Default()));
    window->OS_Open();

    zorcore::ExecutorPtr loopExecutor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    // A dialog's modal run turns the loop itself, so saving, a stop request and a lost display
    // are looked at from this timer as well: they close the dialogs (as their close box does)
    // instead of waiting for someone to answer them.
    bool stop = false;
    std::function<void()> refresh;
    refresh = [&] {
        window->Refresh();
        if (zorui::OS_Dialog* front = zorui::OS_Dialog::GetFrontModal()) {
            if (!stop && keepRunning && !keepRunning())
                stop = true;
            if (stop || !screen.IsConnected())
                front->OS_CloseRequested();
        }
        loopExecutor->PostDelayed(refresh, kRefreshMs);
    };
    loopExecutor->PostDelayed(refresh, kRefreshMs);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    zorcore::EventLoop& loop = zorcore::EventLoop::Current();
    while (!stop && !window->IsCloseRequested() && screen.IsConnected()) {
        if (seconds > 0 && Clock::now() >= end)
            break;
        loop.RunFor(std::chrono::milliseconds(100));
        if (keepRunning && !keepRunning())
            break;
    }
    loopExecutor->DiscardQueued();
    loopExecutor->Close();
    window->OS_Close();
    if (!screen.IsConnected())
        std::fprintf(err, "zorrefapp: --window: the display went away (%s); saving and ending\n",
                     screen.GetError().c_str());
    return 0;
}

} // namespace zorrefapp
