#pragma once
/// The two screens' catalogue components, each loaded once as its screen loads it, and the batch
/// command's.

#include "catalog/Catalogs.h"

namespace zeptest {

inline const TMessages& TransferMsg() {
    static TMessages msg;
    static const bool loaded = (zep::LoadTransferContabilMessages(msg), true);
    (void)loaded;
    return msg;
}

inline const TMessages& BatchMsg() {
    static TMessages msg;
    static const bool loaded = (zep::LoadCadAutoMessages(msg), true);
    (void)loaded;
    return msg;
}

/// The batch command's, as the command reads it.
inline const TMessages& CommandMsg() {
    return zep::BatchCommandMessages();
}

} // namespace zeptest
