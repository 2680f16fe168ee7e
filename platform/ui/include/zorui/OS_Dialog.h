#pragma once

#include <zorui/Export.h>
#include <zorui/OS_Window.h>

namespace zorui {

// A window that can run modally: RunModalLoop keeps the thread's event loop turning (so timers
// and posted work run) and feeds window-system events to the front modal window until
// EndModal is called. Modal runs nest; only the front one receives events. With an
// application's modal loop hook installed (ModalLoopHook.h) the application's loop turns
// instead, and the thread's loop runs from it.
class ZORUI_API OS_Dialog : public OS_Window {
public:
    explicit OS_Dialog(const zorcore::UString& title = {}, HWND parent = nullptr);
    ~OS_Dialog() override;

    int RunModalLoop();
    // Ends the running modal loop with the response; ignored when not running.
    void EndModal(int response);
    bool IsModalRunning() const { return running_; }
    int GetResponse() const { return response_; }

    // The front modal dialog of this thread, or null.
    static OS_Dialog* GetFrontModal();
    static std::size_t GetModalDepth();

    // Closing a running dialog from its title bar ends the run with Cancel.
    void OS_CloseRequested() override;

protected:
    // A modal run that got no input for the test driver's idle timeout gives up the way a
    // person would: by cancelling. The default ends the run with response 2.
    virtual void OS_CancelAfterIdleTimeout();

private:
    bool running_ = false;
    bool ended_ = false;
    int response_ = 0;
};

} // namespace zorui
