// The header's life cycle: a new operation confirmed into one SetTransContabil, the checks that
// refuse it, cancel, delete, and a store the server refused.

#include "tests/catalog/LoadedCatalogs.h"
#include "tests/transfer/TransfOperationSteps.h"

using namespace plat;
using namespace transftest;

namespace {

using LifeCycle = TOperationSteps;
using Op = TChange::Op;

// Confirms, deletes and cancels operations against a scripted server, checking which calls go out,
// in which order, and how the local datasets stand afterwards. New operations are built with
// StartTyped, ChooseAsset and TypeNewGroup in that order; existing ones come from LoadList.
// Confirming a new operation asks GetIxisteItem, draws a number with PrxCapaOperaBem, sends header
// and item changes in one SetTransContabil and reloads the list. The changes stay counted in
// ChangeCount until the server accepts them, which is what allows a refused store to be sent again
// or discarded.
TEST_F(LifeCycle, ATransferTypedFromScratchIsStoredInOneCallAndListedPending) {
    StartTyped(true);
    ChooseAsset();
    // Group 4 and type 2 are typed; 20 and 60 are the yearly rate and the months the server
    // answers, and they turn up again in the item that is sent.
    TypeNewGroup("4", "2", 20, 60);
    EXPECT_EQ(S->dbeNovoTaxaAnual->Text(), "20,00") << "the server's rate, shown at once";
    rec.ClearRecord();

    // The rows given to Confirm are the list the server returns on the reload; 000123 is the
    // number drawn for the new operation.
    Confirm({{"5", "42"}, {"000123", "42"}});

    const std::vector<std::string> methods = Methods();
    ASSERT_FALSE(methods.empty());
    // The existence check comes before a number is drawn, so a refused transfer uses up no number.
    EXPECT_EQ(methods.front(), "GetIxisteItem");
    // Group and asset are sent padded, to six and ten digits, followed by the company.
    EXPECT_EQ(ArgsOf("GetIxisteItem"),
              (std::vector<TRemoteValue>{T("000004"), T("0000000042"), T("01")}));
    EXPECT_EQ(CallsOf("PrxCapaOperaBem"), 1);
    ASSERT_EQ(CallsOf("SetTransContabil"), 1);
    const std::vector<TRemoteValue> store = LastStore();
    ASSERT_EQ(store.size(), 3u);
    // The first two values are the change sets of header and item; sending them in one call lets
    // the server accept or refuse them together.
    const TSent header = Sent(store[0]), item = Sent(store[1]);
    EXPECT_EQ(store[2], T("TC"));
    EXPECT_EQ(header.Ops(), std::vector<Op>{Op::Insert});
    // The drawn number must be in the header before its change set is taken, or the server would
    // get an operation without its key.
    EXPECT_EQ(header("NRSEQCAPAOPEBEM"), TValue("000123"));
    EXPECT_EQ(header("CDEMPRESA"), TValue("01"));
    EXPECT_EQ(header("IDSITCAPAOPER"), TValue("1"));
    EXPECT_EQ(header("IDIDENTCAPAOPER"), TValue("09"));
    EXPECT_EQ(header("IDTIPOFECHAOPER"), TValue("C"));
    EXPECT_EQ(header("CDOPEINCCAPA"), TValue("OPER01"));
    EXPECT_EQ(header("OPERINCL"), TValue("Operador Um"));
    EXPECT_EQ(header("CDOPEATUCAPA"), TValue("OPER01"));
    EXPECT_EQ(item.Ops(), std::vector<Op>{Op::Insert});
    EXPECT_EQ(item("CDGRUPOITCNOVO"), TValue("000004"));
    EXPECT_EQ(item("VRTAXDEPITCNOVO"), TValue(20.0));
    EXPECT_EQ(item("QTMESDEPITCNOVO"), TValue(60.0));
    EXPECT_EQ(methods.back(), "GetCdPatrBem") << "the list is reloaded after the store";

    // Nothing is left to send once the store is accepted; a remaining change would keep confirm on
    // offer.
    EXPECT_EQ(S->cdsTransferContabil->ChangeCount(), 0);
    EXPECT_EQ(S->cdsTransferContabil->State(), TDataSetState::Browse);
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "000123")
        << "the new operation stays current";
    // RecNo counts from 1 and the grid's rows from 0, hence the minus one.
    EXPECT_EQ(S->dbgPadrao->CellText(S->cdsTransferContabil->RecNo() - 1, 0), "Pendente");
    EXPECT_EQ(port.StatusTexts().back(), zeptest::TransferMsg().MsgFormat("OPER_QTDE", {"2"}));
    // The reload comes after the store, so the last indication is the reading one and the writing
    // one has to be searched for among the earlier ones.
    EXPECT_EQ(port.BusyKinds().back(), Showavi::kBusyRead);
    EXPECT_NE(std::find(port.BusyKinds().begin(), port.BusyKinds().end(), Showavi::kBusyWrite),
              port.BusyKinds().end())
        << "the store runs under the writing indication";
}

TEST_F(LifeCycle, ANewOperationStoredOutsideThePeriodShownIsNamedOnTheStatusLine) {
    StartTyped(true);
    ChooseAsset();
    TypeNewGroup();
    Confirm({{"5", "42"}}); // the list of the period does not hold it
    EXPECT_EQ(CallsOf("SetTransContabil"), 1);
    // With 000123 absent from the reloaded list there is no row to return to, and the list stands
    // on operation 5.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "5") << "the list stays put";
    EXPECT_EQ(port.StatusTexts().back(),
              zeptest::TransferMsg().MsgFormat("OPER_FORA_PERIODO", {"000123"}));
}

// The command buttons take no focus: the group being typed is the one the check asks about.
TEST_F(LifeCycle, TheExistenceCheckAsksForTheGroupTypedWithoutLeavingItsField) {
    StartTyped(true);
    ChooseAsset();
    rec.Always("Calculo_ZEP", Answer(RatePacket(20, 60)));
    // The type goes first so that the group is typed last and still has the focus at the click.
    // TypeNewGroup is not used here, since the point is a group whose field has not been left.
    TUser::Type(*S->dbeCdTipoDepNovo, "2");
    TUser::Type(*S->dbeCdNovoGrupo, "4");
    rec.ClearRecord();
    // An answer of 1 means that such a transfer exists and stops the confirm; 0 lets it go on.
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(1));
    port.ExpectError("Existe uma transferência desse bem para o grupo informado.");
    TUser::Click(*S->sbtConfirmar);
    ASSERT_EQ(CallsOf("GetIxisteItem"), 1);
    EXPECT_EQ(ArgsOf("GetIxisteItem")[0], T("000004"));
    EXPECT_EQ(Focused(), S->dbeCdNovoGrupo);

    // After the refusal, another group typed and confirmed at once is asked about, not the old.
    TUser::PressKey(*S->dbeCdNovoGrupo, vk::End);
    // The refused group now stands in the field as "000004", so six backspaces from its end are
    // needed before the 5.
    TUser::Type(*S->dbeCdNovoGrupo, std::string(6, '\b') + "5");
    // Cleared again so that the count of one and the argument read below belong to the second
    // confirm.
    rec.ClearRecord();
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(1));
    port.ExpectError("Existe uma transferência desse bem para o grupo informado.");
    TUser::Click(*S->sbtConfirmar);
    ASSERT_EQ(CallsOf("GetIxisteItem"), 1);
    EXPECT_EQ(ArgsOf("GetIxisteItem")[0], T("000005"));
    ExpectNothingStored();
}

// The date field's own refusal, though its field is written by the confirm before it exits.
TEST_F(LifeCycle, AnImpossibleDateTypedLastIsRefusedWithTheDateFieldsOwnText) {
    StartTyped(true);
    ChooseAsset();
    TypeNewGroup();
    // Home puts the caret on the first position, so that the eight digits fill the date from its
    // start as 31/02/2026.
    TUser::PressKey(*S->depDtOper, vk::Home);
    TUser::Type(*S->depDtOper, "31022026");
    rec.ClearRecord();
    // Answering 0 takes the confirm past the existence check, leaving the date as the reason for
    // stopping.
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(0));
    port.ExpectError("Data inválida.");
    TUser::Click(*S->sbtConfirmar);
    EXPECT_EQ(Focused(), S->depDtOper);
    ExpectNothingStored();
}

// ---- checks that refuse a new operation: nothing drawn, nothing sent, still being inserted

TEST_F(LifeCycle, ANewGroupAndTypeEqualToTheCurrentOnesAreRefusedOnTheDataPage) {
    TAsset asset;
    // Group and type are the padded forms of the "4" and "2" typed below, so new and current
    // parameters are equal.
    asset.Group = "000004";
    asset.Type = "000002";
    StartTyped(true);
    ChooseAsset(asset);
    TypeNewGroup("4", "2");
    // Confirming from another page makes the return to the data page visible; otherwise that page
    // would simply have stayed in front.
    TUser::ChangePage(*S->pgcDadosOper, *S->tshObservacao);
    rec.ClearRecord();
    port.ExpectError("O novo grupo deve ter pelo menos um campo diferente do grupo atual.");
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(0));
    TUser::Click(*S->sbtConfirmar);
    EXPECT_EQ(S->pgcDadosOper->ActivePage(), S->tshDadosOperacao);
    ExpectNothingStored();
}

struct LifeCase {
    std::string Group;
    bool Accepted;
    // Found by GoogleTest through argument-dependent lookup, so a failing case is reported by its
    // group instead of as raw bytes.
    friend void PrintTo(const LifeCase& c, std::ostream* os) { *os << "group " << c.Group; }
};

class UsefulLife : public TOperationSteps, public ::testing::WithParamInterface<LifeCase> {};

// Group "000003" depreciates over 24 months, "000004" over 25; the asset has 24 behind it by
// the time the operation is confirmed (23 when the group was typed).
TEST_P(UsefulLife, TheFullCheckWantsALifeBeyondTheMonthsAlreadyDepreciated) {
    StartTyped(true);
    // With 23 months behind it, the asset still allows the 24 months of group 3, so both groups
    // get past the check made while typing.
    ChooseAsset({}, 23);
    TypeNewGroup(GetParam().Group);
    // From here on the server reports 24 months, which is the value the confirm has to judge by.
    rec.Always("GetDeprBem", Answer(CountersPacket(24, 30)));
    // Entering and leaving the asset field makes the screen ask for the counters again; without
    // this step it would still hold the 23 months.
    TUser::Focus(*S->dbeCdNrBem);
    TUser::Focus(*S->depDtOper);
    rec.ClearRecord();
    if (GetParam().Accepted) {
        // 25 months against 24 is accepted: the life has to be greater than the months behind it,
        // by one at least.
        Confirm({{"000123", "42"}});
        EXPECT_EQ(CallsOf("SetTransContabil"), 1);
        return;
    }
    port.ExpectError("Grupo de bem não pode ter a Vida Útil menor do que a quantidade de meses "
                     "já depreciados para o bem escolhido.");
    // The existence check is answered with 0, so the refusal can come only from the useful life,
    // where 24 against 24 is not enough.
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(0));
    TUser::Click(*S->sbtConfirmar);
    EXPECT_EQ(Focused(), S->dbeCdNovoGrupo);
    ExpectNothingStored();
}

INSTANTIATE_TEST_SUITE_P(Groups, UsefulLife,
                         ::testing::Values(LifeCase{"3", false}, LifeCase{"4", true}),
                         [](const auto& info) {
                             return info.param.Accepted ? "OneMonthMoreAccepted"
                                                        : "EqualPeriodRefused";
                         });

TEST_F(LifeCycle, AnExistingTransferOfTheAssetToTheGroupStopsTheConfirmBeforeAnyPost) {
    StartTyped(true);
    ChooseAsset();
    TypeNewGroup();
    // Confirmed from the observation: the group to change comes to the front.
    TUser::ChangePage(*S->pgcDadosOper, *S->tshObservacao);
    // The focus starts on the observation, so finding it on the group afterwards shows that the
    // refusal moved it.
    TUser::Focus(*S->dbmObsOper);
    rec.ClearRecord();
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(1));
    port.ExpectError("Existe uma transferência desse bem para o grupo informado.");
    TUser::Click(*S->sbtConfirmar);
    EXPECT_EQ(Methods().front(), "GetIxisteItem");
    EXPECT_EQ(S->pgcDadosOper->ActivePage(), S->tshDadosOperacao);
    EXPECT_EQ(Focused(), S->dbeCdNovoGrupo);
    // The item is still being inserted: the check stops the confirm before a post, and the
    // operator can correct the group and confirm again.
    EXPECT_EQ(S->cdsItCapa->State(), TDataSetState::Insert);
    ExpectNothingStored();
    EXPECT_EQ(Cli_zep00701::frmCadAuto, nullptr) << "the hidden batch screen is gone";
}

// ---- confirm with nothing changed in header and item

// On "Especificação" confirm is offered while a line is being entered: the line reaches the
// server as its own change set; header and item are untouched, so their store goes with two
// empty values, and the existence check is not asked.
TEST_F(LifeCycle, ConfirmingOnlyALineSendsTheLineAndReloadsTheList) {
    LoadList({{"5", "42"}, {"6", "43"}});
    rec.Reply("GetTransContabil", ListPacket({{"5", "42"}, {"6", "43"}}));
    rec.Always("GetItBem", Answer(ItemPacket("1")));
    rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
    // The operation starts without lines, so the single insert sent later is the line entered
    // here.
    rec.Always("GetEspecItCapaOper", Answer(Packet({{"CDESPECIFICABEM"}}, {})));
    TUser::ChangePage(*S->pgcPadrao, *S->tshFormulario);
    TUser::ChangePage(*S->pgcDadosOper, *S->tshEspecificacao);
    EXPECT_FALSE(S->sbtConfirmar->Enabled()) << "nothing to confirm yet";
    // On this page the button starts a line of the specification, not a new operation.
    TUser::Click(*S->sbtIncluir);
    ASSERT_EQ(S->cdsEspecOperaBem->State(), TDataSetState::Insert);
    S->cdsEspecOperaBem->FieldByName("CDESPECIFICABEM").SetAsString("000012");
    S->cdsEspecOperaBem->FieldByName("IDESPECIFICABEM").SetAsString("03");
    S->cdsEspecOperaBem->FieldByName("DSESPECITCAPAOP").SetAsString("azul");
    rec.ClearRecord();
    // The server's reply carries the same code and kind as the line, 000012 and 03, so the line
    // passes its check.
    rec.Reply("GetVdEspec", Packet({{"CDESPECIFICABEM"}, {"NMESPECIFICABEM"}, {"IDESPECIFICABEM"}},
                                   {{"000012", "Cor", "03"}}));
    rec.Reply("SetEspecOperaBem", TRemoteValue());

    Confirm({{"5", "42"}, {"6", "43"}});

    // With header and item unchanged there is no new group to ask about and no number to draw.
    EXPECT_EQ(CallsOf("GetIxisteItem"), 0);
    EXPECT_EQ(CallsOf("PrxCapaOperaBem"), 0);
    ASSERT_EQ(CallsOf("SetEspecOperaBem"), 1);
    EXPECT_EQ(Sent(ArgsOf("SetEspecOperaBem").at(0)).Ops(),
              std::vector<TChange::Op>{TChange::Op::Insert});
    // The header and item store is still called, after the line's own change set has a call to
    // itself; its two change sets are empty instead of being left out.
    const std::vector<TRemoteValue> store = LastStore();
    ASSERT_EQ(store.size(), 3u);
    EXPECT_TRUE(store[0].IsEmpty());
    EXPECT_TRUE(store[1].IsEmpty());
    EXPECT_EQ(CallsOf("GetTransContabil"), 1);
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "5");
    EXPECT_EQ(S->cdsEspecOperaBem->State(), TDataSetState::Browse);
}

// ---- delete

struct DeleteCase {
    int Row;            ///< 0-based list row deleted
    int Answer;         ///< to "Excl"
    std::string Stands; ///< operation current afterwards
    friend void PrintTo(const DeleteCase& c, std::ostream* os) {
        *os << "row " << c.Row << (c.Answer == mrYes ? ", Yes" : ", No");
    }
};

class Delete : public TOperationSteps, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(Delete, SendsItemAndHeaderDeletionsInOneCallAndStandsOnANeighbour) {
    const DeleteCase& c = GetParam();
    LoadList({{"5", "42"}, {"6", "43"}, {"7", "44"}});
    rec.Always("GetItBem", Answer(ItemPacket("1")));
    rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
    // Choosing the row also brings in its item through GetItBem; the deletion needs that item in
    // order to send it along.
    TUser::SelectCell(*S->dbgPadrao, c.Row, 0);
    // Read before the click, because after an accepted deletion the current record is a different
    // operation.
    const std::string deleted = Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM");
    rec.ClearRecord();
    port.ExpectMessage("Confirma a exclusão do registro?", TMsgIcon::Confirmation, c.Answer);
    rec.Reply("SetTransContabil", TRemoteValue());
    TUser::Click(*S->sbtExcluir);

    // From the list 5, 6, 7: deleting 6 leaves 7 current, deleting 7 falls back to 6 as nothing
    // follows it, and answering No stays on 6.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), c.Stands);
    if (c.Answer != mrYes) {
        EXPECT_EQ(CallsOf("SetTransContabil"), 0);
        EXPECT_EQ(S->cdsTransferContabil->RecordCount(), 3);
        return;
    }
    ASSERT_EQ(CallsOf("SetTransContabil"), 1);
    const std::vector<TRemoteValue> store = LastStore();
    const TSent header = Sent(store[0]), item = Sent(store[1]);
    EXPECT_EQ(header.Ops(), std::vector<Op>{Op::Delete});
    EXPECT_EQ(header("NRSEQCAPAOPEBEM"), TValue(deleted));
    EXPECT_EQ(item.Ops(), std::vector<Op>{Op::Delete});
    // The deleted item is the one ItemPacket("1") delivered for the chosen row.
    EXPECT_EQ(item("NRSEQITCAPAOPE"), TValue("1"));
    EXPECT_EQ(CallsOf("GetTransContabil"), 0) << "a delete does not reload the list";
    // Two rows and no pending change without a reload: the accepted deletion is merged locally.
    EXPECT_EQ(S->cdsTransferContabil->RecordCount(), 2);
    EXPECT_EQ(S->cdsTransferContabil->ChangeCount(), 0);
    // The write is the last indication here, unlike in a confirm, which ends with the reading of
    // the reload.
    EXPECT_EQ(port.BusyKinds().back(), Showavi::kBusyWrite);
}

INSTANTIATE_TEST_SUITE_P(Rows, Delete,
                         ::testing::Values(DeleteCase{1, mrYes, "7"}, DeleteCase{2, mrYes, "6"},
                                           DeleteCase{1, mrNo, "6"}),
                         [](const auto& info) {
                             const DeleteCase& c = info.param;
                             // The answer is looked at first because two cases share row 1; going
                             // by the row alone would give them the same name, and GoogleTest
                             // wants the names in a suite to be unique.
                             return c.Answer != mrYes ? std::string("AnsweredNo")
                                    : c.Row == 2      ? std::string("LastStandsOnPrevious")
                                                      : std::string("MiddleStandsOnNext");
                         });

// ---- cancel

TEST_F(LifeCycle, CancellingANewOperationOnAnEmptyListDisablesThePages) {
    LoadList({});
    StartNew();
    // Back on the list's (empty) position, the list's own scroll handling may ask for its item.
    rec.Always("GetItBem", Answer(Packet({{"NRSEQITCAPAOPE"}}, {})));
    rec.Always("GetCdPatrBem", Answer(Packet({{"CDPATRIBEMATIVO"}}, {})));
    rec.ClearRecord();
    // The question is asked at each of the two clicks; the first answer, No, must leave the insert
    // as it was.
    port.ExpectMessage("Confirma o cancelamento das alterações?", TMsgIcon::Confirmation, mrNo);
    TUser::Click(*S->sbtCancelar);
    EXPECT_EQ(S->cdsTransferContabil->State(), TDataSetState::Insert) << "No changes nothing";

    port.ExpectMessage("Confirma o cancelamento das alterações?", TMsgIcon::Confirmation, mrYes);
    TUser::Click(*S->sbtCancelar);
    EXPECT_EQ(CallsOf("SetTransContabil"), 0);
    EXPECT_EQ(CallsOf("PrxCapaOperaBem"), 0) << "no number is drawn for a discarded operation";
    EXPECT_EQ(S->cdsTransferContabil->State(), TDataSetState::Browse);
    EXPECT_EQ(S->cdsTransferContabil->RecordCount(), 0);
    // Cancelling ends the item's insert together with the header's; an item left in insert would
    // belong to no operation.
    EXPECT_EQ(S->cdsItCapa->State(), TDataSetState::Browse);
    EXPECT_EQ(S->pgcPadrao->ActivePage(), S->tshPadrao);
    // With no operation in the list there is nothing these pages could show, so only the list page
    // stays usable.
    for (TTabSheet* page : {S->tshFormulario, S->tshEspecificacao, S->tshContabilizacao})
        EXPECT_FALSE(page->Enabled()) << page->Name();
}

// ---- a store the server refused

TEST_F(LifeCycle, ARefusedStoreKeepsTheChangesUnmergedUntilASecondConfirmSendsThem) {
    StartTyped(true);
    ChooseAsset();
    TypeNewGroup();
    rec.ClearRecord();
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(0));
    rec.Reply("PrxCapaOperaBem", T("000123"));
    // The server's own text is expected on port unchanged.
    rec.Fail("SetTransContabil", 1, "Bem bloqueado por outra operação.");
    port.ExpectError("Bem bloqueado por outra operação.");
    rec.Always("GetItBem", Answer(ItemPacket("7")));
    rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
    TUser::Click(*S->sbtConfirmar);

    EXPECT_EQ(CallsOf("GetTransContabil"), 0) << "no reload after a refusal";
    // The busy indication has to be closed on the failure path too, or the screen would stay
    // marked as working.
    EXPECT_EQ(port.BusyDepth(), 0);
    // One insert each in header and item is still waiting, and the drawn number below is already
    // part of the header's.
    EXPECT_EQ(S->cdsTransferContabil->ChangeCount(), 1);
    EXPECT_EQ(S->cdsItCapa->ChangeCount(), 1);
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "000123");
    // Only sending again or discarding is offered; moving on would lose the item.
    EXPECT_TRUE(S->sbtConfirmar->Enabled());
    EXPECT_TRUE(S->sbtCancelar->Enabled());
    EXPECT_FALSE(S->sbtIncluir->Enabled());
    EXPECT_FALSE(S->sbtVerificar->Enabled());
    EXPECT_FALSE(S->tshPadrao->Enabled());
    // Kept to compare the second attempt with the first, change set by change set.
    const std::vector<TRemoteValue> refused = LastStore();

    rec.ClearRecord();
    // No reply is scripted for PrxCapaOperaBem this time, as the header already has its number.
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(0));
    rec.Reply("SetTransContabil", TRemoteValue());
    rec.Reply("GetTransContabil", ListPacket({{"5", "42"}, {"000123", "42"}}));
    TUser::Click(*S->sbtConfirmar);

    EXPECT_EQ(CallsOf("PrxCapaOperaBem"), 0) << "the number drawn first is kept";
    EXPECT_EQ(LastStore(), refused) << "the same changes are sent again";
    EXPECT_EQ(S->cdsTransferContabil->ChangeCount(), 0);
    EXPECT_EQ(S->cdsItCapa->ChangeCount(), 0);
    EXPECT_FALSE(S->sbtConfirmar->Enabled());
    EXPECT_TRUE(S->sbtIncluir->Enabled());
}

TEST_F(LifeCycle, CancelDiscardsWhatARefusedStoreLeftAndShowsTheServersList) {
    StartTyped(true);
    ChooseAsset();
    TypeNewGroup();
    // These replies take the confirm as far as the store, which then fails; the test proper begins
    // with the cancel.
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(0));
    rec.Reply("PrxCapaOperaBem", T("000123"));
    rec.Fail("SetTransContabil", 1, "Bem bloqueado por outra operação.");
    port.ExpectError("Bem bloqueado por outra operação.");
    TUser::Click(*S->sbtConfirmar);
    rec.ClearRecord();
    rec.Always("GetItBem", Answer(ItemPacket("1")));
    rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));

    port.ExpectMessage("Confirma o cancelamento das alterações?", TMsgIcon::Confirmation, mrYes);
    // After a refused store a cancel reads the list again, so that what is shown is what the
    // server holds: operation 5 without the discarded 000123.
    rec.Reply("GetTransContabil", ListPacket({{"5", "42"}}));
    TUser::Click(*S->sbtCancelar);
    EXPECT_EQ(CallsOf("SetTransContabil"), 0);
    EXPECT_EQ(S->cdsTransferContabil->ChangeCount(), 0);
    EXPECT_EQ(S->cdsItCapa->ChangeCount(), 0);
    EXPECT_EQ(S->cdsTransferContabil->RecordCount(), 1);
    EXPECT_TRUE(S->sbtIncluir->Enabled());
    EXPECT_FALSE(S->sbtConfirmar->Enabled());
}

TEST_F(LifeCycle, ARefusedDeleteIsSentAgainWithItsItemThoughTheListMovedOn) {
    LoadList({{"5", "42"}, {"6", "43"}});
    rec.Always("GetItBem", Answer(ItemPacket("1")));
    rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
    port.ExpectMessage("Confirma a exclusão do registro?", TMsgIcon::Confirmation, mrYes);
    rec.Fail("SetTransContabil", 1, "Operação em uso.");
    port.ExpectError("Operação em uso.");
    TUser::Click(*S->sbtExcluir);
    // Taken while the refused call is the last one recorded; ClearRecord below would lose it.
    const std::vector<TRemoteValue> refused = LastStore();
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(S->cdsTransferContabil->ChangeCount(), 1) << "the deletion stays unmerged";
    // Confirm is the way to repeat a refused deletion, so it must be offered although no record is
    // being edited.
    EXPECT_TRUE(S->sbtConfirmar->Enabled());
    EXPECT_FALSE(S->sbtExcluir->Enabled());

    rec.ClearRecord();
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(0));
    rec.Reply("SetTransContabil", TRemoteValue());
    rec.Reply("GetTransContabil", ListPacket({{"6", "43"}}));
    TUser::Click(*S->sbtConfirmar);
    // The list now stands on operation 6 with its own item, so the deletion of operation 5's item
    // has to outlive that move to be sent again.
    EXPECT_EQ(LastStore(), refused) << "header and item deletions together again";
    EXPECT_EQ(Sent(LastStore()[1]).Ops(), std::vector<Op>{Op::Delete});
    EXPECT_EQ(S->cdsTransferContabil->ChangeCount(), 0);
    EXPECT_FALSE(S->sbtConfirmar->Enabled());
}

TEST_F(LifeCycle, TheStatusLineCountsTheListedOperations) {
    LoadList({{"5", "42"}, {"6", "43"}, {"7", "44"}});
    EXPECT_EQ(port.StatusTexts().back(), zeptest::TransferMsg().MsgFormat("OPER_QTDE", {"3"}));

    rec.Always("GetItBem", Answer(ItemPacket("1")));
    rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
    port.ExpectMessage("Confirma a exclusão do registro?", TMsgIcon::Confirmation, mrYes);
    rec.Reply("SetTransContabil", TRemoteValue());
    TUser::Click(*S->sbtExcluir);
    // The count follows the deletion from three to two although the list is not reloaded.
    EXPECT_EQ(port.StatusTexts().back(), zeptest::TransferMsg().MsgFormat("OPER_QTDE", {"2"}));

    // Changing the selection discards the list, and its count with it.
    TUser::Focus(*S->medCdEmpresa);
    EXPECT_EQ(port.StatusTexts().back(), "");
    LoadList({});
    // None and one have texts of their own; the text with a number is for several operations.
    EXPECT_EQ(port.StatusTexts().back(), zeptest::TransferMsg().Msg("OPER_NENHUMA"));
    LoadList({{"5", "42"}});
    EXPECT_EQ(port.StatusTexts().back(), zeptest::TransferMsg().Msg("OPER_UMA"));
}

TEST_F(LifeCycle, TheOrderChosenByATitleHoldsForReloadsAndForTheOperationADeleteLeavesCurrent) {
    LoadList({{"5", "42"}, {"6", "43"}, {"7", "44"}});
    rec.Always("GetItBem", Answer(ItemPacket("1")));
    rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
    // Reads the rows in the order the grid shows them, not the order they were loaded in, and
    // joins their one-digit numbers: 5, 6, 7 becomes "567".
    auto shown = [this] {
        std::string numbers;
        for (int r = 0; r < S->cdsTransferContabil->ViewRowCount(); ++r)
            numbers += plat::ValueToText(S->cdsTransferContabil->ViewValue(
                r, S->cdsTransferContabil->FieldByName("NRSEQCAPAOPEBEM").Index()));
        return numbers;
    };
    // Titles are clicked by column index, so it is looked up from the field instead of being fixed
    // to a position.
    const int number = S->dbgPadrao->ColumnByField("NRSEQCAPAOPEBEM")->Index();
    TUser::ClickTitle(*S->dbgPadrao, number);
    EXPECT_EQ(shown(), "567");
    TUser::ClickTitle(*S->dbgPadrao, number);
    EXPECT_EQ(shown(), "765") << "the same title again: the other way round";
    // Sorting moves the rows but not the current operation: 5 was first and is now the last row.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "5") << "still on the same one";

    // Verify reloads in the server's order; the list keeps its own, and its operation.
    rec.Reply("GetTransContabil", ListPacket({{"5", "42"}, {"6", "43"}, {"7", "44"}}));
    TUser::Click(*S->sbtVerificar);
    EXPECT_EQ(shown(), "765");
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "5");

    // A fresh list stands on the first operation shown; a delete leaves the following one.
    LoadList({{"5", "42"}, {"6", "43"}, {"7", "44"}});
    // The descending order outlives the fresh load, so the first row shown is 7 although the
    // server sent 5 first.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "7");
    port.ExpectMessage("Confirma a exclusão do registro?", TMsgIcon::Confirmation, mrYes);
    rec.Reply("SetTransContabil", TRemoteValue());
    TUser::Click(*S->sbtExcluir);
    EXPECT_EQ(shown(), "65");
    // Following means the next row as shown: after 7 comes 6 in the descending list.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), "6");
}

} // namespace

// The stored operation counts itself in the existence check: an item whose new group is as
// stored is not asked about (the server still refuses a real duplicate); a changed group is.
TEST_F(LifeCycle, TheExistenceCheckAsksOnlyForANewOrChangedGroup) {
    LoadList({{"5", "42"}});
    // Put into edit without altering a field, so the new group still equals the stored one.
    S->cdsItCapa->Edit();
    rec.ClearRecord();
    rec.Reply("SetTransContabil", TRemoteValue());
    rec.Reply("GetTransContabil", ListPacket({{"5", "42"}}));
    rec.Always("GetItBem", Answer(ItemPacket("1")));
    rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
    // Confirm is offered while inserting; the handler itself is what is looked at here.
    S->sbtConfirmarClick(*S->sbtConfirmar);
    EXPECT_EQ(CallsOf("GetIxisteItem"), 0);
    // Skipping the question does not skip the store: SetTransContabil is called all the same.
    EXPECT_EQ(CallsOf("SetTransContabil"), 1);

    S->cdsItCapa->Edit();
    // The new group now differs from the stored one, which makes the existence check necessary
    // again.
    S->cdsItCapa->FieldByName("CDGRUPOITCNOVO").SetAsString("000004");
    rec.ClearRecord();
    rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(1));
    port.ExpectError("Existe uma transferência desse bem para o grupo informado.");
    // Called directly, the handler lets the exception that ends the confirm reach its caller, so
    // the test has to catch it.
    EXPECT_THROW(S->sbtConfirmarClick(*S->sbtConfirmar), std::exception);
    // One call and nothing after it: the refusal comes before a store or a reload.
    EXPECT_EQ(Methods(), std::vector<std::string>{"GetIxisteItem"});
}
