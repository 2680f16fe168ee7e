// minimal.cpp: a control-surface plug-in with the C++ authoring kit.
//
// Its device has a Play key and a Play lamp. There is no hardware behind it, so
// PretendKeyPress stands in for the device's input: the first update tick after connecting
// presses Play once.
#include <mirvasdk/kit/PluginModule.h>

#include <cstdio>
#include <string>

class MinimalSurface : public mirvasdk::kit::ControlSurfacePluginBase {
public:
    // A stable identifier: the host stores the active list and the settings under it.
    std::string GetPluginID() const override { return "com.example.minimal"; }
    std::string GetPluginDisplayString() const override { return "Minimal Surface"; }

    // Private settings text; the host keeps it between runs and hands it back after loading.
    std::string GetSettings() const override { return settings_; }
    void SetSettings(const std::string& settings) override { settings_ = settings; }

    // The host reports transport state; light the Play lamp here.
    MIRVASDK_Result SetPlayState(bool playing) override
    {
        if (playing != playing_)
            std::printf("minimal: play lamp %s\n", playing ? "on" : "off");
        std::fflush(stdout);
        playing_ = playing;
        return MIRVASDK_Success;
    }

    void OnConnect() override { ticks_ = 0; }

    // Main-thread tick: read the device, then drive the application through the host suites.
    void OnUpdateTimer() override
    {
        PretendKeyPress();
        if (pressedPlay_ && Host().transport && HostTransport()) {
            Host().transport->Play(HostTransport());
            pressedPlay_ = false;
        }
    }

private:
    // A real device sets pressedPlay_ when its Play key goes down.
    void PretendKeyPress()
    {
        if (++ticks_ == 1)
            pressedPlay_ = true;
    }

    std::string settings_;
    bool playing_ = false;
    bool pressedPlay_ = false;
    int ticks_ = 0;
};

MIRVASDK_KIT_EXPORT_PLUGIN(MinimalSurface)
