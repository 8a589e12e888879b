#pragma once
/// The package `Pkg_zep00700`: the shared library the shell loads to open the module.
///
/// The shell loads the package file, calls Initialize, then IniProc whenever the operator opens
/// the module, and Finalize before unloading it. A loader that does not call Initialize and
/// Finalize still gets the units' initialisation at load and their finalisation at unload: the
/// package runs them from its own static construction and destruction when nobody did.

/// What the package tells its loader about itself.
struct TPackageInfoTable {
    const char* Name;            ///< "Pkg_zep00700"
    int UnitCount;               ///< entries of Units
    const char* const* Units;    ///< the units the package contains, in initialisation order
    int RequiresCount;           ///< entries of Requires
    const char* const* Requires; ///< the packages it runs on (the suite's library)
};

extern "C" {
/// Opens the accounting-transfer screen (CriaTransfContabil). Errors propagate to the caller.
void IniProc();
/// Runs the units' initialisation once per load; further calls do nothing.
void Initialize();
/// Runs the units' finalisation. A screen still open is destroyed first, so the application
/// never keeps a form whose code is about to be unloaded.
void Finalize();
/// The package's description for the loader; the table lives as long as the package.
const TPackageInfoTable* GetPackageInfoTable();
}

/// Creates the accounting-transfer screen unless it exists, and shows it in the normal window
/// state. The screen cursor is the hourglass meanwhile, and the default again afterwards on
/// every path.
void CriaTransfContabil();
