#pragma once
/// The module package: a shared library loaded with the system's dynamic loader.

#include "platform/data/Value.h"

#include <string>

namespace plat {

/// A package that cannot be loaded or lacks its entry procedure; the message names the file.
class EPackageError : public EOperatorError {
public:
    using EOperatorError::EOperatorError;
};

/// A loaded package. Loading calls its `Initialize` (when it exports one) to run the
/// initialisation of its units; `IniProc` opens the module; destruction calls its `Finalize`,
/// which closes what the package still has open. The library itself stays mapped for the rest
/// of the process: code of the package may still be referenced (handlers queued meanwhile).
class TPackage {
public:
    /// Loads the package and finds its `IniProc`; throws EPackageError otherwise.
    explicit TPackage(std::string path);
    ~TPackage();
    TPackage(const TPackage&) = delete;
    TPackage& operator=(const TPackage&) = delete;

    const std::string& Path() const { return path_; }
    /// Calls the package's `IniProc` (its errors propagate).
    void IniProc();

    /// Where the package is looked for when no path is set: beside the running program, in
    /// ../lib.
    static std::string DefaultPath();

private:
    std::string path_;
    void (*iniProc_)() = nullptr;
    void (*finalize_)() = nullptr;
};

} // namespace plat
