#pragma once
/// The command's texts, read by key from its catalogue.

#include "catalog/Catalogs.h"

namespace zepbatch {

/// The batch command's catalogue, loaded once.
inline const TMessages& Texts() {
    static TMessages msg;
    static const bool loaded = (zep::LoadBatchCommandMessages(msg), true);
    (void)loaded;
    return msg;
}

} // namespace zepbatch
