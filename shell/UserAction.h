#pragma once
/// How the shell runs what the operator does: one entry for every TUser call made from a Qt
/// event, so the windows follow the model afterwards and an expired session can be retried.

#include <functional>

namespace shell {

/// Runs an operator's action (a TUser call). Actions a person could not do (a click on
/// something the model says is unreachable) are refused quietly; afterwards the hooks below run.
/// When the action asked for a new login (an expired session) and the operator logged in again,
/// it runs once more.
void RunUserAction(const std::function<void()>& action);

/// Hooks of RunUserAction, set by the shell's windows and its interaction port.
struct TUserActionHooks {
    /// After every action: windows for forms shown meanwhile, Qt focus where the model has it.
    std::function<void()> AfterAction;
    /// Before each run of an action: 0 the first time, 1 for its retry.
    std::function<void(int attempt)> BeforeAttempt;
    /// True once after the action ended on an expired session and the operator logged in again.
    std::function<bool()> TakeRetry;
};
TUserActionHooks& UserActionHooks();

} // namespace shell
