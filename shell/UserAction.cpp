#include "shell/UserAction.h"

#include "platform/forms/Application.h"

#include <QApplication>
#include <QDebug>

namespace shell {

TUserActionHooks& UserActionHooks() {
    static TUserActionHooks hooks;
    return hooks;
}

void RunUserAction(const std::function<void()>& action) {
    auto& hooks = UserActionHooks();
    // One retry at most: a second expiry right after a fresh login is shown, not looped on.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (hooks.BeforeAttempt)
            hooks.BeforeAttempt(attempt);
        try {
            action();
        } catch (const plat::EUserActionRefused& e) {
            // The widget was clickable while the model says a person cannot reach the control
            // (a refresh still pending): nothing happens, as on a disabled control.
            qDebug() << "refused:" << e.what();
            QApplication::beep();
        } catch (const std::exception& e) {
            // TUser runs through the dispatcher, which shows operator errors itself; what gets
            // here is a fault of the shell's own wiring, shown rather than lost in Qt's loop.
            plat::Application().ShowException(e);
        }
        if (!hooks.TakeRetry || !hooks.TakeRetry())
            break;
    }
    if (hooks.AfterAction)
        hooks.AfterAction();
}

} // namespace shell
