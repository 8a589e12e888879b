/*
 * Holds a table of message keys with their Portuguese texts and finds a text by its key. The table
 * is built once, on first use, and later calls share it. A lookup scans it from the top and
 * returns a copy of the text.
 */
#include "appserver/detail/Wordings.h"

#include <stdexcept>

namespace zep::server::detail {

// The language guarantees a single construction even when threads make the first call together.
// Both views of a pair point at string literals, so they stay valid for the whole run. Each
// character of a text counts, down to the space that ends the one for VDNOVO>VDORI; trimming it
// would break the match with the catalogue.
const std::vector<std::pair<std::string_view, std::string_view>>& CatalogueWordings() {
    // clang-format off
    static const std::vector<std::pair<std::string_view, std::string_view>> wordings = {
        {"ESPEC_INF", "Especificação deve ser informada."},
        {"ESPEC_N_CAD", "Especificação não cadastrada."},
        {"ESPEC_CAD", "Especificação já cadastrada."},
        {"VALOR_INF", "Valor deve ser informado"},
        {"TIPO_INF", "Tipo de Conta deve ser informado."},
        {"NRSEQCTBLOP_INF", "Ordem deve ser inforamda."},
        {"NRSEQCTBLOP_CAD", "Ordem já cadastrada."},
        {"CONTCTBL_INF", "Conta Contábil deve ser informada."},
        {"CONTCTBL_N_CAD", "Conta Contábil não cadastrada."},
        {"CONTCTBL_CAD", "Conta Contábil já cadastrada."},
        {"HISTPADR_INF", "Histórico Padrão deve ser informado."},
        {"HISTPADR_N_CAD", "Histórico Padrão não cadastrado."},
        {"GRUPOBEM_INF", "Grupo de bem deve ser informado."},
        {"GRUPOBEM_CAD", "Grupo de bem não cadastrado."},
        {"TIPODEPREC_INF", "Tipo de depreciação deve ser informado."},
        {"TIPODEPREC_CAD", "Tipo de depreciação não cadastrado."},
        {"DEPR_>_VDUT", "Grupo de bem não pode ter a Vida Útil menor do que a quantidade de meses já depreciados para o bem escolhido."},
        {"GRUPOBEM_DIFERENTE", "O novo grupo deve ter pelo menos um campo diferente do grupo atual."},
        {"Bem_NDep_C", "Operação bloqueada. O bem cadastrado para a operação não realiza depreciação contábil."},
        {"Bem_NDep_F", "Operação bloqueada. O bem cadastrado para a operação não realiza depreciação fiscal."},
        {"VD_Reavaliação", "Vida Útil ou Valor deve ser informado para que seja realizada a operação de Reavaliação."},
        {"VDNOVO>VDORI", "Vida Útil restante não pode ser maior que a vida útil do grupo de bem. "},
        {"VDNOVO>VDORI2", "Valor restante não pode ser maior que a valor inicial de depreciação do bem."},
        {"DTOPER_MAIOR", "Data da operação não pode ser menor e nem igual à data da última depreciação do bem."},
        {"Trans_J_Proc", "Transferência contábil já foi processada."},
        {"Cont_J_Proc", "Transferência contábil já foi contabilizada."},
        {"PRO_CTBL", "Não há contabilização cadastrada"},
        {"LOTE_LIB", "Operação Bloqueada. Não é permitido cancelar uma contabilização cujo lote contábil esteja liberado."},
    };
    // clang-format on
    return wordings;
}

// Keys are compared exactly, case and accents included: "Bem_NDep_C" is found, "BEM_NDEP_C"
// throws.
std::string Wording(std::string_view key) {
    for (const auto& [k, text] : CatalogueWordings())
        if (k == key)
            return std::string(text);
    // Throwing here makes a mistyped key show itself, where an empty text would reach the operator
    // as a blank refusal.
    throw std::logic_error("no catalogue wording for " + std::string(key));
}

} // namespace zep::server::detail
