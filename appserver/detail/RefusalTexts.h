#pragma once
/// The screens' wordings of the refusals the server repeats when it re-checks an operation, word
/// for word, so that the operator reads the same text whichever side refused. The server does not
/// link the screens' catalogues; a test compares these texts with them.

namespace zep::server::detail::texts {

inline constexpr const char* kGrupoBemInf = "Grupo de bem deve ser informado.";
inline constexpr const char* kGrupoBemCad = "Grupo de bem não cadastrado.";
inline constexpr const char* kTipoDeprecInf = "Tipo de depreciação deve ser informado.";
inline constexpr const char* kTipoDeprecCad = "Tipo de depreciação não cadastrado.";
inline constexpr const char* kDeprMaiorVdut =
    "Grupo de bem não pode ter a Vida Útil menor do que a quantidade de meses já depreciados para "
    "o bem escolhido.";
inline constexpr const char* kGrupoBemDiferente =
    "O novo grupo deve ter pelo menos um campo diferente do grupo atual.";
inline constexpr const char* kBemNDepC =
    "Operação bloqueada. O bem cadastrado para a operação não realiza depreciação contábil.";
inline constexpr const char* kBemNDepF =
    "Operação bloqueada. O bem cadastrado para a operação não realiza depreciação fiscal.";
inline constexpr const char* kVdReavaliacao = "Vida Útil ou Valor deve ser informado para que "
                                              "seja realizada a operação de Reavaliação.";
inline constexpr const char* kVdNovoMaiorVdOri =
    "Vida Útil restante não pode ser maior que a vida útil do grupo de bem. ";
inline constexpr const char* kVdNovoMaiorVdOri2 =
    "Valor restante não pode ser maior que a valor inicial de depreciação do bem.";
inline constexpr const char* kDtOperMaior =
    "Data da operação não pode ser menor e nem igual à data da última depreciação do bem.";
inline constexpr const char* kTransJProc = "Transferência contábil já foi processada.";
inline constexpr const char* kContJProc = "Transferência contábil já foi contabilizada.";
inline constexpr const char* kProCtbl = "Não há contabilização cadastrada";
inline constexpr const char* kLoteLib = "Operação Bloqueada. Não é permitido cancelar uma "
                                        "contabilização cujo lote contábil esteja liberado.";

} // namespace zep::server::detail::texts
