// Form description of TfrmCadAuto, non-visual part: the lookups of the selection and of the
// operation data, the asset query of the run, the operations it builds and the server's replies.

#include "batch/CadAuto.h"

#include "records/OperationRecords.h"

#include <initializer_list>

using namespace plat;

namespace {

constexpr bool kHidden = false;
constexpr TFieldType S = TFieldType::String;
constexpr TFieldType F = TFieldType::Float;

/// One field a lookup offers: name, type, size, label, display width, shown.
struct TLookupField {
    const char* Name;
    TFieldType Type;
    int Size = 0;
    const char* Label = "";
    int Width = 0;
    bool Visible = true;
};

void Declare(TDataSet& ds, std::initializer_list<TLookupField> fields) {
    for (const TLookupField& f : fields) {
        TFieldDef def(f.Name, f.Type, f.Size, f.Label, f.Visible);
        def.DisplayWidth = f.Width;
        ds.AddField(std::move(def));
    }
}

template <class T>
T& Dataset(TOwnedObjects& owner, const char* name, TDataSource** source = nullptr,
           const char* sourceName = nullptr) {
    T& ds = owner.Own<T>(name);
    if (source) {
        *source = &owner.Own<TDataSource>(sourceName);
        (*source)->SetDataSet(&ds);
    }
    return ds;
}

} // namespace

void TfrmCadAuto::DescribeData() {
    // ---- selection: groups, assets of the chosen groups and branches, branches
    qryPesqGrupoBem =
        &Dataset<TCadAutoQuery>(*this, "qryPesqGrupoBem", &dtsPesqGrupoBem, "dtsPesqGrupoBem");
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
    qryBem->SetOracleSQL(
        "SELECT '' AS IDMARCADO, CDPATRIBEMATIVO, NMBEMATIVO, CDBEMATIVO FROM BEMATIVO WHERE "
        "CDEMPRESA = :P_CDEMPRESA AND ((INSTR(:P_CDGRUPOS, CDGRUPOBEM) <> 0) OR (:P_CDGRUPOS = "
        "'T')) AND ((INSTR(:P_CDFILIAL, CDFILIAL) <> 0) OR (:P_CDFILIAL = 'T')) ORDER BY "
        "CDPATRIBEMATIVO");
    qryBem->SetInterBaseSQL(
        "SELECT '' AS IDMARCADO, CDPATRIBEMATIVO, NMBEMATIVO, CDBEMATIVO FROM BEMATIVO, "
        "PARAM(:P_CDEMPRESA) CDEMPRESA, PARAM(:P_CDGRUPOS) CDGRUPOS, PARAM(:P_CDFILIAL) CDFILIAL "
        "WHERE CDEMPRESA = CDEMPRESA.PARAM AND ((INSTR(CDGRUPOS.PARAM, CDGRUPOBEM) <> 0) OR "
        "(CDGRUPOS.PARAM = 'T')) AND ((INSTR(CDFILIAL.PARAM, CDFILIAL) <> 0) OR (CDFILIAL.PARAM = "
        "'T')) ORDER BY CDPATRIBEMATIVO");
    Declare(*qryBem, {{"IDMARCADO", S, 1, "", 0, kHidden},
                      {"CDPATRIBEMATIVO", S, 30, "Código do Patrimônio", 20},
                      {"NMBEMATIVO", S, 40, "Nome", 40},
                      {"CDBEMATIVO", S, 10, "", 0, kHidden}});

    qryFilial = &Dataset<TCadAutoQuery>(*this, "qryFilial", &dtsFilial, "dtsFilial");
    qryFilial->SetSQL(
        "SELECT '' AS IDMARCADO, CDFILIAL, NMFILIAL FROM FILIAL WHERE CDEMPRESA = :P_CDEMPRESA "
        "AND ((INSTR(:P_CDFILIAL, CDFILIAL) <> 0) OR (:P_CDFILIAL = 'T')) ORDER BY CDFILIAL");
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
    Declare(*cdsPesqTipoOper, {{"CDTIPOOPERBEM", S, 6, "Código", 12},
                               {"NMTIPOOPERBEM", S, 50, "Nome", 50},
                               {"IDTIPOOPERBEM", S, 2, "Tipo de Operação", 0, kHidden}});

    qryPesqMotivoOper = &Dataset<TCadAutoQuery>(*this, "qryPesqMotivoOper", &dtsPesqMotivoOper,
                                                "dtsPesqMotivoOper");
    qryPesqMotivoOper->SetSQL("SELECT CDMOTIVOOPER, NMMOTIVOOPER FROM MOTIVOOPER WHERE CDEMPRESA "
                              "= :P_CDEMPRESA AND CDTIPOOPERBEM = :P_CDTIPOOPERBEM ORDER BY "
                              "CDMOTIVOOPER");
    Declare(*qryPesqMotivoOper,
            {{"CDMOTIVOOPER", S, 6, "Código", 10}, {"NMMOTIVOOPER", S, 50, "Nome", 55}});
    qryVdMotivoOper = &Dataset<TCadAutoQuery>(*this, "qryVdMotivoOper");
    qryVdMotivoOper->SetSQL("SELECT CDMOTIVOOPER, NMMOTIVOOPER FROM MOTIVOOPER WHERE CDEMPRESA = "
                            ":P_CDEMPRESA AND CDTIPOOPERBEM = :P_CDTIPOOPERBEM AND CDMOTIVOOPER = "
                            ":P_CDMOTIVOOPER ORDER BY CDMOTIVOOPER");
    Declare(*qryVdMotivoOper, {{"CDMOTIVOOPER", S, 6}, {"NMMOTIVOOPER", S, 50}});

    qryPesqOperResp =
        &Dataset<TCadAutoQuery>(*this, "qryPesqOperResp", &dtsPesqOperResp, "dtsPesqOperResp");
    qryPesqOperResp->SetSQL("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR ORDER BY CDOPERADOR");
    Declare(*qryPesqOperResp,
            {{"CDOPERADOR", S, 12, "Código", 17}, {"NMOPERADOR", S, 40, "Nome", 40}});
    qryVdOperResp = &Dataset<TCadAutoQuery>(*this, "qryVdOperResp");
    qryVdOperResp->SetSQL("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = "
                          ":P_CDOPERADOR ORDER BY CDOPERADOR");
    Declare(*qryVdOperResp, {{"CDOPERADOR", S, 12}, {"NMOPERADOR", S, 40}});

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
    qryVdNovoGrupoBem->SetSQL(
        "SELECT CDGRUPOBEM, NMGRUPOBEM, IDDEPRECIAGRBEM, QTMESDEPREGRBEM, QTMESDEPREFISC FROM "
        "GRUPOBEM WHERE CDEMPRESA = :P_CDEMPRESA AND CDGRUPOBEM = :P_CDGRUPOBEM AND "
        "IDDEPRECIAGRBEM = 'S' ORDER BY CDGRUPOBEM");
    Declare(*qryVdNovoGrupoBem, {{"CDGRUPOBEM", S, 6},
                                 {"NMGRUPOBEM", S, 50},
                                 {"IDDEPRECIAGRBEM", S, 1},
                                 {"QTMESDEPREGRBEM", F},
                                 {"QTMESDEPREFISC", F}});

    qryPesqTipoDeprec = &Dataset<TCadAutoQuery>(*this, "qryPesqTipoDeprec", &dtsPesqTipoDeprec,
                                                "dtsPesqTipoDeprec");
    qryPesqTipoDeprec->SetSQL("SELECT CDTIPODEPREC, NMTIPODEPREC, NRCOETIPODEP, VRTXINCFISTPDEP "
                              "FROM TIPODEPREC WHERE CDEMPRESA = :P_CDEMPRESA ORDER BY "
                              "CDTIPODEPREC");
    Declare(*qryPesqTipoDeprec, {{"CDTIPODEPREC", S, 6, "Código", 10},
                                 {"NMTIPODEPREC", S, 50, "Nome", 50},
                                 {"NRCOETIPODEP", F, 0, "", 0, kHidden},
                                 {"VRTXINCFISTPDEP", F, 0, "", 0, kHidden}});
    qryVdTipoDeprec = &Dataset<TCadAutoQuery>(*this, "qryVdTipoDeprec");
    qryVdTipoDeprec->SetSQL("SELECT CDTIPODEPREC, NMTIPODEPREC, NRCOETIPODEP, VRTXINCFISTPDEP "
                            "FROM TIPODEPREC WHERE CDEMPRESA = :P_CDEMPRESA AND CDTIPODEPREC = "
                            ":P_CDTIPODEPREC ORDER BY CDTIPODEPREC");
    Declare(*qryVdTipoDeprec, {{"CDTIPODEPREC", S, 6},
                               {"NMTIPODEPREC", S, 50},
                               {"NRCOETIPODEP", F},
                               {"VRTXINCFISTPDEP", F}});

    // ---- the run
    qryBensListados = &Dataset<TCadAutoQuery>(*this, "qryBensListados");
    qryBensListados->SetOracleSQL(
        "SELECT CDBEMATIVO, CDPATRIBEMATIVO, QTATUABEMATIVO, CDGRUPOBEM, "
        "QTMESDEPBEM,VRTAXANODEPBEM, "
        "VRFALTADEPBEM,CDTIPODEPREC FROM BEMATIVO WHERE CDEMPRESA = :P_CDEMPRESA AND "
        "((INSTR(:P_CDGRUPOS, CDGRUPOBEM) <> 0) OR (:P_CDGRUPOS = 'T')) AND "
        "((INSTR(:P_CDBEMATIVO, CDBEMATIVO) <> 0) OR (:P_CDBEMATIVO = 'T')) AND "
        "((INSTR(:P_CDFILIAL, CDFILIAL) <> 0) OR (:P_CDFILIAL = 'T')) ORDER BY CDPATRIBEMATIVO");
    qryBensListados->SetInterBaseSQL(
        "SELECT CDBEMATIVO, CDPATRIBEMATIVO, QTATUABEMATIVO, CDGRUPOBEM, "
        "QTMESDEPBEM,VRTAXANODEPBEM, "
        "VRFALTADEPBEM,CDTIPODEPREC FROM BEMATIVO, PARAM(:P_CDEMPRESA) CDEMPRESA, "
        "PARAM(:P_CDGRUPOS) CDGRUPOS, PARAM(:P_CDBEMATIVO) CDBEMATIVO, PARAM(:P_CDFILIAL) "
        "CDFILIAL WHERE CDEMPRESA = CDEMPRESA.PARAM AND ((INSTR(CDGRUPOS.PARAM, CDGRUPOBEM) <> "
        "0) OR (CDGRUPOS.PARAM = 'T')) AND ((INSTR(CDFILIAL.PARAM, CDFILIAL) <> 0) OR "
        "(CDFILIAL.PARAM = 'T')) AND ((INSTR(CDBEMATIVO.PARAM, CDBEMATIVO) <> 0) OR "
        "(CDBEMATIVO.PARAM = 'T')) ORDER BY CDPATRIBEMATIVO");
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
    zep::DeclareHeaderFields(*cdsTransferContabil);
    cdsItCapa = &Dataset<TClientDataSet>(*this, "cdsItCapa");
    zep::DeclareItemFields(*cdsItCapa);

    cdsRetornaVal = &Dataset<TClientDataSet>(*this, "cdsRetornaVal");
    Declare(*cdsRetornaVal, {{"P_DEPRECIA", S},
                             {"P_DEPRECIAFI", S},
                             {"P_MESES", F},
                             {"P_MESESFI", F},
                             {"P_VIDAUTIL", F},
                             {"P_VIDAUTILFI", F}});
    cdsFaltDep = &Dataset<TClientDataSet>(*this, "cdsFaltDep");
    Declare(*cdsFaltDep, {{"VRFALTDEPBEMFIS", F},
                          {"QTMESFALTDBEMFIS", F},
                          {"VRFALTADEPBEM", F},
                          {"QTMESFALTADBEM", F},
                          {"VRTAXANODEPBEM", F},
                          {"QTMESDEPBEM", F},
                          {"QTMESDEPBEMFISC", F},
                          {"VRTXANODEPBEMFI", F}});
}
