#pragma once

#include "RefSessionView.h"

#include <zorui/OS_Window.h>
#include <zorui/UI_Button.h>

#include <zorcore/Executor.h>

#include <cstdio>
#include <functional>

namespace zorrefapp {

class RefHost;

// The reference application's main window: the session, live, and a "Control Surfaces..."
// button that opens the device list editor in a window of its own. Closing the main window
// ends the application.
class RefMainWindow : public zorui::OS_Window {
public:
    static constexpr float kWidth = 680.0f;
    static constexpr float kHeight = 330.0f;

    RefMainWindow(RefHost& host, const Quillo::SupplierInterface* supplier);
    ~RefMainWindow() override;

    // Reads the session again; repaints when it changed.
    void Refresh();
    // Opens the device list editor (or leaves the open one as it is).
    void OpenDeviceListEditor();
    bool IsCloseRequested() const { return closeRequested_; }

    void OS_CloseRequested() override;
    void UI_SetLocalRect(const Quillo::FloatRect& rect) override;

    // Shows the window on the X display ($DISPLAY) and runs the event loop until the window
    // is closed, keepRunning (asked a few times a second) says no, or seconds (when above 0)
    // have passed. Returns the exit code: 2 when there is no display.
    static int RunUntilClosed(RefHost& host, double seconds, std::FILE* err,
                              const std::function<bool()>& keepRunning);

private:
    void LayoutChildren();

    RefHost& host_;
    const Quillo::SupplierInterface* supplier_;
    zorcore::RefPtr<RefSessionView> view_;
    zorcore::RefPtr<zorui::UI_Button> surfacesButton_;
    zorcore::RefPtr<zorui::OS_Window> editorWindow_;
    bool closeRequested_ = false;
};

} // namespace zorrefapp
