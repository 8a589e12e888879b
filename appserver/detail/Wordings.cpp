#include "appserver/detail/Wordings.h"

#include <stdexcept>

namespace zep::server::detail {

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
    };
    // clang-format on
    return wordings;
}

std::string Wording(std::string_view key) {
    for (const auto& [k, text] : CatalogueWordings())
        if (k == key)
            return std::string(text);
    throw std::logic_error("no catalogue wording for " + std::string(key));
}

} // namespace zep::server::detail
