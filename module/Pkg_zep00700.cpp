#include "module/Pkg_zep00700.h"

#include "batch/Cli_zep00701.h"
#include "bulk/BulkSelected.h"
#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "platform/forms/Application.h"

using namespace plat;

namespace {

/// One unit of the package with its initialisation and finalisation.
struct TUnit {
    const char* Name;
    void (*Initialization)();
    void (*Finalization)();
};

constexpr TUnit kUnits[] = {
    {"Cli_zep00700", &Cli_zep00700::Initialization, &Cli_zep00700::Finalization},
    {"Cli_zep00701", &Cli_zep00701::Initialization, &Cli_zep00701::Finalization},
    {"BulkSelected", &zep::bulk::Initialization, &zep::bulk::Finalization},
};
constexpr int kUnitCount = static_cast<int>(sizeof kUnits / sizeof kUnits[0]);

const char* const kUnitNames[] = {"Cli_zep00700", "Cli_zep00701", "BulkSelected"};
const char* const kRequires[] = {"_orb", "_frm"};
static_assert(sizeof kUnitNames / sizeof kUnitNames[0] == kUnitCount);

bool initialized = false;

void FinalizeUnits() {
    for (int i = kUnitCount - 1; i >= 0; --i)
        kUnits[i].Finalization();
    initialized = false;
}

/// Restores the default cursor when it goes out of scope, also when the creation fails.
class THourglass {
public:
    THourglass() { Screen().SetCursor(crHourGlass); }
    ~THourglass() { Screen().SetCursor(crDefault); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

/// Load and unload for loaders that do not call Initialize and Finalize. At unload only the
/// units' own finalisation runs: at process exit the application object may already be gone,
/// so an open screen is not touched here.
struct TLoadGuard {
    TLoadGuard() { Initialize(); }
    ~TLoadGuard() {
        if (initialized)
            FinalizeUnits();
    }
} loadGuard;

} // namespace

extern "C" void Initialize() {
    if (initialized)
        return;
    for (const TUnit& u : kUnits)
        u.Initialization();
    initialized = true;
}

extern "C" void Finalize() {
    if (!initialized)
        return;
    if (Cli_zep00700::boIdCriado && Application().OwnsForm(Cli_zep00700::frmTransfContabil)) {
        Cli_zep00700::boIdCriado = false;
        Application().DestroyForm(Cli_zep00700::frmTransfContabil);
    }
    FinalizeUnits();
}

extern "C" const TPackageInfoTable* GetPackageInfoTable() {
    static const TPackageInfoTable table = {"Pkg_zep00700", kUnitCount, kUnitNames, 2, kRequires};
    return &table;
}

extern "C" void IniProc() {
    CriaTransfContabil();
}

void CriaTransfContabil() {
    using namespace Cli_zep00700;
    THourglass hourglass;
    if (!boIdCriado) {
        frmTransfContabil = &Application().CreateForm<TfrmTransfContabil>();
        boIdCriado = true;
    }
    frmTransfContabil->Show();
    frmTransfContabil->SetWindowState(wsNormal);
}
