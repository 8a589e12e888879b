/*
 * Holds the Portuguese texts of the screens, the batch command and the bulk run as constant
 * "key|text" lines, and hands them out in two shapes. The functions ending in Lines give the raw
 * lines as vectors; the others put such lines into a TMessages, from which callers take a text by
 * its key. A screen's catalogue is its form's lines followed by its own, joined by Loaded, while
 * the batch command and the bulk run have one table each. Keys are plain strings that the compiler
 * does not check, so a renamed key has to be changed at each place that asks for it.
 */
#include "catalog/Catalogs.h"

#include <iterator>

namespace zep {

namespace {

// The entries as the screens' form descriptions hold them: one "key|text" line each, in their
// order, duplicates included. Texts are kept byte for byte (accents in UTF-8, trailing blanks).
// Lines longer than the column limit stay unbroken so each entry can be read and compared whole.
// clang-format off
const char* const kTransferContabilLines[] = {
    "Excl|Confirma exclusão?",
    "EMPRESA_INF|Empresa deve ser informada.",
    "NRBEM_INF|Nr. bem deve ser informado.",
    "TIPOOPER_INF|Tipo de operação deve ser informado.",
    "MOTIVOOPER_INF|Motivo de operação deve ser informado.",
    "CDCDOPER_INF|Responsável deve ser informado.",
    "GRUPOBEM_INF|Grupo de bem deve ser informado.",
    "TIPODEPREC_INF|Tipo de depreciação deve ser informado.",
    "DTOPER_INF|Data da operação deve ser informada.",
    "EMPRESA_CAD|Empresa não cadastrada.",
    "NRBEM_CAD|Bem não cadastrado.",
    "TIPOOPER_CAD|Tipo de operação não cadastrado.",
    "MOTIVOOPER_CAD|Motivo de operação não cadastrado.",
    "CDCDOPER_CAD|Responsável não cadastrado.",
    "GRUPOBEM_CAD|Grupo de bem não cadastrado.",
    "ESPEC_CAD|Especificação já cadastrada.",
    "TIPODEPREC_CAD|Tipo de depreciação não cadastrado.",
    "PENDENTE|Pendente",
    "PROCESSADO|Processado",
    "TRANSFERENCIA_CONTABIL|Transferência contábil",
    "ANO|ano",
    "ANOS|anos",
    "MES|mês",
    "MESES|meses",
    "PARC_DEPRECIADO|Parcialmente depreciado",
    "TOT_DEPRECIADO|Totalmente depreciado",
    "GRUPOBEM_DIFERENTE|O novo grupo deve ter pelo menos um campo diferente do grupo atual.",
    "DATAINI_DATAFIM|Data inicial deve ser menor ou igual à data final.",
    "DTOPER_MENOR|Data da operação não pode ser menor que a data de início de depreciação do bem.",
    "DTOPER_MAIOR|Data da operação não pode ser menor e nem igual à data da última depreciação do bem.",
    "ESPEC_CAR|Especificação carregada com sucesso.",
    "CAPA_CAR|Valor da contabilização é diferente do valor da operação (%s).",
    "TRANS_PRO|Transferência contábil realizada com sucesso.",
    "DTINI_INF|Data inicial deve ser informada.",
    "DTFIN_INF|Data final deve ser informada.",
    "VRTAXDEP_INF|Taxa anual deve ser informado.",
    "PRO_CTBL|Não há contabilização cadastrada",
    "TRANS_CANC|Transferência contábil cancelada.",
    "DEBITO|Débito",
    "CREDITO|Crédito",
    "HISTPADR_INF|Histórico Padrão deve ser informado.",
    "HISTPADR_N_CAD|Histórico Padrão não cadastrado.",
    "HISTPADR_CAD|Histórico Padrão já cadastrado.",
    "CONTCTBL_CAD|Conta Contábil já cadastrada.",
    "CONTCTBL_N_CAD|Conta Contábil não cadastrada.",
    "HISTPADR_NCAD|Não há Histórico Padrão cadastrado.",
    "HISTPADR|Histórico Padrão",
    "CONTCTBL_INF|Conta Contábil deve ser informada.",
    "CONTCTBL_NCAD|Não há Conta Contábil cadastrada.",
    "CONTCTBL|Conta Contábil",
    "VALOR_INF|Valor deve ser informado",
    "TIPO_INF|Tipo de Conta deve ser informado.",
    "LOTEGERADO|Lote Gerado",
    "NRSEQCTBLOP_INF|Ordem deve ser inforamda.",
    "NRSEQCTBLOP_CAD|Ordem já cadastrada.",
    "ESPEC_NCAD|Não há especificação cadastrada.",
    "ESPEC|Especificação",
    "VALOR|Valor",
    "DATA|Data",
    "TEXTO|Texto",
    "ESPEC_INF|Especificação deve ser informada.",
    "ESPEC_N_CAD|Especificação não cadastrada.",
    "REAVALIAÇÃO|Reavaliação",
    "VD_Reavaliação|Vida Útil ou Valor deve ser informado para que seja realizada a operação de Reavaliação.",
    "Trans_J_Proc|Transferência contábil já foi processada.",
    "Cont_proc|Contabilização realizada com sucesso.",
    "Cont_J_Proc|Transferência contábil já foi contabilizada.",
    "CONT_CANC|Contabilização cancelada com sucesso.",
    "DEPR_>_VDUT|Grupo de bem não pode ter a Vida Útil menor do que a quantidade de meses já depreciados para o bem escolhido.",
    "LOTE_LIB|Operação Bloqueada. Não é permitido cancelar uma contabilização cujo lote contábil esteja liberado.",
    "Bem_NDep_C|Operação bloqueada. O bem cadastrado para a operação não realiza depreciação contábil.",
    "Bem_NDep_F|Operação bloqueada. O bem cadastrado para a operação não realiza depreciação fiscal.",
    "Tipo_Infor|Tipo da operação deve ser informado.",
    "VDNOVO>VDORI|Vida Útil restante não pode ser maior que a vida útil do grupo de bem. ",
    "VDNOVO>VDORI2|Valor restante não pode ser maior que a valor inicial de depreciação do bem.",
    "ZERO_INF|Vd. Útil Restante [Meses] não pode ser zero.",
};

// Order and repeats are part of this table. BEM_N_CAD stands twice with different texts, first
// "Não há Bens cadastrados." and later "Bem não cadastrado.", so sorting the lines or dropping one
// can change which text a lookup finds; Cadastr_OK stands twice with the same text. The keys that
// begin with a number form four sets, by their endings IDTP, IDIDEN, IDINDI and IDNRPAR. Their
// numbers have gaps (IDTP goes 09, 10, 11, 99), so a loop over consecutive numbers would ask for
// keys that do not exist. The IDNRPAR texts, unlike the other three sets, do not repeat the
// number.
const char* const kCadAutoLines[] = {
    "BEM|Bem Ativo",
    "BEM_N_CAD|Não há Bens cadastrados.",
    "Bens_Depr|Alguns bens do intervalo possuem depreciações ou impostos cadastrados. Os dados referentes a depreciação ou PIS/COFINS destes bens não foram modificados.",
    "Cadastr_OK|Cadastramento efetuado com sucesso.",
    "GRBEM_N_CAD|Grupo de bem não cadastrado.",
    "REGIME_N_CAD|Regime não Cadastrado.",
    "TPDEPR_N_CAD|Tipo de depreciação não cadastrado.",
    "BEM_N_CAD|Bem não cadastrado.",
    "SEQINI_N_INF|Sequencial Inicial deve ser informado.",
    "SEQFIN_N_INF|Sequencial Final deve ser informado.",
    "Cadastr_OK|Cadastramento efetuado com sucesso.",
    "SEQFIN_<_SEQINI|Sequencial final não pode ser menor do que o sequencial inicial. ",
    "SEQINI|Sequencial Inicial",
    "SEQFIN|Sequencial Final",
    "SEQ_N_CAD|Não há bens cadastrados.",
    "N_BEM_MOD|Nenhum bem foi modificado. Os bens selecionados já sofreram depreciação e já possuem impostos cadastrados.",
    "N_MOD_MARC|Nenhuma opção foi marcada para a modificação dos bens.",
    "TPAprop_Inf|Tipo de Apropriaçao deve ser informado.",
    "IdentfBemInf_Inf|Identificador do Bem deve ser informado.",
    "IndcUtl_Inf|Indicador de Utilização deve ser informado.",
    "NrParc_Inf|Nr. de Parcelas devem ser informadas.",
    "09_IDTP|09 - Crédito com Base nos Encargos de Depreciação",
    "10_IDTP|10 - Crédito Aplicado Sobre o Valor de Aquisição",
    "11_IDTP|11 - Crédito com Base nos Encargos de Amortização",
    "99_IDTP|99 - Sem Geração de Crédito",
    "01_IDIDEN|01 - Edificações e Benfeitorias em Imóveis Próprios",
    "02_IDIDEN|02 - Edificações e Benfeitorias em Imóveis de terceiros",
    "03_IDIDEN|03 - Instalações",
    "04_IDIDEN|04 - Máquinas",
    "05_IDIDEN|05 - Equipamentos",
    "06_IDIDEN|06 - Veículos",
    "99_IDIDEN|99 - Outros",
    "01_IDINDI|01 - Produção de Bens Destinados a Venda",
    "02_IDINDI|02 - Prestação de Serviços",
    "03_IDINDI|03 - Locação a Terceiros",
    "09_IDINDI|09 - Outros",
    "01_IDNRPAR|Integral (Mês de Aquisição)",
    "02_IDNRPAR|12 Meses",
    "03_IDNRPAR|24 Meses",
    "04_IDNRPAR|48 Meses",
    "GRUPO_N_CAD|Não há grupo de bem cadastrado para a empresa informada.",
    "GRUPO_BEM_INF|Grupo de bem deve ser informado.",
    "DATA_INI_INF|Data inicial deve ser informada.",
    "DATA_FIN_INF|Data final deve ser informada.",
    "Susp_ok|Suspensão realizada com sucesso.",
    "DATA_FIN_MAIOR|Data Final deve ser igual ou maior que a Data Inicial.",
    "BEM_INF|Bem deve ser informado.",
    "TIPOOPER_INF|Tipo de Operação deve ser informado.",
    "TIPOOPER_CAD|Tipo de operação não cadastrado.",
    "MOTIVOOPER_CAD|Motivo de operação não cadastrado.",
    "MOTIVOOPER_INF|Motivo da operação deve ser informado.",
    "CDCDOPER_CAD|Operador não cadastrado.",
    "GRUPOBEM_CAD|Grupo de bem não cadastrado.",
    "TIPODEPREC_CAD|Tipo de depreciação não cadastrado.",
    "VDUTIL_INF|Vida útil restante deve ser informada.",
    "Tipo_Infor|Tipo de operação deve ser informado.",
    "DTOPER_INF|Data da operação deve ser informada.",
    "CDCDOPER_INF|Responsável deve ser informado.",
    "TIPO_DEP_INF|Tipo de depreciação deve ser informado.",
    "FIL|Filial",
    "FIL_N_CAD|Filial não cadastrada.",
    "FIL_INF|Filial deve ser informada.",
    "GRUPO_BEM_EXISTE|Existe uma transferência desse bem para o grupo informado.",
};

// Texts the screens show beyond their form descriptions' catalogues (the status line, a refusal
// the design left unworded), keyed in the same scheme and loaded after those, so every entry of
// the design keeps its place and its key wins. "%s" marks a value put in by MsgFormat.
const char* const kTransferContabilOwnLines[] = {
    "OPER_NENHUMA|Nenhuma operação no período",
    "OPER_UMA|1 operação",
    "OPER_QTDE|%s operações",
    "OPER_FORA_PERIODO|Operação %s gravada; sua data está fora do período mostrado.",
    "VALOR_TAM|O valor \"%s\" tem mais de %s caracteres: informe no máximo %s caracteres.",
    "MNU_ARQUIVO|&Arquivo",
    "MNU_RELATORIO|&Relatório do período…",
    "MNU_PROJECAO|&Projeção da depreciação…",
    "REL_TITULO|Registro das operações do período",
    "REL_ARQUIVO|registro-%s-%s-%s.pdf",
    "REL_EMPRESA|Empresa: %s - %s",
    "REL_PERIODO|Período: %s a %s",
    "REL_PERIODO_TODO|Período: todas as datas",
    "REL_EMITIDO|Emitido em %s por %s",
    "REL_PAGINA|Página %1 de %2",
    "REL_N_GRAVA|Não foi possível gravar \"%1\".",
    "REL_OPERACAO|Operação %s - %s - %s - %s",
    "REL_BEM|Bem",
    "REL_GRUPO_ATUAL|Grupo atual",
    "REL_TIPO|Tipo de operação",
    "REL_MOTIVO|Motivo",
    "REL_GRUPO_NOVO|Novo grupo",
    "REL_TIPODEP_NOVO|Novo tipo de depreciação",
    "REL_FECHAMENTO|Fechamento",
    "REL_RESPONSAVEL|Responsável",
    "REL_INCLUIDA|Incluída",
    "REL_PROCESSADA|Processada",
    "REL_CONTABILIZADA|Contabilizada",
    "REL_POR_EM|%s em %s",
    "REL_VALORES|Valores antes e depois da operação",
    "REL_LIVRO|Livro",
    "REL_VR_ANTES|Restante antes",
    "REL_VR_DEPOIS|Restante depois",
    "REL_MESES_ANTES|Meses antes",
    "REL_MESES_DEPOIS|Meses depois",
    "REL_TAXA_ANTES|Taxa antes",
    "REL_TAXA_DEPOIS|Taxa depois",
    "REL_ESPEC|Especificação",
    "REL_COD|Código",
    "REL_DESCR|Descrição",
    "REL_VALOR|Valor",
    "REL_CONTAB|Contabilização",
    "REL_ORDEM|Ordem",
    "REL_DC|D/C",
    "REL_CONTA|Conta",
    "REL_HIST|Histórico",
    "REL_TOT_DEB|Total a débito",
    "REL_TOT_CRED|Total a crédito",
    "REL_TOTAIS_GRUPO|Totais por grupo atual",
    "REL_GRUPO|Grupo",
    "REL_QTDE|Operações",
    "REL_VRC_ANTES|Contábil antes",
    "REL_VRC_DEPOIS|Contábil depois",
    "REL_VRF_ANTES|Fiscal antes",
    "REL_VRF_DEPOIS|Fiscal depois",
    "REL_TOTAL|Total",
    "REL_SITUACOES|Operações por situação",
    "REL_SITUACAO|Situação",
    "MNU_PROC_SEL|Processar selecionadas…",
    "MNU_CONT_SEL|Contabilizar selecionadas…",
    "MNU_CANC_CONT_SEL|Cancelar contabilização das selecionadas…",
    "MNU_CANC_SEL|Cancelar selecionadas…",
    "PROJ_TITULO|Projeção da depreciação - operação %s",
    "PROJ_TITULO_SOMA|Projeção da depreciação - %s operações",
    "PROJ_CONTABIL|Livros contábeis",
    "PROJ_FISCAL|Livros fiscais",
    "PROJ_EIXO_RESTANTE|Valor restante",
    "PROJ_EIXO_ENCARGO|Encargo mensal",
    "PROJ_DATA_OPER|Data da operação",
    "PROJ_MES|Mês",
    "PROJ_LIVRO|Livro",
    "PROJ_SOMAS|Projeção da depreciação por grupo atual:",
    "PROJ_ENCARGO_ANTES|Encargo antes",
    "PROJ_ENCARGO_DEPOIS|Encargo depois",
    "PROJ_DIFERENCA|Diferença",
    "PROJ_RESTANTE_ANTES|Restante antes",
    "PROJ_RESTANTE_DEPOIS|Restante depois",
    "PROJ_SEM_OPER|Nenhuma operação escolhida.",
};

// The placeholders carry no number, so values can be told apart by position alone: with the values
// 1234, 3 and 40 in that order, Cadastr_PARADO reads "Bem 1234 (3 de 40)". A rewording has to keep
// both the number of "%s" and the order of what they stand for, or the callers' value lists must
// change with it.
const char* const kCadAutoOwnLines[] = {
    "Cadastr_PROGR|Cadastramento Automático: %s de %s bens",
    "Cadastr_PARADO|Bem %s (%s de %s)",
};

// The batch command's texts: its help, its refusals, its summary and its preview's titles. The
// help's labels are ASCII where the help lines its columns up by bytes.
const char* const kBatchCommandLines[] = {
    "AJUDA|Cadastramento automático de operações (transferência contábil ou reavaliação) para os bens de uma seleção, pela tela do módulo, sem janela.",
    "AJUDA_USO|Uso",
    "AJUDA_OPCOES|OPÇÕES",
    "AJUDA_EXIGIDA|(exigida)",
    "AJUDA_TEXTO|TEXTO",
    "AJUDA_INTEIRO|INTEIRO",
    "AJUDA_EXCLUI|Exclui",
    "AJUDA_REQUER|Requer",
    "AJUDA_GRUPO|Opções",
    "AJUDA_AJUDA|Mostra esta ajuda e sai",
    "OPC_SERVER|Servidor de aplicação, HOST:PORTA",
    "OPC_DATABASE|Banco de dados da empresa: arquivo SQLite (aberto só para leitura) ou conexão PostgreSQL (\"host=… dbname=…\"), que entra sempre com o papel da estação, zep_desktop",
    "OPC_OPERATOR|Código do operador",
    "OPC_PASSWORD_FILE|Arquivo com a senha do operador (primeira linha; só o dono pode lê-lo)",
    "OPC_PACKAGE|Pacote do módulo (padrão: ../lib ao lado do programa)",
    "OPC_COMPANY|Código da empresa",
    "OPC_GROUPS|Grupos de bem: all, ou códigos separados por vírgula",
    "OPC_BRANCHES|Filiais: all, ou códigos separados por vírgula",
    "OPC_ASSETS|Bens: all, ou códigos internos (CDBEMATIVO) separados por vírgula",
    "OPC_DATE|Data da operação, DD/MM/AAAA",
    "OPC_TYPE|Tipo de operação",
    "OPC_MOTIVE|Motivo da operação",
    "OPC_RESPONSIBLE|Operador responsável",
    "OPC_NEW_GROUP|Transferência: novo grupo de bem",
    "OPC_NEW_TYPE|Transferência: novo tipo de depreciação",
    "OPC_CLOSING|Reavaliação: contabil ou fiscal",
    "OPC_REMAINING_LIFE|Reavaliação: vida útil restante em meses",
    "OPC_REMAINING_VALUE|Reavaliação: valor restante",
    "OPC_NOTES|Observações da operação",
    "OPC_PREVIEW|Prévia: mostra o que o cadastramento gravaria, nos dois livros, sem enviar nada nem sortear números",
    "OPC_CSV|Prévia em arquivo CSV (UTF-8, \";\", vírgula decimal)",
    "OPC_JSON|Prévia em arquivo JSON",
    "OPC_PROJECAO|Prévia: soma por grupo atual, mês a mês, o encargo e o valor restante antes e depois nos dois livros, por MESES meses",
    "AJUDA_LOTE|Executa um comando sobre as operações de uma empresa (processar, contabilizar, cancelar-contabilizacao ou cancelar), operação por operação, com as verificações e mensagens da tela de transferência contábil. Saída: 0 tudo feito; 1 a execução falhou; 2 argumentos inválidos; 3 algumas recusadas; 4 parada pelo operador (Ctrl-C).",
    "AJUDA_COMANDO|Comando: processar, contabilizar, cancelar-contabilizacao ou cancelar",
    "OPC_KIND|Identificação: transferencia (09) ou reavaliacao (06) (padrão: as duas)",
    "OPC_CLOSING_SEL|Tipo de fechamento: contabil ou fiscal (padrão: os dois)",
    "OPC_ASSETS_SEL|Bens: códigos internos (CDBEMATIVO) separados por vírgula (padrão: todos)",
    "OPC_OPERATIONS|Arquivo de números de operação: um por linha, ou o CSV exportado da lista de operações (coluna \"Nr. Operação\")",
    "OPC_CONNECTIONS|Conexões ao servidor ao mesmo tempo, de 1 a 4 (as operações de um bem vão sempre em ordem por uma só)",
    "OPC_GROUPS_SEL|Grupos de bem dos bens, códigos separados por vírgula (padrão: todos; pede --database)",
    "OPC_BRANCHES_SEL|Filiais dos bens, códigos separados por vírgula (padrão: todas; pede --database)",
    "OPC_DATABASE_SEL|Banco de dados da empresa, de onde vêm os grupos e as filiais dos bens (SQLite: o arquivo; PostgreSQL: a conexão do papel da área de trabalho)",
    "BENS_NENHUM|Nenhum bem da empresa nos grupos, filiais e bens informados.",
    "OPC_REPORT|Relatório em arquivo CSV (UTF-8, \";\"): operação, bem, comando, resultado, mensagem, hora (padrão: uma tabela na saída)",
    "DATA_INV|Data inválida: \"%s\" (use DD/MM/AAAA).",
    "RECUSADAS_QTDE|%s operações recusadas.",
    "PARADA|Parada pelo operador: a operação em andamento terminou; execute de novo para fazer o resto.",
    "AJUDA_RELATORIO|Registro das operações de um período da empresa, em PDF, pela tela do módulo, sem janela.",
    "OPC_FROM|Início do período, DD/MM/AAAA (sem --from e --to: todas as datas)",
    "OPC_TO|Fim do período, DD/MM/AAAA",
    "OPC_PDF|Arquivo PDF do registro",
    "RELATORIO_GRAVADO|Registro gravado em \"%s\".",
    "RELATORIO_N_CONCL|O registro não foi gravado.",
    "ARG_FALTA|falta a opção %s",
    "ARG_INV|Argumentos inválidos: %s",
    "ARG_AJUDA|Use --help para ver as opções.",
    "SERVIDOR_INV|Servidor inválido: \"%s\" (use HOST:PORTA).",
    "TELA_INESP|Tela inesperada: \"%s\".",
    "PESQ_INESP|Pesquisa inesperada: \"%s\".",
    "PROC_INESP|Procura inesperada.",
    "COD_N_LISTA|%s: código não encontrado na lista: \"%s\".",
    "CADASTR_N_CONCL|O cadastramento não foi concluído.",
    "BANCO_N_ABRE|Não foi possível abrir o banco de dados: %s",
    "TELA_N_ABRE|O pacote não abriu a tela de transferência contábil.",
    "ARQ_N_GRAVA|Não foi possível gravar \"%s\".",
    "ARQ_N_LE|Não foi possível ler \"%s\".",
    "CRIADA_UMA|1 operação criada.",
    "CRIADA_QTDE|%s operações criadas.",
    "PREVIA_UMA|1 operação seria criada (prévia: nada foi enviado).",
    "PREVIA_QTDE|%s operações seriam criadas (prévia: nada foi enviado).",
    "COL_PATRIMONIO|Patrimônio",
    "COL_NOME|Nome",
    "COL_GRUPO_ANTE|Grupo atual",
    "COL_GRUPO_NOVO|Grupo novo",
    "COL_TIPODEP_ANTE|Tipo deprec. atual",
    "COL_TIPODEP_NOVO|Tipo deprec. novo",
    "COL_TAXA_ANTE|Taxa atual",
    "COL_TAXA_NOVO|Taxa nova",
    "COL_MESES_ANTE|Meses atual",
    "COL_MESES_NOVO|Meses novo",
    "COL_FALTA_ANTE|Valor restante atual",
    "COL_FALTA_NOVO|Valor restante novo",
    "COL_TRANSF_EXISTE|Transferência existente",
    "COL_DEPRECIA|Deprecia (contábil)",
    "COL_DEPRECIA_FI|Deprecia (fiscal)",
    "COL_TAXA_FI|Taxa fiscal",
    "COL_MESES_FI|Meses fiscal",
    "SIM|Sim",
    "NAO|Não",
    "TOTAIS|Totais por grupo atual:",
    "TOTAL_UM|%s: 1 bem, valor restante atual %s, novo %s",
    "TOTAL_QTDE|%s: %s bens, valor restante atual %s, novo %s",
    "TOTAL_UM_ATUAL|%s: 1 bem, valor restante atual %s",
    "TOTAL_QTDE_ATUAL|%s: %s bens, valor restante atual %s",
};

// The bulk run's texts. Each command has its outcome word, its summary and its question; "%s" are
// counts with the thousands separator.
const char* const kBulkRunLines[] = {
    "FEITA_PROC|processada",
    "FEITA_CONT|contabilizada",
    "FEITA_CANC_CONT|contabilização cancelada",
    "FEITA_CANC|cancelada",
    "RECUSADA|recusada",
    "NAO_SELEC|não selecionada",
    "CMD_PROC|processar",
    "CMD_CONT|contabilizar",
    "CMD_CANC_CONT|cancelar contabilização",
    "CMD_CANC|cancelar",
    "RESUMO_PROC|%s de %s operações processadas; %s recusadas",
    "RESUMO_CONT|%s de %s operações contabilizadas; %s recusadas",
    "RESUMO_CANC_CONT|%s de %s operações com a contabilização cancelada; %s recusadas",
    "RESUMO_CANC|%s de %s operações canceladas; %s recusadas",
    "RESUMO_NAO_SELEC|; %s não selecionadas",
    "RESUMO_PARADA|; parada pelo operador, %s por fazer",
    "RESUMO_FALHA|; a execução parou: %s",
    "PERGUNTA_PROC|Processar %s operações?",
    "PERGUNTA_CONT|Contabilizar %s operações?",
    "PERGUNTA_CANC_CONT|Cancelar a contabilização de %s operações?",
    "PERGUNTA_CANC|Cancelar %s operações?",
    "PROGRESSO|%s de %s operações, %s por segundo, faltam %s",
    "TITULO_PROC|Processar operações selecionadas",
    "TITULO_CONT|Contabilizar operações selecionadas",
    "TITULO_CANC_CONT|Cancelar a contabilização das operações selecionadas",
    "TITULO_CANC|Cancelar operações selecionadas",
    "NENHUMA_SELEC|Nenhuma das operações selecionadas está na situação que o comando pede.",
    "COL_OPERACAO|Operação",
    "COL_BEM|Bem",
    "COL_COMANDO|Comando",
    "COL_RESULTADO|Resultado",
    "COL_MENSAGEM|Mensagem",
    "COL_HORA|Hora",
    "COL_NR_OPERACAO|Nr. Operação",
    "NUM_INV|Linha %s do arquivo de operações: \"%s\" não é um número de operação.",
    "NUM_SEM_COLUNA|O arquivo de operações não tem a coluna \"%s\".",
    "OPER_FORA|operação fora do período, da empresa ou do filtro",
    "LANC_FEITO|lançamento incluído",
    "LANC_OPER_INV|somente uma transferência contábil processada recebe lançamentos",
};
// clang-format on

/// The lines of a screen's msgPadrao: its form's entries, then its own.
std::vector<std::string> Loaded(const std::vector<std::string>& form,
                                const std::vector<std::string>& own) {
    // Works on a copy, because the argument is the shared vector that TransferContabilLines or
    // CadAutoLines gives to every caller; appending to that one would alter the form's lines for
    // all of them.
    std::vector<std::string> lines = form;
    // The own lines go behind the form's, never between them: two form lines and one own line give
    // three, with the own one at index 2. Each form line so keeps the index it has in its table.
    // Nothing here looks for a key present in both lists; such a pair would simply both be in the
    // result.
    lines.insert(lines.end(), own.begin(), own.end());
    return lines;
}

} // namespace

// The endings of these keys do not have one meaning, so read the text before using a key.
// GRUPOBEM_CAD says the group is not registered, while ESPEC_CAD, HISTPADR_CAD, CONTCTBL_CAD and
// NRSEQCTBLOP_CAD say that the thing is already registered. For HISTPADR there are two more:
// HISTPADR_N_CAD says the given one is not registered, and HISTPADR_NCAD that there are none at
// all. Case, accents and signs belong to the key as well, as in "Cont_J_Proc", "REAVALIAÇÃO" and
// "DEPR_>_VDUT". CAPA_CAR is the one text here with a "%s" to fill.
const std::vector<std::string>& TransferContabilLines() {
    // Built on the first call and kept until the program ends, so the reference returned may be
    // held. The language lets one thread build it while others wait. The bounds come from the
    // array itself, so a line added to the table is taken up with no count to adjust.
    static const std::vector<std::string> lines(std::begin(kTransferContabilLines),
                                                std::end(kTransferContabilLines));
    return lines;
}

// Several keys also occur in the transfer form's table with another text: CDCDOPER_CAD is
// "Operador não cadastrado." here and "Responsável não cadastrado." there, and MOTIVOOPER_INF
// differs by one word. The two tables therefore cannot be merged under one set of keys without
// changing what a screen shows.
const std::vector<std::string>& CadAutoLines() {
    static const std::vector<std::string> lines(std::begin(kCadAutoLines), std::end(kCadAutoLines));
    return lines;
}

// Two kinds of placeholder live side by side: most texts with values use "%s", but REL_PAGINA and
// REL_N_GRAVA use "%1" and "%2" style marks, so they do not fit a caller that fills "%s". The
// operation count has three texts, for none, one and more: only OPER_QTDE takes the number, since
// OPER_UMA has the 1 written in it. In the MNU_ texts that have one, "&" stands before the letter
// that serves as the menu's access key. None of these keys repeats one of the form's, which keeps
// each of them reachable after the join.
const std::vector<std::string>& TransferContabilOwnLines() {
    static const std::vector<std::string> lines(std::begin(kTransferContabilOwnLines),
                                                std::end(kTransferContabilOwnLines));
    return lines;
}

// Kept apart from CadAutoLines so that a caller can still get the form's lines alone, for instance
// to compare them entry by entry. LoadCadAutoMessages is where the two lists come together.
const std::vector<std::string>& CadAutoOwnLines() {
    static const std::vector<std::string> lines(std::begin(kCadAutoOwnLines),
                                                std::end(kCadAutoOwnLines));
    return lines;
}

// Singular and plural texts take different numbers of values. TOTAL_UM has "1 bem" written in it
// and takes three (group, current value, new value), while TOTAL_QTDE takes four, with the count
// second; the two ending in _ATUAL leave out the new value and take two and three. Some texts also
// state facts about the program in prose: AJUDA_LOTE lists the exit codes 0 to 4, OPC_CONNECTIONS
// the range 1 to 4, and others name options such as --database, --from and --to. Nothing ties
// these words to the code, so a change there has to be repeated here.
const std::vector<std::string>& BatchCommandLines() {
    static const std::vector<std::string> lines(std::begin(kBatchCommandLines),
                                                std::end(kBatchCommandLines));
    return lines;
}

// FEITA, CMD, RESUMO, PERGUNTA and TITULO each come in four keys, ending in _PROC, _CONT,
// _CANC_CONT and _CANC, the order in which ByCommand takes its arguments; a new command needs a
// line in all five sets. The RESUMO lines for unselected, stopped and failed runs begin with "; "
// because they continue a sentence: 1.998 of 2.000 done with 2 refused and 5 unselected would read
// "1.998 de 2.000 operações processadas; 2 recusadas; 5 não selecionadas". COL_NR_OPERACAO has to
// stay equal to the column title in the operation list's export, which is how that column is
// recognised.
const std::vector<std::string>& BulkRunLines() {
    static const std::vector<std::string> lines(std::begin(kBulkRunLines), std::end(kBulkRunLines));
    return lines;
}

// Fills a TMessages that the caller owns, so each screen can have its own object with the same
// texts. The caller gets form and own lines in a single SetItems call, and need not know that
// there are two tables.
void LoadTransferContabilMessages(TMessages& msgPadrao) {
    // The join is made once and reused by later calls, so opening the screen again does not copy
    // both tables anew. It is const, as all later loads depend on the same lines.
    static const std::vector<std::string> lines =
        Loaded(TransferContabilLines(), TransferContabilOwnLines());
    msgPadrao.SetItems(lines);
}

// Works as LoadTransferContabilMessages does, with the other screen's two tables. There is no
// shared, ready-loaded object for this catalogue, unlike the other three, so code that needs its
// texts has to keep a TMessages and load it here.
void LoadCadAutoMessages(TMessages& msgPadrao) {
    static const std::vector<std::string> lines = Loaded(CadAutoLines(), CadAutoOwnLines());
    msgPadrao.SetItems(lines);
}

// Gives one object for the whole program, loaded on the first call and handed out as const, so
// callers can read it but not load other lines into it. The batch command's lines stand alone: a
// key of a screen's catalogue is not in here.
const TMessages& BatchCommandMessages() {
    static TMessages msg;
    // The comma expression ties the loading to the start of a static: SetItems runs first, its
    // result is dropped, and the flag becomes true. It therefore runs once, and a second thread
    // calling meanwhile waits until the texts are in. As a plain statement it would run at every
    // call, under the hands of those already holding the reference. Should SetItems throw, the
    // flag does not count as initialised and the next call tries again. The flag's value is not
    // used, hence the cast to void.
    static const bool loaded = (msg.SetItems(BatchCommandLines()), true);
    (void)loaded;
    return msg;
}

// For code that needs the transfer screen's texts without having the screen's own TMessages. It is
// a separate object with the same lines, so loading or changing a screen's catalogue does not
// alter it. Both go through LoadTransferContabilMessages, which keeps the two from drifting apart
// when a table changes.
const TMessages& TransferContabilMessages() {
    static TMessages msg;
    // Loads through the same function the screen uses, under a static flag so that it happens on
    // the first call alone.
    static const bool loaded = (LoadTransferContabilMessages(msg), true);
    (void)loaded;
    return msg;
}

// RunSelected takes its captions, questions and the "nothing selected" notice from here. The first
// call does the loading, whichever thread makes it, and afterwards the object is only read through
// this const reference, so the run's workers and the screens' thread can both ask for it.
const TMessages& BulkRunMessages() {
    static TMessages msg;
    // The static has to come after msg: statics in a function are initialised as control reaches
    // them, and the loading needs the object to exist.
    static const bool loaded = (msg.SetItems(BulkRunLines()), true);
    (void)loaded;
    return msg;
}

} // namespace zep
