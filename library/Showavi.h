#pragma once
/// The busy indication shown while the module waits for the database or the server.

namespace plat {
class TForm;
}

namespace Showavi {

/// The indication's kinds, as the desktop shows them.
/// While the module reads from the database or the server.
inline constexpr int kBusyRead = 6;
/// While the server writes or processes (it draws numbers, stores, runs a command).
inline constexpr int kBusyWrite = 1;

/// Shows the busy indication of a kind (kBusyRead or kBusyWrite) over the main form. Nested calls
/// stack; the indication goes when the last one is deactivated.
void ActiveShowAvi(plat::TForm* mainForm, int kind);
/// Hides the indication shown by the matching ActiveShowAvi.
void DeactiveShowAvi();
/// True while an indication is shown (for tests and the shell).
bool Active();

/// Shows the indication for the lifetime of the object, so it is hidden on every path.
class TBusy {
public:
    explicit TBusy(int kind, plat::TForm* mainForm = nullptr) { ActiveShowAvi(mainForm, kind); }
    ~TBusy() { DeactiveShowAvi(); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
};

} // namespace Showavi
