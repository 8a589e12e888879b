/*
 * Holds the unit's shared variables and counts its loads, so that nested initialisations reset
 * nothing and only the matching last finalisation clears the texts.
 */
#include "transfer/Cli_zep00700.h"

namespace Cli_zep00700 {

TfrmTransfContabil* frmTransfContabil = nullptr;
bool boIdCriado = false;
std::string stData;
std::string StTipoOper;
std::string StSetTipo;
std::string stbemativo;
std::function<void()> CriaCadAuto;
std::function<bool(const TSelecionadas&)> ExecutaSelecionadas;

namespace {
int loads = 0;
}

void Initialization() {
    if (loads++ == 0)
        boIdCriado = false;
}

void Finalization() {
    // An unmatched call returns before the decrement, so the count cannot go negative.
    if (loads == 0 || --loads > 0)
        return;
    stData.clear();
    StTipoOper.clear();
    StSetTipo.clear();
    stbemativo.clear();
}

} // namespace Cli_zep00700
