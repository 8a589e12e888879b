#pragma once
/// The module package: a shared library loaded with the system's dynamic loader.

#include "platform/data/Value.h"

#include <string>

namespace shell {

/// A package that cannot be loaded or lacks its entry procedure; the message names the file.
class EPackageError : public plat::EOperatorError {
public:
    using plat::EOperatorError::EOperatorError;
};

/// A loaded package. Loading runs the initialisation of its units; `IniProc` opens the module.
/// The package stays loaded for the rest of the process, since the forms it created may outlive
/// any owner of this object and their code lives in it.
class TPackage {
public:
    /// Loads the package and finds its `IniProc`; throws EPackageError otherwise.
    explicit TPackage(std::string path);
    TPackage(const TPackage&) = delete;
    TPackage& operator=(const TPackage&) = delete;

    const std::string& Path() const { return path_; }
    /// Calls the package's `IniProc` (its errors propagate).
    void IniProc();

    /// Where the package is looked for when no path is set: beside the shell's own program,
    /// in ../lib.
    static std::string DefaultPath();

private:
    std::string path_;
    void (*iniProc_)() = nullptr;
};

} // namespace shell
