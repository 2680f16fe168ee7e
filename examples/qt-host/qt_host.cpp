// qt_host.cpp: a Qt 6 Widgets application that embeds the control-surface host.
//
//   qt_host --plugins DIR --prefs DIR [--seconds N] [--own-x-connection] [--bare]
//
// Transport buttons and four faders that control surfaces drive (the OSC surface among them),
// and "Control Surfaces..." in the Devices menu, which opens the device list editor over the
// main window. Qt's loop is in charge: the library's work, its update timers and its panels'
// X events all run from it, and the panels' modal runs wait inside it. --bare shows the same
// window without the library (to compare what the library costs at idle). Settings are read
// from and written to the prefs folder only.
#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMixerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceListEditor.h>
#include <zorcontrolsurfacehost/HostSuites.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <pkbroker/PKBroker.h>
#include <quillo/Supplier.h>
#include <zorcore/Dir.h>
#include <zorcore/Error.h>
#include <zorcore/Executor.h>
#include <zorui/ModalLoopHook.h>
#include <zorui/OS_Window.h>
#include <zorui/PlatformWindow.h>
#include <zorui/x11/X11WindowSystem.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using PluginList = csh::ControlSurfacePluginHost::PluginList;

namespace {

constexpr int kFaders = 4;

void Say(const std::string& text)
{
    std::printf("qt: %s\n", text.c_str());
    std::fflush(stdout);
}

// A label that counts how often Qt paints it: proof that the window repaints.
class PaintCountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    int Paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints_;
        QLabel::paintEvent(event);
    }

private:
    int paints_ = 0;
};

} // namespace

// The application's window: transport, four faders, a timer-driven status line.
class MainWindow : public QMainWindow {
public:
    MainWindow()
    {
        setWindowTitle("Qt Host");
        auto* central = new QWidget(this);
        auto* column = new QVBoxLayout(central);
        auto* transport = new QHBoxLayout();
        play_ = new QPushButton("Play");
        stop_ = new QPushButton("Stop");
        play_->setCheckable(true);
        transport->addWidget(play_);
        transport->addWidget(stop_);
        column->addLayout(transport);
        auto* faders = new QHBoxLayout();
        for (int i = 0; i < kFaders; ++i) {
            sliders_[i] = new QSlider(Qt::Vertical);
            sliders_[i]->setRange(0, 1000);
            sliders_[i]->setMinimumHeight(120);
            faders->addWidget(sliders_[i]);
        }
        column->addLayout(faders);
        status_ = new PaintCountingLabel("Qt timer: 0 ticks");
        column->addWidget(status_);
        setCentralWidget(central);
        resize(420, 300);

        // The application's own timer; it must keep firing while a panel is modal.
        connect(&timer_, &QTimer::timeout, this, [this] { status_->setText(QString("Qt timer: %1 ticks").arg(++ticks_)); });
        timer_.start(100);
    }

    QAction* AddDevicesMenu()
    {
        QMenu* file = menuBar()->addMenu("&File");
        QAction* quit = file->addAction("Quit");
        quit->setShortcut(QKeySequence("Ctrl+Q"));
        connect(quit, &QAction::triggered, qApp, &QApplication::quit);
        QMenu* menu = menuBar()->addMenu("&Devices");
        QAction* action = menu->addAction("Control Surfaces...");
        action->setShortcut(QKeySequence("Ctrl+K"));
        return action;
    }
    QPushButton* PlayButton() const { return play_; }
    QPushButton* StopButton() const { return stop_; }
    QSlider* Fader(int index) const { return sliders_[index]; }
    int Ticks() const { return ticks_; }
    int Paints() const { return status_->Paints(); }

    // Qt thread: what a device did, shown.
    void ShowPlaying(bool playing)
    {
        play_->setChecked(playing);
        Say(playing ? "playing" : "stopped");
    }
    void ShowFader(int index, float value)
    {
        const QSignalBlocker quiet(sliders_[index]); // not an edit of the user's
        sliders_[index]->setValue(static_cast<int>(value * 1000.0f + 0.5f));
        char text[64];
        std::snprintf(text, sizeof text, "fader %d = %.3f", index + 1, value);
        Say(text);
    }

private:
    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
    std::array<QSlider*, kFaders> sliders_{};
    PaintCountingLabel* status_ = nullptr;
    QTimer timer_;
    int ticks_ = 0;
};

// [qt-handover]
// The transport channel. Devices call it on their own threads: the state is atomic, and what
// the window must show is handed to the Qt thread with a queued invocation.
class AppTransport : public csh::ControlSurfaceHostTransportBase {
public:
    explicit AppTransport(MainWindow* window) : window_(window) {}

    MIRVASDK_Result Play() override { return Set(true); }
    MIRVASDK_Result Stop() override { return Set(false); }
    MIRVASDK_Result GetPlayState(MIRVASDK_U8* outState) const override
    {
        if (!outState)
            return MIRVASDK_BadParameter;
        *outState = playing_ ? 1 : 0;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetStopState(MIRVASDK_U8* outState) const override
    {
        if (!outState)
            return MIRVASDK_BadParameter;
        *outState = playing_ ? 0 : 1;
        return MIRVASDK_Success;
    }
    // Qt thread: the user pressed a button.
    void SetFromUser(bool playing) { playing_ = playing; }

private:
    MIRVASDK_Result Set(bool playing)
    {
        playing_ = playing;
        QMetaObject::invokeMethod(window_, [w = window_, playing] { w->ShowPlaying(playing); }, Qt::QueuedConnection);
        return MIRVASDK_Success;
    }

    MainWindow* window_;
    std::atomic<bool> playing_{false};
};
// [qt-handover end]

// The mixer channel: four channels, identifiers 1 to 4, their faders in 0..1.
class AppMixer : public csh::ControlSurfaceHostMixerBase {
public:
    explicit AppMixer(MainWindow* window) : window_(window) {}

    MIRVASDK_Result GetChannelCount(MIRVASDK_U32* outCount) const override
    {
        if (!outCount)
            return MIRVASDK_BadParameter;
        *outCount = kFaders;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetChannelIDForIndex(MIRVASDK_U32 index, MIRVASDK_U32* outChannelID) const override
    {
        if (!outChannelID || index >= kFaders)
            return MIRVASDK_BadParameter;
        *outChannelID = index + 1;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetChannelIndexForID(MIRVASDK_U32 channelID, MIRVASDK_U32* outIndex) const override
    {
        if (!outIndex || channelID < 1 || channelID > kFaders)
            return MIRVASDK_BadParameter;
        *outIndex = channelID - 1;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result SetChannelFader(MIRVASDK_U32 channelID, MIRVASDK_F32 value) override
    {
        if (channelID < 1 || channelID > kFaders || !(value >= 0.0f && value <= 1.0f))
            return MIRVASDK_BadParameter;
        faders_[channelID - 1] = value;
        const int index = static_cast<int>(channelID - 1);
        QMetaObject::invokeMethod(window_, [w = window_, index, value] { w->ShowFader(index, value); },
                                  Qt::QueuedConnection);
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetChannelFader(MIRVASDK_U32 channelID, MIRVASDK_F32* outValue) const override
    {
        if (!outValue || channelID < 1 || channelID > kFaders)
            return MIRVASDK_BadParameter;
        *outValue = faders_[channelID - 1];
        return MIRVASDK_Success;
    }
    // Qt thread: the user moved a slider; the surfaces read it on their next tick.
    void SetFromUser(int index, float value) { faders_[index] = value; }

private:
    MainWindow* window_;
    std::array<std::atomic<float>, kFaders> faders_{};
};

// The host object every active device is connected to.
class AppHost : public csh::ControlSurfaceHostBase {
public:
    explicit AppHost(MainWindow* window) : transport_(window), mixer_(window) {}

    MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** outTransport) override
    {
        if (!outTransport)
            return MIRVASDK_BadParameter;
        *outTransport = transport_.GetControlSurfaceHostTransportRef();
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetMixerRef(MIRVASDK_ControlSurfaceHostMixer** outMixer) override
    {
        if (!outMixer)
            return MIRVASDK_BadParameter;
        *outMixer = mixer_.GetControlSurfaceHostMixerRef();
        return MIRVASDK_Success;
    }
    AppTransport& Transport() { return transport_; }
    AppMixer& Mixer() { return mixer_; }

    // The registry's change callback (Qt thread): connect newcomers, disconnect leavers.
    void OnActivePluginsChanged(const PluginList& active)
    {
        std::vector<Connection> leaving;
        {
            const std::lock_guard lock(mutex_);
            for (auto it = connections_.begin(); it != connections_.end();) {
                if (std::find(active.begin(), active.end(), it->plugin) != active.end()) {
                    ++it;
                } else {
                    leaving.push_back(*it);
                    it = connections_.erase(it);
                }
            }
        }
        for (Connection& gone : leaving)
            gone.plugin->Disconnect();
        for (const csh::ControlSurfacePluginPtr& plugin : active) {
            if (!plugin->IsLoaded() || std::any_of(connections_.begin(), connections_.end(),
                                                   [&](const Connection& c) { return c.plugin == plugin; }))
                continue;
            Connection c{plugin, plugin->Connect(GetControlSurfaceHostRef()), plugin->GetControlSurfaceSuite()};
            Say("connected " + zorcore::UTF16to8(plugin->GetPluginDisplayString()));
            const std::lock_guard lock(mutex_);
            connections_.push_back(c);
        }
        if (!connections_.empty())
            StartUpdateTimers();
    }
    void Stop() { StopUpdateTimers(); }

protected:
    // Qt thread (the library's loop runs from Qt's): pass the tick on.
    void OnUpdateTimer() override
    {
        for (const Connection& c : connections_)
            if (c.surface && c.suite && c.suite->OnUpdateTimer)
                c.suite->OnUpdateTimer(c.surface);
    }
    // A worker thread.
    void OnControlSurfaceUpdateTimer() override
    {
        const std::lock_guard lock(mutex_);
        for (const Connection& c : connections_)
            if (c.surface && c.suite && c.suite->OnControlSurfaceUpdateTimer)
                c.suite->OnControlSurfaceUpdateTimer(c.surface);
    }

private:
    struct Connection {
        csh::ControlSurfacePluginPtr plugin;
        MIRVASDK_ControlSurface* surface = nullptr;
        const MIRVASDK_ControlSurfaceSuite1* suite = nullptr;
    };
    AppTransport transport_;
    AppMixer mixer_;
    std::mutex mutex_;
    std::vector<Connection> connections_;
};

// [qt-x11]
// Qt reads every event of its X connection; those of the panels' windows go to the panels.
class PanelEventForwarder : public QAbstractNativeEventFilter {
public:
    explicit PanelEventForwarder(zorui::X11WindowSystem& screen) : screen_(screen) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        return eventType == "xcb_generic_event_t" && screen_.HandleEvent(message);
    }

private:
    zorui::X11WindowSystem& screen_;
};
// [qt-x11 end]

// [qt-modal]
// While a panel runs modally the application's windows refuse the user's input, as they would
// under a modal dialog of Qt's own; they still repaint and their timers still fire.
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return QObject::eventFilter(target, event);
        }
    }
};

void RunPanelsModalRunsInQtsLoop(const MainWindow& window)
{
    zorui::SetModalLoopHook([&window](const std::function<bool()>& done) {
        const int ticks = window.Ticks();
        const int paints = window.Paints();
        Say("modal run started");
        {
            InputBlocker block;
            QEventLoop loop;
            while (!done())
                loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
        Say("modal run ended after " + std::to_string(window.Ticks() - ticks) + " timer ticks and " +
            std::to_string(window.Paints() - paints) + " repaints");
    });
}
// [qt-modal end]

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::string plugins, prefs;
    double seconds = 0;
    bool ownConnection = false;
    bool bare = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plugins" && i + 1 < argc)
            plugins = argv[++i];
        else if (arg == "--prefs" && i + 1 < argc)
            prefs = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (arg == "--own-x-connection")
            ownConnection = true;
        else if (arg == "--bare")
            bare = true;
        else {
            std::fprintf(stderr, "usage: qt_host --plugins DIR --prefs DIR [--seconds N] [--own-x-connection] [--bare]\n");
            return 2;
        }
    }
    if (!bare && (plugins.empty() || prefs.empty())) {
        std::fprintf(stderr, "qt_host: --plugins and --prefs are needed\n");
        return 2;
    }
    if (seconds > 0)
        QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QApplication::quit);

    MainWindow window;
    QAction* openEditor = window.AddDevicesMenu();
    window.show();
    if (bare) {
        Say("window shown (no library)");
        return app.exec();
    }

    // [qt-loop]
    // The library's loop on this thread runs from Qt's: its descriptor turns readable whenever
    // work is ready or due (posts, the update timers, watched descriptors), and one call runs it.
    zorcore::EventLoop& loop = zorcore::EventLoop::Current();
    QSocketNotifier libraryWork(loop.GetWakeDescriptor(), QSocketNotifier::Read);
    QObject::connect(&libraryWork, &QSocketNotifier::activated, [&loop] { loop.Dispatch(); });
    // [qt-loop end]

    // [qt-screen]
    // The panels on Qt's own X connection; Qt forwards them their windows' events.
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    std::unique_ptr<zorui::X11WindowSystem> screen;
    if (x11 && !ownConnection)
        screen = std::make_unique<zorui::X11WindowSystem>(x11->connection(), 0);
    else
        screen = std::make_unique<zorui::X11WindowSystem>(); // a connection of its own, watched by the loop
    if (!screen->IsConnected())
        std::fprintf(stderr, "qt_host: panels stay headless: %s\n", screen->GetError().c_str());
    PanelEventForwarder forwarder(*screen);
    app.installNativeEventFilter(&forwarder);
    RunPanelsModalRunsInQtsLoop(window);
    // [qt-screen end]

    constexpr unsigned long kHostID = 0x51544854; // the application's own identifier
    zorcore::Dir::SetPrefDirOverride(zorcore::UTF8to16(prefs));
    const zorcore::RefPtr<AppHost> host(new AppHost(&window));
    AppHost* const hostObject = host.get();
    csh::ControlSurfacePluginHost& registry = csh::ControlSurfacePluginHost::GetInstance();
    registry.Initialize(kHostID, PKBroker_GetBasicSuite(), zorcore::Dir(zorcore::UTF8to16(plugins)),
                        [hostObject](const PluginList& active) { hostObject->OnActivePluginsChanged(active); });
    csh::RegisterHostSuites();
    registry.LoadSettings();

    // The user's edits reach the devices on their next tick.
    QObject::connect(window.PlayButton(), &QPushButton::clicked, [&] { host->Transport().SetFromUser(true); });
    QObject::connect(window.StopButton(), &QPushButton::clicked, [&] {
        host->Transport().SetFromUser(false);
        window.PlayButton()->setChecked(false);
    });
    for (int i = 0; i < kFaders; ++i)
        QObject::connect(window.Fader(i), &QSlider::valueChanged,
                         [&host, i](int value) { host->Mixer().SetFromUser(i, static_cast<float>(value) / 1000.0f); });

    // [qt-editor]
    // "Control Surfaces...": the device list editor, over the main window (its X11 id).
    zorcore::RefPtr<zorui::OS_Window> editorWindow;
    QObject::connect(openEditor, &QAction::triggered, [&] {
        if (editorWindow && editorWindow->OS_IsOpen())
            return;
        std::string why;
        zorui::HWND parent = zorui::ForeignX11Window(static_cast<std::uint32_t>(window.winId()), &why);
        if (!parent)
            Say("the editor opens on its own: " + why);
        const Quillo::SupplierInterface* supplier = &Quillo::Supplier::Default();
        zorcore::RefPtr<csh::ControlSurfaceListEditor> editor(new csh::ControlSurfaceListEditor(supplier, {}));
        editorWindow = new zorui::OS_Window(u"Control Surfaces", parent);
        editorWindow->UI_SetDrawSupplier(supplier);
        editorWindow->UI_SetLocalRect(editor->UI_GetLocalRect());
        editorWindow->UI_AppendChild(editor);
        editorWindow->OS_Open();
        char text[96];
        std::snprintf(text, sizeof text, "editor 0x%x opened over 0x%x", screen->GetNativeWindow(*editorWindow),
                      static_cast<unsigned>(window.winId()));
        Say(text);
    });
    // [qt-editor end]

    const int result = app.exec();

    if (editorWindow)
        editorWindow->OS_Close();
    editorWindow = nullptr;
    registry.SaveActivePluginSettings();
    try {
        registry.SaveSettings();
    } catch (const zorcore::Error& error) {
        std::fprintf(stderr, "control surface settings not saved: %s\n", error.what());
    }
    host->Stop();
    registry.Terminate();
    zorui::SetModalLoopHook({});
    app.removeNativeEventFilter(&forwarder);
    Say("shut down");
    return result;
}
