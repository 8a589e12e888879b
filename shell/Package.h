#pragma once
/// The module package, as the platform loads it.

#include "platform/forms/Package.h"

namespace shell {

using plat::EPackageError;

class TPackage : public plat::TPackage {
public:
    using plat::TPackage::TPackage;
};

} // namespace shell
