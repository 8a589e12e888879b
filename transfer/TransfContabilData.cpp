// Form description of TfrmTransfContabil, non-visual part: the connection, the catalogue, the
// operation records and every dataset, query and data source the screen works with.

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "catalog/Catalogs.h"
#include "records/FieldTexts.h"
#include "records/OperationRecords.h"
#include "server/ServerContract.h"

#include <initializer_list>

using namespace plat;

namespace {

// Gives the visibility argument a readable name in the field tables below.
constexpr bool kHidden = false;

/// One field of a dataset the screen declares: name, type, size, label, display width, shown.
struct TDesignField {
    // The member order is the order of the braces in the tables. Values are matched by position,
    // so hiding a field means writing its label and width too: "", 0, kHidden. Fields left out
    // take the defaults, which make a visible column without label or format.
    const char* Name;
    TFieldType Type;
    int Size = 0;
    const char* Label = "";
    int Width = 0;
    bool Visible = true;
    const char* Format = "";
};

constexpr TFieldType S = TFieldType::String;
constexpr TFieldType F = TFieldType::Float;
constexpr TFieldType D = TFieldType::DateTime;

// Adds the fields in the order listed. The width is set separately because the constructor call
// does not carry it.
void Declare(TDataSet& ds, std::initializer_list<TDesignField> fields) {
    for (const TDesignField& f : fields) {
        TFieldDef def(f.Name, f.Type, f.Size, f.Label, f.Visible, f.Format);
        def.DisplayWidth = f.Width;
        ds.AddField(std::move(def));
    }
}

// Creates a named source under the given owner and points it at the dataset, which must exist
// already. The caller keeps only a pointer, since the owner holds the object.
TDataSource& SourceOf(TOwnedObjects& owner, const char* name, TDataSet& ds) {
    auto& src = owner.Own<TDataSource>(name);
    src.SetDataSet(&ds);
    return src;
}

} // namespace

// Builds the non-visual objects through Own, so the form owns them and the members merely point at
// them. It has to run before event handlers are hooked, since hooking looks fields up by name, and
// before any load or check that uses these datasets.
void TfrmTransfContabil::DescribeData() {
    netTransferContabil = &Own<TNetConnection>();
    netTransferContabil->SetServerName(std::string(zep::kServerName));
    // A failed connect at creation stays quiet: the first call connects again and reports.
    netTransferContabil->SetThrowException(false);

    zep::LoadTransferContabilMessages(*msgPadrao);

    // ---- the operation: header (the list) and item
    cdsTransferContabil = &Own<TClientDataSet>(std::string(zep::kHeaderDataSetName));
    // Fields are declared before the text handlers are attached, because the handlers belong to
    // fields.
    zep::DeclareHeaderFields(*cdsTransferContabil);
    zep::AttachHeaderTextHandlers(*cdsTransferContabil, *msgPadrao, Cli_zep00700::StSetTipo);
    // dtsPadrao is not created here and must exist beforehand. Controls bound to it follow the
    // operation header from now on.
    dtsPadrao->SetDataSet(cdsTransferContabil);

    cdsItCapa = &Own<TClientDataSet>(std::string(zep::kItemDataSetName));
    // The item follows the header's order: fields, then handlers, then the source that controls
    // bind to.
    zep::DeclareItemFields(*cdsItCapa);
    zep::AttachItemTextHandlers(*cdsItCapa);
    dtsItCapa = &SourceOf(*this, "dtsItCapa", *cdsItCapa);

    cdsCdpatriBem = &Own<TClientDataSet>("cdsCdpatriBem");
    Declare(*cdsCdpatriBem, {{"CDPATRIBEMATIVO", S, 30}});
    dtsCdpatriBem = &SourceOf(*this, "dtsCdpatriBem", *cdsCdpatriBem);

    // ---- company
    qryEmpresa = &Own<TTransfQuery>("qryEmpresa");
    // Serves both one company and the full list. With :P_TCDEMPRESA set to 'T' the second
    // condition is true for every row and :P_CDEMPRESA no longer matters; with another value only
    // the company given is returned.
    qryEmpresa->SetSQL({"SELECT CDEMPRESA, NMEMPRESA", "  FROM EMPRESA",
                        " WHERE (CDEMPRESA = :P_CDEMPRESA) OR (:P_TCDEMPRESA = 'T')",
                        " ORDER BY CDEMPRESA", " "});
    Declare(*qryEmpresa, {{"CDEMPRESA", S, 2, "Código"}, {"NMEMPRESA", S, 40, "Nome"}});
    dtsEmpresa = &SourceOf(*this, "dtsEmpresa", *qryEmpresa);

    // ---- operation type (from the server), motive and responsible (from the database)
    qryPesqTipoOper = &Own<TClientDataSet>("qryPesqTipoOper");
    // A client dataset has no SQL: its rows are loaded from a server reply. The type's identifier
    // is hidden from the search list but stays readable in the chosen row.
    Declare(*qryPesqTipoOper, {{"CDTIPOOPERBEM", S, 6, "Código", 12},
                               {"NMTIPOOPERBEM", S, 50, "Nome", 50},
                               {"IDTIPOOPERBEM", S, 2, "Tipo de Operação", 0, kHidden}});
    dtsPesqTipoOper = &SourceOf(*this, "dtsPesqTipoOper", *qryPesqTipoOper);
    // The check has a dataset of its own, so verifying a typed code does not disturb the rows of
    // the search list. It needs no data source.
    qryVdTipoOper = &Own<TClientDataSet>("qryVdTipoOper");
    Declare(*qryVdTipoOper, {{"CDTIPOOPERBEM", S, 6, "Código", 8},
                             {"NMTIPOOPERBEM", S, 50, "Nome", 40},
                             {"IDTIPOOPERBEM", S, 2, "Tipo de Operação", 0, kHidden}});

    qryPesqMotivoOper = &Own<TTransfQuery>("qryPesqMotivoOper");
    // Motives depend on company and operation type, so both parameters must be set, and the query
    // reopened when either changes.
    qryPesqMotivoOper->SetSQL("SELECT CDMOTIVOOPER, NMMOTIVOOPER FROM MOTIVOOPER WHERE CDEMPRESA "
                              "= :P_CDEMPRESA AND CDTIPOOPERBEM = :P_CDTIPOOPERBEM ORDER BY "
                              "CDMOTIVOOPER");
    Declare(*qryPesqMotivoOper,
            {{"CDMOTIVOOPER", S, 6, "Código", 10}, {"NMMOTIVOOPER", S, 50, "Nome", 55}});
    dtsPesqMotivoOper = &SourceOf(*this, "dtsPesqMotivoOper", *qryPesqMotivoOper);
    qryVdMotivoOper = &Own<TTransfQuery>("qryVdMotivoOper");
    // Same conditions as the search plus the code, so a motive of another operation type is not
    // found, just like an unknown one.
    qryVdMotivoOper->SetSQL("SELECT CDMOTIVOOPER, NMMOTIVOOPER FROM MOTIVOOPER WHERE CDEMPRESA = "
                            ":P_CDEMPRESA AND CDTIPOOPERBEM = :P_CDTIPOOPERBEM AND CDMOTIVOOPER = "
                            ":P_CDMOTIVOOPER ORDER BY CDMOTIVOOPER");
    Declare(*qryVdMotivoOper, {{"CDMOTIVOOPER", S, 6}, {"NMMOTIVOOPER", S, 50}});

    qryPesqOperResp = &Own<TTransfQuery>("qryPesqOperResp");
    // Operators are not tied to a company here, so this list takes no parameters.
    qryPesqOperResp->SetSQL("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR ORDER BY CDOPERADOR");
    Declare(*qryPesqOperResp,
            {{"CDOPERADOR", S, 12, "Código", 17}, {"NMOPERADOR", S, 40, "Nome", 40}});
    dtsPesqOperResp = &SourceOf(*this, "dtsPesqOperResp", *qryPesqOperResp);
    qryVdOperResp = &Own<TTransfQuery>("qryVdOperResp");
    // Finds one operator by code; no row means the code does not exist.
    qryVdOperResp->SetSQL("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = "
                          ":P_CDOPERADOR ORDER BY CDOPERADOR");
    Declare(*qryVdOperResp, {{"CDOPERADOR", S, 12}, {"NMOPERADOR", S, 40}});

    // ---- the asset: lookup packet (only code and name offered), counters, remaining values
    qryPesqNrBem = &Own<TClientDataSet>("qryPesqNrBem");
    // Used both for the search and for checking a typed code. The hidden fields are not offered in
    // the list, but TakeAsset reads most of them from the accepted row, so dropping one here
    // affects the figures copied into the item.
    Declare(*qryPesqNrBem, {{"CDPATRIBEMATIVO", S, 20, "Código"},
                            {"CDBEMATIVO", S, 10, "", 0, kHidden},
                            {"NMBEMATIVO", S, 50, "Nome"},
                            {"VRAQUIBEMATIVO", F, 0, "", 0, kHidden},
                            {"VRINIDEPBEM", F, 0, "", 0, kHidden},
                            {"VRJADEPBEMATIVO", F, 0, "", 0, kHidden},
                            {"VRULTDEPBEM", F, 0, "", 0, kHidden},
                            {"VRFALTADEPBEM", F, 0, "", 0, kHidden},
                            {"DTINIDEPRECBEM", D, 0, "", 0, kHidden},
                            {"DTULTDEPBEM", D, 0, "", 0, kHidden},
                            {"DTFINDEPBEM", D, 0, "", 0, kHidden},
                            {"CDGRUPOBEM", S, 6, "", 0, kHidden},
                            {"QTMESDEPBEM", F, 0, "", 0, kHidden},
                            {"VRTAXANODEPBEM", F, 0, "", 0, kHidden},
                            {"QTATUABEMATIVO", F, 0, "", 0, kHidden},
                            {"NMGRUPOBEM", S, 50, "", 0, kHidden},
                            {"CDTIPODEPREC", S, 6, "", 0, kHidden},
                            {"NMTIPODEPREC", S, 50, "", 0, kHidden},
                            {"NRCOETIPODEP", F, 0, "", 0, kHidden},
                            {"VRTXINCFISTPDEP", F, 0, "", 0, kHidden}});
    dtsPesqNrBem = &SourceOf(*this, "dtsPesqNrBem", *qryPesqNrBem);
    // Filled when the operator leaves the asset edit with an accepted code.
    cdsDeprBemAtivo = &Own<TClientDataSet>("cdsDeprBemAtivo");
    Declare(*cdsDeprBemAtivo, {{"QTMESJADEPBEM", F}, {"QTMESFALTDBEMFIS", F}});
    cdsFaltDep = &Own<TClientDataSet>("cdsFaltDep");
    // Holds accounting and fiscal figures side by side; preenche_campos picks one set by the
    // operation's closing type, so a new column there needs its counterpart here.
    Declare(*cdsFaltDep, {{"VRFALTDEPBEMFIS", F},
                          {"QTMESFALTDBEMFIS", F},
                          {"VRFALTADEPBEM", F},
                          {"QTMESFALTADBEM", F},
                          {"VRTAXANODEPBEM", F},
                          {"QTMESDEPBEM", F},
                          {"QTMESDEPBEMFISC", F},
                          {"VRTXANODEPBEMFI", F}});

    // ---- new group and depreciation type; only depreciating groups are offered or accepted
    qryPesqGrupoBem = &Own<TTransfQuery>("qryPesqGrupoBem");
    // The 'S' condition stands in this search and in the check below. Both must keep it: without
    // it in the check, a typed code could bring in a group the search never offers.
    qryPesqGrupoBem->SetSQL("SELECT CDGRUPOBEM, NMGRUPOBEM, QTMESDEPREGRBEM FROM GRUPOBEM WHERE "
                            "CDEMPRESA = :P_CDEMPRESA AND IDDEPRECIAGRBEM = 'S' ORDER BY "
                            "CDGRUPOBEM");
    Declare(*qryPesqGrupoBem, {{"CDGRUPOBEM", S, 6, "Código", 10},
                               {"NMGRUPOBEM", S, 50, "Nome", 50},
                               {"QTMESDEPREGRBEM", F, 0, "", 0, kHidden}});
    dtsPesqGrupoBem = &SourceOf(*this, "dtsPesqGrupoBem", *qryPesqGrupoBem);
    qryVdGrupoBem = &Own<TTransfQuery>("qryVdGrupoBem");
    // A group that does not depreciate returns no row and so looks the same as an unknown code.
    // The check also brings QTMESDEPREFISC, which the search leaves out.
    qryVdGrupoBem->SetSQL("SELECT CDGRUPOBEM, NMGRUPOBEM, IDDEPRECIAGRBEM, QTMESDEPREGRBEM, "
                          "QTMESDEPREFISC FROM GRUPOBEM WHERE CDEMPRESA = :P_CDEMPRESA AND "
                          "CDGRUPOBEM = :P_CDGRUPOBEM AND IDDEPRECIAGRBEM = 'S' ORDER BY "
                          "CDGRUPOBEM");
    Declare(*qryVdGrupoBem, {{"CDGRUPOBEM", S, 6},
                             {"NMGRUPOBEM", S, 50},
                             {"IDDEPRECIAGRBEM", S, 1},
                             {"QTMESDEPREGRBEM", F},
                             {"QTMESDEPREFISC", F}});

    qryPesqTipoDeprec = &Own<TTransfQuery>("qryPesqTipoDeprec");
    // Coefficient and incentive rate come with each type, so picking a row needs no second query
    // for them.
    qryPesqTipoDeprec->SetSQL("SELECT CDTIPODEPREC, NMTIPODEPREC, NRCOETIPODEP, VRTXINCFISTPDEP "
                              "FROM TIPODEPREC WHERE CDEMPRESA = :P_CDEMPRESA ORDER BY "
                              "CDTIPODEPREC");
    Declare(*qryPesqTipoDeprec, {{"CDTIPODEPREC", S, 6, "Código", 10},
                                 {"NMTIPODEPREC", S, 50, "Nome", 50},
                                 {"NRCOETIPODEP", F, 0, "", 0, kHidden},
                                 {"VRTXINCFISTPDEP", F, 0, "", 0, kHidden}});
    dtsPesqTipoDeprec = &SourceOf(*this, "dtsPesqTipoDeprec", *qryPesqTipoDeprec);
    qryVdTipoDeprec = &Own<TTransfQuery>("qryVdTipoDeprec");
    // The check returns the same columns as the search, so a typed type and a picked one supply
    // the same values.
    qryVdTipoDeprec->SetSQL("SELECT CDTIPODEPREC, NMTIPODEPREC, NRCOETIPODEP, VRTXINCFISTPDEP "
                            "FROM TIPODEPREC WHERE CDEMPRESA = :P_CDEMPRESA AND CDTIPODEPREC = "
                            ":P_CDTIPODEPREC ORDER BY CDTIPODEPREC");
    Declare(*qryVdTipoDeprec, {{"CDTIPODEPREC", S, 6},
                               {"NMTIPODEPREC", S, 50},
                               {"NRCOETIPODEP", F},
                               {"VRTXINCFISTPDEP", F}});

    // A single reply with text and numeric results, each present twice: plain and with the FI
    // ending.
    cdsRetornaVal = &Own<TClientDataSet>("cdsRetornaVal");
    Declare(*cdsRetornaVal, {{"P_DEPRECIA", S},
                             {"P_DEPRECIAFI", S},
                             {"P_MESES", F},
                             {"P_MESESFI", F},
                             {"P_VIDAUTIL", F},
                             {"P_VIDAUTILFI", F}});

    // ---- especificação lines
    cdsEspecOperaBem = &Own<TClientDataSet>(std::string(zep::kCharacteristicLineDataSetName));
    // Fields come from the shared layout instead of a table here, so the dataset and other users
    // of that layout agree on names and sizes. IDESPECIFICABEM and VALOR must be among them,
    // because HookCharacteristicLines attaches text handlers to both.
    for (const TFieldDef& def : zep::FieldDefsOf(zep::CharacteristicLineLayout()))
        cdsEspecOperaBem->AddField(def);
    dtsEspecOperaBem = &SourceOf(*this, "dtsEspecOperaBem", *cdsEspecOperaBem);
    // Receives the server's answer to a code check. Its three fields are the ones Vd_Especificacao
    // copies into the line, and nothing on screen is bound to it.
    cdsVdEspec = &Own<TClientDataSet>("cdsVdEspec");
    Declare(*cdsVdEspec,
            {{"CDESPECIFICABEM", S, 6}, {"NMESPECIFICABEM", S, 50}, {"IDESPECIFICABEM", S, 2}});
    qryEspecOperBem = &Own<TTransfQuery>("qryEspecOperBem");
    // Lists only the especificações linked to the operation type in ESPECTIPOOPER, each with its
    // name and kind from ESPECIFICABEM. TIPOOPERBEM supplies no column, but joining it leaves out
    // links whose type does not exist. Company is part of both joins, so equal codes of two
    // companies do not mix.
    qryEspecOperBem->SetSQL(
        "SELECT ESPECTIPOOPER.CDESPECIFICABEM, ESPECIFICABEM.NMESPECIFICABEM, "
        "ESPECIFICABEM.IDESPECIFICABEM FROM ESPECTIPOOPER, TIPOOPERBEM, ESPECIFICABEM WHERE "
        "ESPECTIPOOPER.CDEMPRESA = TIPOOPERBEM.CDEMPRESA AND ESPECTIPOOPER.CDEMPRESA = "
        "ESPECIFICABEM.CDEMPRESA AND ESPECTIPOOPER.CDTIPOOPERBEM = TIPOOPERBEM.CDTIPOOPERBEM AND "
        "ESPECTIPOOPER.CDESPECIFICABEM = ESPECIFICABEM.CDESPECIFICABEM AND "
        "ESPECTIPOOPER.CDEMPRESA = :P_CDEMPRESA AND ESPECTIPOOPER.CDTIPOOPERBEM = "
        ":P_CDTIPOOPERBEM ORDER BY ESPECIFICABEM.CDESPECIFICABEM");
    // The kind is hidden in the lookup yet needed: the edit button copies it into the new line
    // with code and name.
    Declare(*qryEspecOperBem, {{"CDESPECIFICABEM", S, 6, "Código", 10},
                               {"NMESPECIFICABEM", S, 50, "Descrição", 50},
                               {"IDESPECIFICABEM", S, 2, "", 0, kHidden}});
    dtsEspecificacao = &SourceOf(*this, "dtsEspecificacao", *qryEspecOperBem);

    // ---- accounting entries
    cdsCtblCapaOpe = &Own<TClientDataSet>(std::string(zep::kEntryDataSetName));
    // The entries take their fields from a shared layout too, in the same way as the especificação
    // lines.
    for (const TFieldDef& def : zep::FieldDefsOf(zep::EntryLayout()))
        cdsCtblCapaOpe->AddField(def);
    dtsCtblCapaOpe = &SourceOf(*this, "dtsCtblCapaOpe", *cdsCtblCapaOpe);
    // Accounts and standard histories are client datasets, so they are filled by loads and not by
    // queries declared here.
    cdsContCtbl = &Own<TClientDataSet>("cdsContCtbl");
    Declare(*cdsContCtbl, {{"CDCONTCTBL", S, 20, "Código"}, {"NMCONTCTBL", S, 40, "Nome"}});
    dtsContCtbl = &SourceOf(*this, "dtsContCtbl", *cdsContCtbl);
    cdsHistPadr = &Own<TClientDataSet>("cdsHistPadr");
    Declare(*cdsHistPadr, {{"CDHISTPADR", S, 4, "Código"}, {"DSHISTPADR", S, 60, "Nome"}});
    dtsHistPadr = &SourceOf(*this, "dtsHistPadr", *cdsHistPadr);
    // Separate datasets for checking typed codes, with the same fields and sizes as the search
    // lists, so a checked code and a picked one fit the same places.
    cdsVdContCtbl = &Own<TClientDataSet>("cdsVdContCtbl");
    Declare(*cdsVdContCtbl, {{"CDCONTCTBL", S, 20}, {"NMCONTCTBL", S, 40}});
    cdsVdHistPadr = &Own<TClientDataSet>("cdsVdHistPadr");
    Declare(*cdsVdHistPadr, {{"CDHISTPADR", S, 4}, {"DSHISTPADR", S, 60}});
    // Only the presence of rows is read: the fields come with the reply.
    cdsVdNrSeqCtbl = &Own<TClientDataSet>("cdsVdNrSeqCtbl");

    // ---- processing replies
    cdsBloqNDepr = &Own<TClientDataSet>("cdsBloqNDepr");
    // Two one-character flags, kept apart so that each can be tested without the other.
    Declare(*cdsBloqNDepr, {{"IDDEPRECIAGRBEM", S, 1}, {"IDDEPRECIAFISC", S, 1}});
    // The reply is a single text column, to be read from its first row.
    cdsVerificaLote = &Own<TClientDataSet>("cdsVerificaLote");
    Declare(*cdsVerificaLote, {{"RESULTADO", S, 20}});
}
