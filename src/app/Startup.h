#pragma once
// What the program does at start besides its main window's own work: the functions every
// subsystem offers (each module's registration, which installs its own seams' real sides), the
// main window's hooks and the work begun beside the start on threads of its own.
#include <functional>
#include <thread>

class TForm1;

namespace startup {

// Work run on a thread of its own from now on, joined when this goes.
class Beside {
public:
    explicit Beside(std::function<void()> work);
    ~Beside();
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;

private:
    std::thread m_thread;
};

// The font configuration (some fifty files), read on its first use otherwise.
void readFontConfig();
// Joins the session bus (the accessibility bridge waits for it otherwise).
void joinSessionBus();

// Every subsystem's registration and the SMS gateway.
void registerFunctions();
// Before the window's start-up: the exit backup and the SMS window's status pane.
void connectMainWindow(TForm1& form);
// After it: the timed backup the window owns.
void startTimedBackup(TForm1& form);

} // namespace startup
