#include "batch/Cli_zep00701.h"

#include "batch/CadAuto.h"

#include "transfer/TransfContabil.h"

#include <memory>

namespace Cli_zep00701 {

TfrmCadAuto* frmCadAuto = nullptr;
std::string StTipoOper;

namespace {

int loads = 0;

// The confirm of the transfer screen asks through a hidden batch screen that lives only for
// the question; frmCadAuto names it meanwhile and is left empty on every path.
bool AskThroughHiddenScreen(const std::string& newGroup, const std::string& asset,
                            const std::string& company) {
    auto screen = std::make_unique<TfrmCadAuto>();
    struct TClear {
        ~TClear() { frmCadAuto = nullptr; }
    } clear;
    frmCadAuto = screen.get();
    return screen->ExisteItem(newGroup, asset, company);
}

} // namespace

void Initialization() {
    if (loads++ == 0)
        TfrmTransfContabil::SetExisteItemCheck(&AskThroughHiddenScreen);
}

void Finalization() {
    if (loads == 0 || --loads > 0)
        return;
    TfrmTransfContabil::SetExisteItemCheck(nullptr);
    frmCadAuto = nullptr;
    StTipoOper.clear();
}

} // namespace Cli_zep00701
