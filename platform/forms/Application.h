#pragma once
/// The application: one per process (shared by the shell and the module), the action
/// dispatcher, the queue of posted work, the screen cursor and the interaction port.

#include "platform/forms/Graphics.h"
#include "platform/forms/Interaction.h"

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

class TForm;

/// Ends the current action without a message (the message, if any, was already shown).
class EAbort : public std::runtime_error {
public:
    EAbort() : std::runtime_error("Operação abortada") {}
    using std::runtime_error::runtime_error;
};

/// A fault of a test's script rather than of the screen: the dispatcher never shows these, it
/// lets them reach the test.
class EScriptFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// A user action aimed at something a person could not reach (disabled, invisible, on a hidden
/// page).
class EUserActionRefused : public EScriptFailure {
public:
    using EScriptFailure::EScriptFailure;
};

/// Throws EAbort: the silent end of the current action.
[[noreturn]] void Abort();

/// The screen cursor.
class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    /// Changes the cursor and tells the interaction port.
    void SetCursor(TCursor c);

private:
    TCursor cursor_ = crDefault;
};

/// The process's application object.
class TApplication {
public:
    /// The one application object of the process.
    static TApplication& Instance();

    /// The port through which dialogs are shown; the shell sets its own, tests a scripted one.
    void SetInteraction(IInteraction* port) { interaction_ = port; }
    /// The current port; throws std::logic_error when none was set.
    IInteraction& Interaction() const;
    bool HasInteraction() const { return interaction_ != nullptr; }

    /// Runs one user action: an EAbort ends it silently, any other exception is shown in an
    /// error message box with its message, and script failures pass through to the caller.
    /// Work queued meanwhile runs when the outermost action has finished.
    void Dispatch(const std::function<void()>& action);
    /// True while an action runs.
    bool InAction() const { return depth_ > 0; }
    /// Marks a stretch of code as part of an action, so queued work waits for its end (a modal
    /// form's run, which may release the form while the caller still holds it).
    class TActionScope {
    public:
        TActionScope() { ++Instance().depth_; }
        ~TActionScope() { --Instance().depth_; }
        TActionScope(const TActionScope&) = delete;
        TActionScope& operator=(const TActionScope&) = delete;
    };
    /// Shows an exception the way the dispatcher does (EAbort: nothing).
    void ShowException(const std::exception& e);

    /// Queues work to run after the current action (a form's release after its close). Outside
    /// an action it runs at the next ProcessMessages.
    void QueueWork(std::function<void()> work);
    /// Runs queued work until the queue is empty.
    void ProcessMessages();

    /// Creates a form the application owns; it lives until released or until Reset.
    template <class T, class... A> T& CreateForm(A&&... args) {
        auto f = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *f;
        AdoptForm(std::move(f));
        return ref;
    }
    void AdoptForm(std::unique_ptr<TForm> f);
    /// Destroys an owned form now (Release queues this).
    void DestroyForm(TForm* f);
    /// True while the application still owns the form.
    bool OwnsForm(const TForm* f) const;
    /// Forms known to the application, owned or not, in creation order.
    const std::vector<TForm*>& Forms() const { return forms_; }

    TScreen& Screen() { return screen_; }

    /// Error caption of the message boxes.
    std::string Title = "Erro";

    /// Destroys every owned form, empties the queue and forgets the port (between tests).
    void Reset();

    /// Called by TForm's constructor and destructor.
    void RegisterForm(TForm* f);
    void UnregisterForm(TForm* f);

private:
    TApplication() = default;
    IInteraction* interaction_ = nullptr;
    int depth_ = 0;
    std::deque<std::function<void()>> queue_;
    std::vector<std::unique_ptr<TForm>> owned_;
    std::vector<TForm*> forms_;
    TScreen screen_;
};

/// Shows the busy indication for its lifetime; hidden again on every path out, errors included.
class TBusyScope {
public:
    explicit TBusyScope(int kind) { TApplication::Instance().Interaction().ShowBusy(kind); }
    ~TBusyScope();
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
};

/// Sets the screen cursor for its lifetime and puts the previous one back.
class TCursorScope {
public:
    explicit TCursorScope(TCursor c);
    ~TCursorScope();
    TCursorScope(const TCursorScope&) = delete;
    TCursorScope& operator=(const TCursorScope&) = delete;

private:
    TCursor previous_;
};

/// The application object.
inline TApplication& Application() {
    return TApplication::Instance();
}
/// The screen object.
inline TScreen& Screen() {
    return TApplication::Instance().Screen();
}

} // namespace plat
