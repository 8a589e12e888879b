// Form description of TfrmCadAuto, non-visual part: the lookups of the selection and of the
// operation data, the asset query of the run, the operations it builds and the server's replies.

#include "batch/CadAuto.h"

#include "records/OperationRecords.h"
#include "transfer/Lookups.h"

#include <initializer_list>

using namespace plat;
using zep::lookups::Declare;

namespace {

// Stands in the last place of a field entry, so the entry reads as hidden instead of ending in a
// bare false. Hidden fields are still fetched and can be read by name.
constexpr bool kHidden = false;
// Short type names keep the field tables below on one line per field. The number after S is the
// text width; F entries give 0 or leave it out.
constexpr TFieldType S = TFieldType::String;
constexpr TFieldType F = TFieldType::Float;

// Creates a dataset owned by the form and, on request, the data source that feeds it to a list. T
// cannot be deduced and has to be named in the call. Ownership stays with the owner, so the
// returned reference must not be deleted by the caller.
template <class T>
T& Dataset(TOwnedObjects& owner, const char* name, TDataSource** source = nullptr,
           const char* sourceName = nullptr) {
    T& ds = owner.Own<T>(name);
    // Without a source pointer no TDataSource is made, as for the qryVd queries and the datasets
    // of the run. A caller that passes the pointer has to pass sourceName too, since its default
    // is null.
    if (source) {
        *source = &owner.Own<TDataSource>(sourceName);
        (*source)->SetDataSet(&ds);
    }
    return ds;
}

} // namespace

// Creates the datasets first and fills in their SQL and fields; nothing is opened here.
// DescribeControls hands data sources set here, such as dtsPesqTipoOper, to its lookup buttons, so
// this has to run before it.
void TfrmCadAuto::DescribeData() {
    // ---- selection: groups, assets of the chosen groups and branches, branches
    qryPesqGrupoBem =
        &Dataset<TCadAutoQuery>(*this, "qryPesqGrupoBem", &dtsPesqGrupoBem, "dtsPesqGrupoBem");
    // CHAVE joins company and group into one key: company 01 and group 000012 give 01000012, the 8
    // characters declared for it below.
    qryPesqGrupoBem->SetSQL(
        "SELECT CDEMPRESA||CDGRUPOBEM AS CHAVE, CDGRUPOBEM, NMGRUPOBEM, QTMESDEPREGRBEM, "
        "IDDEPRECIAGRBEM, IDDEPRECIAFISC, QTMESDEPREFISC FROM GRUPOBEM WHERE CDEMPRESA = "
        ":P_CDEMPRESA ORDER BY CDGRUPOBEM");
    Declare(*qryPesqGrupoBem, {{"CHAVE", S, 8, "", 0, kHidden},
                               {"CDGRUPOBEM", S, 6, "Código", 8},
                               {"NMGRUPOBEM", S, 50, "Nome", 50},
                               {"QTMESDEPREGRBEM", F, 0, "Vida Útil", 0, kHidden},
                               {"IDDEPRECIAGRBEM", S, 1, "", 0, kHidden},
                               {"IDDEPRECIAFISC", S, 1, "", 0, kHidden},
                               {"QTMESDEPREFISC", F, 0, "", 0, kHidden}});

    qryBem = &Dataset<TCadAutoQuery>(*this, "qryBem", &dtsBem, "dtsBem");
    // INSTR returns the position of the row's code inside the parameter, or 0 if absent, so one
    // string can carry several codes. With :P_CDFILIAL = '0001,0003', branch 0003 is found at
    // position 6 and its assets pass. The value 'T' switches that filter off; the company filter
    // stays in force.
    qryBem->SetOracleSQL(
        "SELECT '' AS IDMARCADO, CDPATRIBEMATIVO, NMBEMATIVO, CDBEMATIVO FROM BEMATIVO WHERE "
        "CDEMPRESA = :P_CDEMPRESA AND ((INSTR(:P_CDGRUPOS, CDGRUPOBEM) <> 0) OR (:P_CDGRUPOS = "
        "'T')) AND ((INSTR(:P_CDFILIAL, CDFILIAL) <> 0) OR (:P_CDFILIAL = 'T')) ORDER BY "
        "CDPATRIBEMATIVO");
    // Same selection for InterBase, with each parameter bound once through PARAM and then read as
    // often as needed. The aliases repeat column names: CDFILIAL.PARAM is the parameter's value,
    // while the bare CDFILIAL is the column of BEMATIVO. A change to the filter has to be made in
    // both texts.
    qryBem->SetInterBaseSQL(
        "SELECT '' AS IDMARCADO, CDPATRIBEMATIVO, NMBEMATIVO, CDBEMATIVO FROM BEMATIVO, "
        "PARAM(:P_CDEMPRESA) CDEMPRESA, PARAM(:P_CDGRUPOS) CDGRUPOS, PARAM(:P_CDFILIAL) CDFILIAL "
        "WHERE CDEMPRESA = CDEMPRESA.PARAM AND ((INSTR(CDGRUPOS.PARAM, CDGRUPOBEM) <> 0) OR "
        "(CDGRUPOS.PARAM = 'T')) AND ((INSTR(CDFILIAL.PARAM, CDFILIAL) <> 0) OR (CDFILIAL.PARAM = "
        "'T')) ORDER BY CDPATRIBEMATIVO");
    // IDMARCADO is a literal in the SELECT, not a column of the table, so reopening the query
    // discards whatever was marked. CDBEMATIVO stays hidden but is the code that qryBensListados
    // filters on; the operator sees CDPATRIBEMATIVO instead.
    Declare(*qryBem, {{"IDMARCADO", S, 1, "", 0, kHidden},
                      {"CDPATRIBEMATIVO", S, 30, "Código do Patrimônio", 20},
                      {"NMBEMATIVO", S, 40, "Nome", 40},
                      {"CDBEMATIVO", S, 10, "", 0, kHidden}});

    qryFilial = &Dataset<TCadAutoQuery>(*this, "qryFilial", &dtsFilial, "dtsFilial");
    qryFilial->SetSQL(
        "SELECT '' AS IDMARCADO, CDFILIAL, NMFILIAL FROM FILIAL WHERE CDEMPRESA = :P_CDEMPRESA "
        "AND ((INSTR(:P_CDFILIAL, CDFILIAL) <> 0) OR (:P_CDFILIAL = 'T')) ORDER BY CDFILIAL");
    // Needed because :P_CDFILIAL occurs twice in the general text; here PARAM takes it once.
    qryFilial->SetInterBaseSQL(
        "SELECT '' AS IDMARCADO, CDFILIAL, NMFILIAL FROM FILIAL, PARAM(:P_CDEMPRESA) CDEMPRESA, "
        "PARAM(:P_CDFILIAL) CDFILIAL WHERE CDEMPRESA = CDEMPRESA.PARAM AND "
        "((INSTR(CDFILIAL.PARAM, CDFILIAL) <> 0) OR (CDFILIAL.PARAM = 'T')) ORDER BY CDFILIAL");
    Declare(*qryFilial, {{"IDMARCADO", S, 1, "", 0, kHidden},
                         {"CDFILIAL", S, 4, "Código", 8},
                         {"NMFILIAL", S, 200, "Nome", 50}});

    // ---- operation type (from the server), motive and responsible (from the database)
    cdsPesqTipoOper =
        &Dataset<TClientDataSet>(*this, "cdsPesqTipoOper", &dtsPesqTipoOper, "dtsPesqTipoOper");
    // Both the lookup button and the check on leaving the field load this dataset, so a check
    // replaces the list's rows. IDTIPOOPERBEM is hidden but required: ConfiguraTipo derives from
    // it whether the transfer or the revaluation fields are enabled.
    Declare(*cdsPesqTipoOper, {{"CDTIPOOPERBEM", S, 6, "Código", 12},
                               {"NMTIPOOPERBEM", S, 50, "Nome", 50},
                               {"IDTIPOOPERBEM", S, 2, "Tipo de Operação", 0, kHidden}});

    qryPesqMotivoOper = &Dataset<TCadAutoQuery>(*this, "qryPesqMotivoOper", &dtsPesqMotivoOper,
                                                "dtsPesqMotivoOper");
    // The lookup button reopens this with the company and the typed operation type, so the list
    // holds motives of that type.
    zep::lookups::MotivePick(*qryPesqMotivoOper);
    // A separate query for the check on leaving the field, so verifying a typed code does not
    // disturb the rows of the pick list. The other qryVd queries follow the same pattern.
    qryVdMotivoOper = &Dataset<TCadAutoQuery>(*this, "qryVdMotivoOper");
    zep::lookups::MotiveCheck(*qryVdMotivoOper);

    qryPesqOperResp =
        &Dataset<TCadAutoQuery>(*this, "qryPesqOperResp", &dtsPesqOperResp, "dtsPesqOperResp");
    // Reopened before each lookup without setting a parameter, unlike the motive, group and
    // depreciation lists, which receive the company.
    zep::lookups::ResponsiblePick(*qryPesqOperResp);
    qryVdOperResp = &Dataset<TCadAutoQuery>(*this, "qryVdOperResp");
    zep::lookups::ResponsibleCheck(*qryVdOperResp);

    // ---- new group and depreciation type; only depreciating groups are offered or accepted
    qryPesqNovoGrupoBem = &Dataset<TCadAutoQuery>(*this, "qryPesqNovoGrupoBem",
                                                  &dtsPesqNovoGrupoBem, "dtsPesqNovoGrupoBem");
    qryPesqNovoGrupoBem->SetSQL(
        "SELECT CDGRUPOBEM, NMGRUPOBEM, IDDEPRECIAGRBEM, QTMESDEPREGRBEM, QTMESDEPREFISC FROM "
        "GRUPOBEM WHERE CDEMPRESA = :P_CDEMPRESA AND IDDEPRECIAGRBEM = 'S' ORDER BY CDGRUPOBEM");
    Declare(*qryPesqNovoGrupoBem, {{"CDGRUPOBEM", S, 6, "Código", 8},
                                   {"NMGRUPOBEM", S, 50, "Nome", 50},
                                   {"IDDEPRECIAGRBEM", S, 1, "", 0, kHidden},
                                   {"QTMESDEPREGRBEM", F, 0, "", 0, kHidden},
                                   {"QTMESDEPREFISC", F, 0, "", 0, kHidden}});
    qryVdNovoGrupoBem = &Dataset<TCadAutoQuery>(*this, "qryVdNovoGrupoBem");
    // Vd_CdNovoGrupo supplies the company and the typed code as P_CDGRUPOBEM, and shows NMGRUPOBEM
    // from the row found.
    zep::lookups::NewGroupCheck(*qryVdNovoGrupoBem);

    qryPesqTipoDeprec = &Dataset<TCadAutoQuery>(*this, "qryPesqTipoDeprec", &dtsPesqTipoDeprec,
                                                "dtsPesqTipoDeprec");
    // The lookup copies four fields from the chosen row: CDTIPODEPREC, NMTIPODEPREC,
    // VRTXINCFISTPDEP and NRCOETIPODEP. They must remain in this query under those names.
    zep::lookups::DeprecTypePick(*qryPesqTipoDeprec);
    qryVdTipoDeprec = &Dataset<TCadAutoQuery>(*this, "qryVdTipoDeprec");
    zep::lookups::DeprecTypeCheck(*qryVdTipoDeprec);

    // ---- the run
    qryBensListados = &Dataset<TCadAutoQuery>(*this, "qryBensListados");
    // The three list filters are joined by AND, so an asset must pass group, asset and branch
    // together. With 'T' for groups and branches and one code in :P_CDBEMATIVO, the result narrows
    // to that asset. The match is on CDBEMATIVO, not on the CDPATRIBEMATIVO used for sorting.
    qryBensListados->SetOracleSQL(
        "SELECT CDBEMATIVO, CDPATRIBEMATIVO, QTATUABEMATIVO, CDGRUPOBEM, "
        "QTMESDEPBEM,VRTAXANODEPBEM, "
        "VRFALTADEPBEM,CDTIPODEPREC FROM BEMATIVO WHERE CDEMPRESA = :P_CDEMPRESA AND "
        "((INSTR(:P_CDGRUPOS, CDGRUPOBEM) <> 0) OR (:P_CDGRUPOS = 'T')) AND "
        "((INSTR(:P_CDBEMATIVO, CDBEMATIVO) <> 0) OR (:P_CDBEMATIVO = 'T')) AND "
        "((INSTR(:P_CDFILIAL, CDFILIAL) <> 0) OR (:P_CDFILIAL = 'T')) ORDER BY CDPATRIBEMATIVO");
    // Must return the same columns as the Oracle text, since one field declaration below serves
    // both.
    qryBensListados->SetInterBaseSQL(
        "SELECT CDBEMATIVO, CDPATRIBEMATIVO, QTATUABEMATIVO, CDGRUPOBEM, "
        "QTMESDEPBEM,VRTAXANODEPBEM, "
        "VRFALTADEPBEM,CDTIPODEPREC FROM BEMATIVO, PARAM(:P_CDEMPRESA) CDEMPRESA, "
        "PARAM(:P_CDGRUPOS) CDGRUPOS, PARAM(:P_CDBEMATIVO) CDBEMATIVO, PARAM(:P_CDFILIAL) "
        "CDFILIAL WHERE CDEMPRESA = CDEMPRESA.PARAM AND ((INSTR(CDGRUPOS.PARAM, CDGRUPOBEM) <> "
        "0) OR (CDGRUPOS.PARAM = 'T')) AND ((INSTR(CDFILIAL.PARAM, CDFILIAL) <> 0) OR "
        "(CDFILIAL.PARAM = 'T')) AND ((INSTR(CDBEMATIVO.PARAM, CDBEMATIVO) <> 0) OR "
        "(CDBEMATIVO.PARAM = 'T')) ORDER BY CDPATRIBEMATIVO");
    // No captions or display widths, because this query has no data source and is read by code
    // rather than shown in a list.
    Declare(*qryBensListados, {{"CDBEMATIVO", S, 10},
                               {"CDPATRIBEMATIVO", S, 30},
                               {"QTATUABEMATIVO", F},
                               {"CDGRUPOBEM", S, 6},
                               {"QTMESDEPBEM", F},
                               {"VRTAXANODEPBEM", F},
                               {"VRFALTADEPBEM", F},
                               {"CDTIPODEPREC", S, 6}});

    // The operations the run builds: the records' fields, without text handlers or events.
    cdsTransferContabil = &Dataset<TClientDataSet>(*this, "cdsTransferContabil");
    // Header and items go into two datasets whose fields come from the shared record declarations,
    // so a field added there reaches the run without a second list here.
    zep::DeclareHeaderFields(*cdsTransferContabil);
    cdsItCapa = &Dataset<TClientDataSet>(*this, "cdsItCapa");
    zep::DeclareItemFields(*cdsItCapa);

    cdsRetornaVal = &Dataset<TClientDataSet>(*this, "cdsRetornaVal");
    // The two replies have different field lists, so each gets its own dataset and loading one
    // leaves the other intact.
    zep::DeclareFields(*cdsRetornaVal, zep::CalculoReplyFields());
    cdsFaltDep = &Dataset<TClientDataSet>(*this, "cdsFaltDep");
    zep::DeclareFields(*cdsFaltDep, zep::RemainingValuesReplyFields());
}
