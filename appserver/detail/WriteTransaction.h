#pragma once
/// The transaction of a write call, which also records the call's retry key.

#include "appserver/TransferModule.h"

namespace zep::server::detail {

/// Begins a write transaction and claims the call's key (the client's key in module.call) in it,
/// before anything else is read or locked. A key already recorded for the session means the write
/// was applied once: Applied() is true, nothing is done again and the caller answers with the
/// empty reply every write gives. The same key with another method or other arguments is refused.
/// The key is recorded only when the write commits, so a refused write can be retried.
///
/// A repeat that arrives while the first call still runs (the client saw the connection drop
/// before its reply) waits for the first call's key row and then answers as above.
/// @warning Write methods answer nothing but success; a write that returns a value cannot be
/// replayed by its key.
class TWriteTransaction {
public:
    TWriteTransaction(TCallEnv& env, const plat::TCallRequest& request);
    TWriteTransaction(const TWriteTransaction&) = delete;
    TWriteTransaction& operator=(const TWriteTransaction&) = delete;

    /// True when this key's write was already committed.
    bool Applied() const { return applied_; }
    /// Commits. When the connection breaks off after COMMIT went out, the write's key is looked
    /// for on another connection until the env's SettleBy: found, the write was stored and this
    /// returns; certainly absent, the failure is a lost connection (nothing stored); neither
    /// known, the failure stays CommitUnknown, and the client's resend with the key learns it.
    void Commit();

private:
    /// True when the key is stored, false when it is not and can no longer be; throws while
    /// that cannot be known.
    bool KeyStored(TDatabase& db) const;

    TCallEnv& env_;
    std::string key_;
    std::string fingerprint_;
    std::string method_;
    plat::TTransaction tx_;
    bool applied_ = false;
};

/// The fingerprint of a call: a hash of its method and of every argument's kind and content.
std::string CallFingerprint(const plat::TCallRequest& request);

} // namespace zep::server::detail
