#include "batch/Cli_zep00701.h"

#include "batch/CadAuto.h"

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "platform/forms/Application.h"

#include <memory>

namespace Cli_zep00701 {

TfrmCadAuto* frmCadAuto = nullptr;
const std::string kListaTodos = "T";
std::string stListaGrupo;
std::string stListaBem;
std::string stListaFil;
std::string StTipoOper;
TRunSeams RunSeams;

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

/// The wait cursor until the opening returns, the normal one afterwards, also when the
/// creation fails.
class TWaitCursor {
public:
    TWaitCursor() { plat::Screen().SetCursor(plat::crHourGlass); }
    ~TWaitCursor() {
        try {
            plat::Screen().SetCursor(plat::crDefault);
        } catch (...) { // a destructor must not throw; the port has gone with the shell
        }
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

void CriaCadAuto() {
    TWaitCursor wait;
    if (!frmCadAuto)
        frmCadAuto = &plat::Application().CreateForm<TfrmCadAuto>();
    frmCadAuto->SetVisible(false);
    frmCadAuto->ShowModal();
}

void Initialization() {
    if (loads++ > 0)
        return;
    TfrmTransfContabil::SetExisteItemCheck(&AskThroughHiddenScreen);
    Cli_zep00700::CriaCadAuto = &CriaCadAuto;
}

void Finalization() {
    if (loads == 0 || --loads > 0)
        return;
    TfrmTransfContabil::SetExisteItemCheck(nullptr);
    Cli_zep00700::CriaCadAuto = nullptr;
    frmCadAuto = nullptr;
    for (std::string* s : {&stListaGrupo, &stListaBem, &stListaFil, &StTipoOper})
        s->clear();
}

} // namespace Cli_zep00701
