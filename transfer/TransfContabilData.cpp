// Form description of TfrmTransfContabil, non-visual part: the connection, the catalogue, the
// operation records and every dataset, query and data source the screen works with.

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "catalog/Catalogs.h"
#include "records/FieldTexts.h"
#include "records/OperationRecords.h"
#include "server/ServerContract.h"
#include "transfer/Lookups.h"

#include <initializer_list>

using namespace plat;
using zep::lookups::Declare;

namespace {

// Names the last argument of a field declaration, so the tables below read as hidden rather than
// as a bare false.
constexpr bool kHidden = false;

// The short names keep the field tables readable. Each row gives name, type and size, then
// optionally title, display width and visibility; numbers and dates carry size 0 where later
// columns follow.
constexpr TFieldType S = TFieldType::String;
constexpr TFieldType F = TFieldType::Float;
constexpr TFieldType D = TFieldType::DateTime;

// Creates a data source owned by the given owner and points it at the dataset. The form keeps only
// the address of the returned reference, so the source lives as long as its owner holds it. The
// dataset must already exist.
TDataSource& SourceOf(TOwnedObjects& owner, const char* name, TDataSet& ds) {
    auto& src = owner.Own<TDataSource>(name);
    src.SetDataSet(&ds);
    return src;
}

} // namespace

// Builds the objects in order of dependence: a dataset is created, gets its fields and only then a
// data source. The form owns them all through Own, and its members are plain pointers that must
// not be deleted. It has to run before the hooking methods, which use these datasets and sources
// at once.
void TfrmTransfContabil::DescribeData() {
    netTransferContabil = &Own<TNetConnection>();
    netTransferContabil->SetServerName(std::string(zep::kServerName));
    // A failed connect at creation stays quiet: the first call connects again and reports.
    netTransferContabil->SetThrowException(false);

    // The catalogue is filled before it is handed to the header's text handlers below.
    zep::LoadTransferContabilMessages(*msgPadrao);

    // ---- the operation: header (the list) and item
    cdsTransferContabil = &Own<TClientDataSet>(std::string(zep::kHeaderDataSetName));
    // Fields come before the text handlers, which work on them. StSetTipo, passed along here, is
    // also what the enabling code uses to choose between the transfer and the revaluation area.
    zep::DeclareHeaderFields(*cdsTransferContabil);
    zep::AttachHeaderTextHandlers(*cdsTransferContabil, *msgPadrao, Cli_zep00700::StSetTipo);
    // This source is not created here, only pointed at the header. Its state is the list state
    // from which the enabling of commands starts.
    dtsPadrao->SetDataSet(cdsTransferContabil);

    cdsItCapa = &Own<TClientDataSet>(std::string(zep::kItemDataSetName));
    zep::DeclareItemFields(*cdsItCapa);
    zep::AttachItemTextHandlers(*cdsItCapa);
    // Created here because HookEnabling attaches a state handler to it; the same holds for the
    // sources of the especificação lines and of the accounting entries.
    dtsItCapa = &SourceOf(*this, "dtsItCapa", *cdsItCapa);

    cdsCdpatriBem = &Own<TClientDataSet>("cdsCdpatriBem");
    Declare(*cdsCdpatriBem, {{"CDPATRIBEMATIVO", S, 30}});
    dtsCdpatriBem = &SourceOf(*this, "dtsCdpatriBem", *cdsCdpatriBem);

    // ---- company
    qryEmpresa = &Own<TTransfQuery>("qryEmpresa");
    // With P_TCDEMPRESA equal to 'T' the second condition holds for every row and all companies
    // are listed. With any other value only the row whose code equals P_CDEMPRESA comes back, so
    // both parameters need a value.
    qryEmpresa->SetSQL({"SELECT CDEMPRESA, NMEMPRESA", "  FROM EMPRESA",
                        " WHERE (CDEMPRESA = :P_CDEMPRESA) OR (:P_TCDEMPRESA = 'T')",
                        " ORDER BY CDEMPRESA", " "});
    Declare(*qryEmpresa, {{"CDEMPRESA", S, 2, "Código"}, {"NMEMPRESA", S, 40, "Nome"}});
    dtsEmpresa = &SourceOf(*this, "dtsEmpresa", *qryEmpresa);

    // ---- operation type (from the server), motive and responsible (from the database)
    qryPesqTipoOper = &Own<TClientDataSet>("qryPesqTipoOper");
    // The hidden kind is left out of the pick list but stays in the chosen row, where code can
    // read it.
    Declare(*qryPesqTipoOper, {{"CDTIPOOPERBEM", S, 6, "Código", 12},
                               {"NMTIPOOPERBEM", S, 50, "Nome", 50},
                               {"IDTIPOOPERBEM", S, 2, "Tipo de Operação", 0, kHidden}});
    dtsPesqTipoOper = &SourceOf(*this, "dtsPesqTipoOper", *qryPesqTipoOper);
    // Holds the answer to a code check, apart from the pick list, so checking a typed code does
    // not disturb an open list. It gets no data source here.
    qryVdTipoOper = &Own<TClientDataSet>("qryVdTipoOper");
    Declare(*qryVdTipoOper, {{"CDTIPOOPERBEM", S, 6, "Código", 8},
                             {"NMTIPOOPERBEM", S, 50, "Nome", 40},
                             {"IDTIPOOPERBEM", S, 2, "Tipo de Operação", 0, kHidden}});

    qryPesqMotivoOper = &Own<TTransfQuery>("qryPesqMotivoOper");
    // Pick and check are two queries throughout: one fills a list and has a data source, the other
    // answers for a single purpose and has none. Their SQL and fields are set in the lookups
    // module, so changes belong there.
    zep::lookups::MotivePick(*qryPesqMotivoOper);
    dtsPesqMotivoOper = &SourceOf(*this, "dtsPesqMotivoOper", *qryPesqMotivoOper);
    qryVdMotivoOper = &Own<TTransfQuery>("qryVdMotivoOper");
    zep::lookups::MotiveCheck(*qryVdMotivoOper);

    qryPesqOperResp = &Own<TTransfQuery>("qryPesqOperResp");
    zep::lookups::ResponsiblePick(*qryPesqOperResp);
    dtsPesqOperResp = &SourceOf(*this, "dtsPesqOperResp", *qryPesqOperResp);
    qryVdOperResp = &Own<TTransfQuery>("qryVdOperResp");
    zep::lookups::ResponsibleCheck(*qryVdOperResp);

    // ---- the asset: lookup packet (only code and name offered), counters, remaining values
    qryPesqNrBem = &Own<TClientDataSet>("qryPesqNrBem");
    // The hidden fields have neither title nor width, but they arrive with each row, so the values
    // and dates of a chosen asset are at hand without another query. A field added to the packet
    // has to be declared here to be reached by name.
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
    cdsDeprBemAtivo = &Own<TClientDataSet>("cdsDeprBemAtivo");
    Declare(*cdsDeprBemAtivo, {{"QTMESJADEPBEM", F}, {"QTMESFALTDBEMFIS", F}});
    cdsFaltDep = &Own<TClientDataSet>("cdsFaltDep");
    // The field list comes from a function shared through the records, not from a table here; a
    // change to the reply is made there.
    zep::DeclareFields(*cdsFaltDep, zep::RemainingValuesReplyFields());

    // ---- new group and depreciation type; only depreciating groups are offered or accepted
    qryPesqGrupoBem = &Own<TTransfQuery>("qryPesqGrupoBem");
    // P_CDEMPRESA must be set before opening. A group whose IDDEPRECIAGRBEM is null is left out as
    // well, since null does not equal 'S'.
    qryPesqGrupoBem->SetSQL("SELECT CDGRUPOBEM, NMGRUPOBEM, QTMESDEPREGRBEM FROM GRUPOBEM WHERE "
                            "CDEMPRESA = :P_CDEMPRESA AND IDDEPRECIAGRBEM = 'S' ORDER BY "
                            "CDGRUPOBEM");
    Declare(*qryPesqGrupoBem, {{"CDGRUPOBEM", S, 6, "Código", 10},
                               {"NMGRUPOBEM", S, 50, "Nome", 50},
                               {"QTMESDEPREGRBEM", F, 0, "", 0, kHidden}});
    dtsPesqGrupoBem = &SourceOf(*this, "dtsPesqGrupoBem", *qryPesqGrupoBem);
    qryVdGrupoBem = &Own<TTransfQuery>("qryVdGrupoBem");
    // The check has its own SQL in the lookups module. The condition on depreciating groups must
    // stay the same in both places, or a typed code could be accepted that the list does not
    // offer.
    zep::lookups::NewGroupCheck(*qryVdGrupoBem);

    qryPesqTipoDeprec = &Own<TTransfQuery>("qryPesqTipoDeprec");
    zep::lookups::DeprecTypePick(*qryPesqTipoDeprec);
    dtsPesqTipoDeprec = &SourceOf(*this, "dtsPesqTipoDeprec", *qryPesqTipoDeprec);
    qryVdTipoDeprec = &Own<TTransfQuery>("qryVdTipoDeprec");
    zep::lookups::DeprecTypeCheck(*qryVdTipoDeprec);

    cdsRetornaVal = &Own<TClientDataSet>("cdsRetornaVal");
    // As with cdsFaltDep, the layout is taken from the shared description of the reply.
    zep::DeclareFields(*cdsRetornaVal, zep::CalculoReplyFields());

    // ---- especificação lines
    cdsEspecOperaBem = &Own<TClientDataSet>(std::string(zep::kCharacteristicLineDataSetName));
    // Fields are added one by one from the shared line layout. HookCharacteristicLines looks up
    // IDESPECIFICABEM and VALOR by name, so they must be there before it runs.
    for (const TFieldDef& def : zep::FieldDefsOf(zep::CharacteristicLineLayout()))
        cdsEspecOperaBem->AddField(def);
    dtsEspecOperaBem = &SourceOf(*this, "dtsEspecOperaBem", *cdsEspecOperaBem);
    cdsVdEspec = &Own<TClientDataSet>("cdsVdEspec");
    // Exactly the three fields that an accepted code copies into the line. The names must match
    // those of the line dataset, because the copy uses one name for both sides.
    Declare(*cdsVdEspec,
            {{"CDESPECIFICABEM", S, 6}, {"NMESPECIFICABEM", S, 50}, {"IDESPECIFICABEM", S, 2}});
    qryEspecOperBem = &Own<TTransfQuery>("qryEspecOperBem");
    // Lists the especificações linked to one operation type in one company. All joins are inner:
    // if a type has links to three codes and one of them is missing from ESPECIFICABEM, two rows
    // come back. The company is part of each join, so equal codes of different companies do not
    // mix.
    qryEspecOperBem->SetSQL(
        "SELECT ESPECTIPOOPER.CDESPECIFICABEM, ESPECIFICABEM.NMESPECIFICABEM, "
        "ESPECIFICABEM.IDESPECIFICABEM FROM ESPECTIPOOPER, TIPOOPERBEM, ESPECIFICABEM WHERE "
        "ESPECTIPOOPER.CDEMPRESA = TIPOOPERBEM.CDEMPRESA AND ESPECTIPOOPER.CDEMPRESA = "
        "ESPECIFICABEM.CDEMPRESA AND ESPECTIPOOPER.CDTIPOOPERBEM = TIPOOPERBEM.CDTIPOOPERBEM AND "
        "ESPECTIPOOPER.CDESPECIFICABEM = ESPECIFICABEM.CDESPECIFICABEM AND "
        "ESPECTIPOOPER.CDEMPRESA = :P_CDEMPRESA AND ESPECTIPOOPER.CDTIPOOPERBEM = "
        ":P_CDTIPOOPERBEM ORDER BY ESPECIFICABEM.CDESPECIFICABEM");
    // The kind is hidden in the list yet needed: the edit button copies it into the line with code
    // and name.
    Declare(*qryEspecOperBem, {{"CDESPECIFICABEM", S, 6, "Código", 10},
                               {"NMESPECIFICABEM", S, 50, "Descrição", 50},
                               {"IDESPECIFICABEM", S, 2, "", 0, kHidden}});
    // The source handed to the search window when the user looks up a code in the grid.
    dtsEspecificacao = &SourceOf(*this, "dtsEspecificacao", *qryEspecOperBem);

    // ---- accounting entries
    cdsCtblCapaOpe = &Own<TClientDataSet>(std::string(zep::kEntryDataSetName));
    // Same pattern as the especificação lines: the layout is shared, and the grid's fields follow
    // it.
    for (const TFieldDef& def : zep::FieldDefsOf(zep::EntryLayout()))
        cdsCtblCapaOpe->AddField(def);
    dtsCtblCapaOpe = &SourceOf(*this, "dtsCtblCapaOpe", *cdsCtblCapaOpe);
    cdsContCtbl = &Own<TClientDataSet>("cdsContCtbl");
    // Account and history each have a titled dataset with a source for picking, and an untitled
    // one without a source for checking. The sizes of a pair agree, 20 and 40 for the account, 4
    // and 60 for the history, and should be changed together.
    Declare(*cdsContCtbl, {{"CDCONTCTBL", S, 20, "Código"}, {"NMCONTCTBL", S, 40, "Nome"}});
    dtsContCtbl = &SourceOf(*this, "dtsContCtbl", *cdsContCtbl);
    cdsHistPadr = &Own<TClientDataSet>("cdsHistPadr");
    Declare(*cdsHistPadr, {{"CDHISTPADR", S, 4, "Código"}, {"DSHISTPADR", S, 60, "Nome"}});
    dtsHistPadr = &SourceOf(*this, "dtsHistPadr", *cdsHistPadr);
    cdsVdContCtbl = &Own<TClientDataSet>("cdsVdContCtbl");
    Declare(*cdsVdContCtbl, {{"CDCONTCTBL", S, 20}, {"NMCONTCTBL", S, 40}});
    cdsVdHistPadr = &Own<TClientDataSet>("cdsVdHistPadr");
    Declare(*cdsVdHistPadr, {{"CDHISTPADR", S, 4}, {"DSHISTPADR", S, 60}});
    // Only the presence of rows is read: the fields come with the reply.
    cdsVdNrSeqCtbl = &Own<TClientDataSet>("cdsVdNrSeqCtbl");

    // ---- processing replies
    cdsBloqNDepr = &Own<TClientDataSet>("cdsBloqNDepr");
    // Two one-character flags, read as a reply; no data source is attached, so no control shows
    // them.
    Declare(*cdsBloqNDepr, {{"IDDEPRECIAGRBEM", S, 1}, {"IDDEPRECIAFISC", S, 1}});
    cdsVerificaLote = &Own<TClientDataSet>("cdsVerificaLote");
    // The reply is a single text of up to 20 characters.
    Declare(*cdsVerificaLote, {{"RESULTADO", S, 20}});
}
