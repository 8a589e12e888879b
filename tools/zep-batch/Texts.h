#pragma once
/// The command's texts, read by key from its catalogue.

#include "catalog/Catalogs.h"

namespace zepbatch {

/// The batch command's catalogue.
inline const TMessages& Texts() {
    return zep::BatchCommandMessages();
}

} // namespace zepbatch
