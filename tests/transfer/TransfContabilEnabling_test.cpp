// Which commands, pages and input areas the screen offers in each situation of the list, the
// operation and the page shown.

#include "tests/transfer/TransfOperationSteps.h"

#include <set>

using namespace plat;
using namespace transftest;

namespace {

/// One operation of the list with its situation, closing kind, identification and write-off.
TRemoteValue SituationList(const std::string& situation, const std::string& closing,
                           const std::string& ident, bool writtenOff) {
    // The single row follows the column order above: operation 5 on asset 42, dated 1 March 2026.
    // An operation that is not written off carries a null write-off date rather than a missing
    // column, so both variants have the same shape.
    return Packet({{"NRSEQCAPAOPEBEM"},
                   {"CDBEMATIVO"},
                   {"IDIDENTCAPAOPER"},
                   {"IDTIPOFECHAOPER"},
                   {"IDSITCAPAOPER"},
                   {"DTCAPAOPEBEM", TFieldType::DateTime},
                   {"DTBAIXATOTABEMA", TFieldType::DateTime}},
                  {{"5", "42", ident, closing, situation, TValue(Day(2026, 3, 1)),
                    writtenOff ? TValue(Day(2026, 2, 1)) : TValue()}});
}

// How far Reach drives the screen. Each step but None includes the load: Insert goes on to start a
// new operation, CharacteristicPage and AccountingPage open the form and then that inner page, and
// CharacteristicLine also clicks include there.
enum class TStep { None, Load, Insert, CharacteristicPage, CharacteristicLine, AccountingPage };

// Situation, Closing and Ident feed the one listed operation, so they stay empty for a case with
// TStep::None, where Reach returns before using them. PrintTo makes a failing parameter print as
// its name instead of as raw bytes.
struct Case {
    const char* Name;
    TStep Step;
    const char* Situation;
    const char* Closing;
    const char* Ident;
    bool WrittenOff;
    std::set<std::string> Enabled; ///< of the controls below, exactly these
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }
};

// Reach brings the screen into the situation of a case through operator actions and answered
// remote calls. The test then reads the enabled state back through Controls, so the screen's own
// rules run and no state is set by hand.
class Enabling : public TOperationSteps, public ::testing::WithParamInterface<Case> {
protected:
    /// The controls the rules decide, by a short name.
    std::vector<std::pair<std::string, TControl*>> Controls() const {
        // The short names are the vocabulary of Case::Enabled, and a name spelled differently
        // there makes the comparison fail. Tab sheets stand beside buttons and inputs because a
        // page is offered or withheld through its Enabled state too.
        return {{"include", S->sbtIncluir},
                {"delete", S->sbtExcluir},
                {"search", S->sbtProcurar},
                {"verify", S->sbtVerificar},
                {"confirm", S->sbtConfirmar},
                {"cancel", S->sbtCancelar},
                {"loadCharacteristics", S->sbtCarregarEspec},
                {"process", S->sbtProcessar},
                {"cancelProcess", S->sbtCancelaTrans},
                {"post", S->sbtContabilizar},
                {"cancelPost", S->sbtCancelaConta},
                {"batch", S->sbtCadAut},
                {"company", S->medCdEmpresa},
                {"type", S->dbeCdTipoOper},
                {"listPage", S->tshPadrao},
                {"formPage", S->tshFormulario},
                {"characteristicPage", S->tshEspecificacao},
                {"accountingPage", S->tshContabilizacao}};
    }

    void Reach(const Case& c) {
        // Leaves the screen as it was created, with no list loaded and no answers registered.
        if (c.Step == TStep::None)
            return;
        // These are standing answers rather than queued ones because the number of reads depends
        // on the step. An answer for a page that the step doesn't open is simply left unused.
        rec.Always("GetTransContabil",
                   Answer(SituationList(c.Situation, c.Closing, c.Ident, c.WrittenOff)));
        rec.Always("GetItBem", Answer(ItemPacket("1")));
        rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
        rec.Always("GetEspecItCapaOper", Answer(Packet({{"CDESPECIFICABEM"}}, {{"000001"}})));
        rec.Always("GetCtblItCapaOper", Answer(Packet({{"NRSEQCTBLITCAPA"}}, {{"001"}})));
        // Typing the company doesn't load the list by itself. Moving the focus to the grid leaves
        // the field, and that triggers the reads, so the answers above have to be in place first.
        TUser::Type(*S->medCdEmpresa, "1");
        TUser::Focus(*S->dbgPadrao);
        if (c.Step == TStep::Insert)
            StartNew();
        // The data pages lie inside the form page, so the outer page control is switched first and
        // the inner one second.
        if (c.Step == TStep::CharacteristicPage || c.Step == TStep::CharacteristicLine ||
            c.Step == TStep::AccountingPage) {
            TUser::ChangePage(*S->pgcPadrao, *S->tshFormulario);
            TUser::ChangePage(*S->pgcDadosOper, c.Step == TStep::AccountingPage
                                                    ? *S->tshContabilizacao
                                                    : *S->tshEspecificacao);
        }
        // With the characteristic page in front, include adds a characteristic line and not an
        // operation. That is why this case expects confirm and cancel to be offered while the list
        // itself stays out of edit.
        if (c.Step == TStep::CharacteristicLine)
            TUser::Click(*S->sbtIncluir);
    }
};

TEST_P(Enabling, OffersExactlyTheCommandsAndPagesOfTheSituation) {
    const Case& c = GetParam();
    Reach(c);
    // Collecting names into a set makes the check work in both directions: a control enabled by
    // mistake and one disabled by mistake both fail, and the printed difference names them. The
    // order in Controls plays no part.
    std::set<std::string> enabled;
    for (const auto& [name, control] : Controls())
        if (control->Enabled())
            enabled.insert(name);
    EXPECT_EQ(enabled, c.Enabled);

    // Never offered here, and what the base screen's remaining controls do.
    EXPECT_FALSE(S->sbtAlterar->Enabled());
    EXPECT_FALSE(S->sbtImprimir->Enabled());
    // The expected navigator state comes from the list's state at this moment and not from the
    // case. A new screen or a list being browsed leaves it enabled, while an insert in the list
    // disables it.
    const TDataSetState list = S->dtsPadrao->State();
    EXPECT_EQ(S->dbnPadrao->Enabled(),
              list == TDataSetState::Inactive || list == TDataSetState::Browse);
    // Each menu item is paired with the button for the same command. Comparing the two, instead of
    // listing menu items in the cases, means that a case has to describe the buttons only.
    const std::pair<TMenuItem*, TButtonFlat*> menus[] = {{S->mnuIncluir, S->sbtIncluir},
                                                         {S->mnuExcluir, S->sbtExcluir},
                                                         {S->mnuConfirmar, S->sbtConfirmar},
                                                         {S->mnuCancelar, S->sbtCancelar},
                                                         {S->mnuCarregarEspec, S->sbtCarregarEspec},
                                                         {S->mnuProcessar, S->sbtProcessar},
                                                         {S->mnuCancelaTrans, S->sbtCancelaTrans},
                                                         {S->mnuContabilizar, S->sbtContabilizar},
                                                         {S->mnuCancelaConta, S->sbtCancelaConta},
                                                         {S->mnuCadAut, S->sbtCadAut}};
    for (const auto& [item, button] : menus)
        EXPECT_EQ(item->Enabled(), button->Enabled()) << item->Name();
    // The date input takes the button face colour for a written-off operation. The new screen
    // counts as not written off and so expects the normal input colour.
    EXPECT_EQ(S->depDtOper->Color(), c.WrittenOff ? clBtnFace : clInfoBk);
}

using S = std::set<std::string>;

// Neighbouring cases differ in few values, so a failure points at one rule. Situation "2" with
// identification "09" offers post and the accounting page, while "06" offers neither. A write-off
// removes process but leaves delete. Opening the accounting page swaps include for delete on the
// same operation as in ProcessedTransfer. The lambda turns Name into part of the test name, so
// names must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Situations, Enabling,
    ::testing::Values(
        Case{"NewScreen", TStep::None, "", "", "", false, S{"company", "listPage"}},
        Case{"Pending", TStep::Load, "1", "C", "09", false,
             S{"include", "delete", "search", "verify", "process", "batch", "company", "listPage",
               "formPage", "characteristicPage"}},
        Case{"ProcessedTransfer", TStep::Load, "2", "C", "09", false,
             S{"include", "search", "verify", "post", "cancelProcess", "batch", "company",
               "listPage", "formPage", "characteristicPage", "accountingPage"}},
        Case{"ProcessedRevaluation", TStep::Load, "2", "C", "06", false,
             S{"include", "search", "verify", "cancelProcess", "batch", "company", "listPage",
               "formPage", "characteristicPage"}},
        Case{"LotGeneratedFiscal", TStep::Load, "4", "F", "06", false,
             S{"include", "search", "verify", "batch", "company", "listPage", "formPage",
               "characteristicPage"}},
        Case{"LotGeneratedAccounting", TStep::Load, "4", "C", "09", false,
             S{"include", "search", "verify", "cancelPost", "batch", "company", "listPage",
               "formPage", "characteristicPage", "accountingPage"}},
        Case{"WrittenOff", TStep::Load, "1", "C", "09", true,
             S{"include", "delete", "search", "verify", "batch", "company", "listPage", "formPage",
               "characteristicPage"}},
        Case{"Inserting", TStep::Insert, "1", "C", "09", false,
             S{"confirm", "cancel", "type", "formPage"}},
        Case{"EspecificacaoPage", TStep::CharacteristicPage, "1", "C", "09", false,
             S{"include", "delete", "search", "verify", "loadCharacteristics", "process", "batch",
               "company", "listPage", "formPage", "characteristicPage"}},
        Case{"CharacteristicLineEdited", TStep::CharacteristicLine, "1", "C", "09", false,
             // The selection panel follows the list, which stays idle meanwhile.
             S{"confirm", "cancel", "batch", "company", "listPage", "formPage",
               "characteristicPage"}},
        Case{"WrittenOffOnCharacteristicPage", TStep::CharacteristicPage, "1", "C", "09", true,
             S{"delete", "search", "verify", "batch", "company", "listPage", "formPage",
               "characteristicPage"}},
        Case{"AccountingPage", TStep::AccountingPage, "2", "C", "09", false,
             S{"delete", "search", "verify", "post", "cancelProcess", "batch", "company",
               "listPage", "formPage", "characteristicPage", "accountingPage"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- input areas

using Areas = TOperationSteps;

// An enabled input area must not enable everything in it: the reason code can be typed, while its
// name and the operation number beside it stay disabled. The display format is empty here and
// "#,##0.00" for a stored operation, as the next test shows.
TEST_F(Areas, DisplayOnlyFieldsStayDisabledInAnEnabledArea) {
    StartTyped(true);
    EXPECT_TRUE(S->dbeCdMotivoOper->Enabled());
    EXPECT_FALSE(S->dbeNmMotivoOper->Enabled()) << "button face: display only";
    EXPECT_FALSE(S->dbeNrOper->Enabled());
    EXPECT_TRUE(S->dbmObsOper->EnabledInParents());
    EXPECT_FALSE(S->edtNmEmpresa->Enabled()) << "the company's name stays display only";
    EXPECT_EQ(S->cdsItCapa->FieldByName("VRFALTADEPNOVO").DisplayFormat(), "")
        << "typed as a plain number while edited";
}

TEST_F(Areas, AStoredOperationIsReadOnlyAndItsObservationPutsTheHeaderIntoEdit) {
    LoadList({{"5", "42"}});
    EXPECT_FALSE(S->dbeCdMotivoOper->Enabled());
    EXPECT_FALSE(S->dbmObsOper->Enabled());
    // The characteristics grid stays enabled although the inputs are not, so the lines of a stored
    // operation can still be scrolled through.
    EXPECT_TRUE(S->dbgEspecificacao->Enabled());
    EXPECT_EQ(S->cdsItCapa->FieldByName("VRFALTADEPNOVO").DisplayFormat(), "#,##0.00");

    // The observation of an item being altered takes the header along, so both are stored.
    S->cdsItCapa->Edit();
    // Only the item data set was put into edit above. Writing its observation is what has to move
    // the header data set into edit as well.
    S->cdsItCapa->FieldByName("DSOBSITCAPAOPER").SetAsString("Revisado");
    EXPECT_EQ(S->cdsTransferContabil->State(), TDataSetState::Edit);
    EXPECT_FALSE(S->sbtConfirmar->Enabled()) << "confirm is offered while inserting only";
}

// ---- changing the operation-data page

TEST_F(Areas, APageChangeReadsTheLinesOfThePageNowInFrontUnderTheReadingIndication) {
    // Situation "2", closing "C" and identification "09" are needed here because that combination
    // enables the accounting page. With a pending operation the second page change below would
    // have no page to go to.
    rec.Always("GetTransContabil", Answer(SituationList("2", "C", "09", false)));
    // The item is number 3, the operation 5 and the asset 42. Because the numbers differ, the
    // argument checks below can tell when one is passed in place of another.
    rec.Always("GetItBem", Answer(ItemPacket("3")));
    rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
    TUser::Type(*S->medCdEmpresa, "1");
    TUser::Focus(*S->dbgPadrao);
    TUser::ChangePage(*S->pgcPadrao, *S->tshFormulario);

    // The two pages look up their lines by different keys. Characteristics go by company,
    // operation and item; accounting goes by company, operation date and asset. The company typed
    // as "1" is expected as "01", and 1 March 2026 as "01/03/2026".
    struct {
        TTabSheet* Page;
        const char* Method;
        std::vector<TRemoteValue> Args;
    } const pages[] = {
        {S->tshEspecificacao, "GetEspecItCapaOper", {T("01"), T("5"), T("3")}},
        {S->tshContabilizacao, "GetCtblItCapaOper", {T("01"), T("01/03/2026"), T("42")}},
    };
    for (const auto& p : pages) {
        // Clearing the record drops the calls made by earlier steps, so Methods() holds just what
        // this page change caused.
        rec.ClearRecord();
        // The count taken before the change marks where the new busy indications start, so those
        // of the initial load are not compared.
        const std::size_t shown = port.BusyKinds().size();
        // The returned row doesn't matter here; the test looks at the call, its arguments and the
        // indication shown.
        rec.Reply(p.Method, Packet({{"NRSEQCAPAOPEBEM"}}, {{"5"}}));
        TUser::ChangePage(*S->pgcDadosOper, *p.Page);
        EXPECT_EQ(Methods(), std::vector<std::string>{p.Method});
        EXPECT_EQ(ArgsOf(p.Method), p.Args);
        EXPECT_EQ(BusyAfter(shown), std::vector<int>{Showavi::kBusyRead});
    }
    rec.ClearRecord();
    TUser::ChangePage(*S->pgcDadosOper, *S->tshObservacao);
    EXPECT_TRUE(Methods().empty()) << "the other pages read nothing";
}

TEST_F(Areas, TheScreensMenuItemsRunTheirButtonsCommandsWhileOffered) {
    int processed = 0;
    // The button's handler is replaced by a counter, which keeps the real command from running. It
    // also proves the route: the count can rise only if the menu item goes through the button's
    // click.
    S->sbtProcessar->OnClick = [&](TControl&) { ++processed; };
    // Without a loaded operation the item is disabled and the simulated click throws. The final
    // count of 1 also shows that this refused click did not reach the handler.
    EXPECT_THROW(TUser::Click(*S->mnuProcessar), EUserActionRefused) << "nothing loaded yet";
    LoadList({{"5", "42"}});
    TUser::Click(*S->mnuProcessar);
    EXPECT_EQ(processed, 1);
}

// ---- moving through the list

/// Operations of every situation, kind and closing type, with what the enabling and the field
/// control give for each.
struct TListed {
    const char* Number;
    const char* Situation;
    const char* Ident;
    const char* Closing;
    std::set<std::string> Enabled;
};

// Shared by the pending transfer and the pending revaluation, which offer the same controls. It
// has to stay above kListed, which copies it during static initialisation in the order of
// definition.
const S kPendingSet{"include", "delete",  "search",   "verify",   "process",
                    "batch",   "company", "listPage", "formPage", "characteristicPage"};

// The position in this array is the row in the grid, and MoveCase refers to operations by it.
// Index 2 is the operation numbered "3". Inserting or reordering entries therefore changes what
// every move case tests.
const TListed kListed[] = {
    {"1", "1", "09", "C", kPendingSet},
    {"2", "2", "09", "C",
     S{"include", "search", "verify", "post", "cancelProcess", "batch", "company", "listPage",
       "formPage", "characteristicPage", "accountingPage"}},
    {"3", "1", "06", "F", kPendingSet},
    {"4", "2", "06", "C",
     S{"include", "search", "verify", "cancelProcess", "batch", "company", "listPage", "formPage",
       "characteristicPage"}},
    {"5", "4", "09", "C",
     S{"include", "search", "verify", "cancelPost", "batch", "company", "listPage", "formPage",
       "characteristicPage", "accountingPage"}},
    {"6", "4", "06", "F",
     S{"include", "search", "verify", "batch", "company", "listPage", "formPage",
       "characteristicPage"}},
};

// All rows share asset, date and a null write-off, so differences on the screen after a move come
// from situation, identification and closing type alone.
TRemoteValue MovesList() {
    std::vector<std::vector<TValue>> rows;
    for (const TListed& o : kListed)
        rows.push_back(
            {o.Number, "42", o.Ident, o.Closing, o.Situation, TValue(Day(2026, 3, 1)), TValue()});
    return Packet({{"NRSEQCAPAOPEBEM"},
                   {"CDBEMATIVO"},
                   {"IDIDENTCAPAOPER"},
                   {"IDTIPOFECHAOPER"},
                   {"IDSITCAPAOPER"},
                   {"DTCAPAOPEBEM", TFieldType::DateTime},
                   {"DTBAIXATOTABEMA", TFieldType::DateTime}},
                  std::move(rows));
}

/// The stored item of an operation: old group "A<n>", new group "N<n>".
TRemoteValue MovesItem(const TListed& o) {
    // Groups are built from the operation's number so that a displayed text reveals both its field
    // and its operation. For operation "3" they are "A3" and "N3"; seeing "N2" there would mean
    // that the previous item is still shown.
    return Packet({{"NRSEQITCAPAOPE"},
                   {"VRFALTADEPBEM", TFieldType::Float},
                   {"CDGRUPOITCANTE"},
                   {"CDGRUPOITCNOVO"}},
                  {{o.Number, 100.0, std::string("A") + o.Number, std::string("N") + o.Number}});
}

enum class TMove {
    Key,   ///< Down or Up in the list
    Click, ///< a click on the operation's row
    Load,  ///< the company typed again: a fresh list, standing on its first operation
};

// From and To are zero-based rows of kListed, not operation numbers: From 1 starts on the
// operation numbered "2".
struct MoveCase {
    const char* Name;
    int From, To;
    TMove By;
    friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.Name; }
};

// Item answers are queued per expected read, in the order in which the moves pass the rows. A
// change in how often the screen reads items therefore has to be matched in LoadOn and MoveTo.
class MovingThroughTheList : public TOperationSteps,
                             public ::testing::WithParamInterface<MoveCase> {
protected:
    /// Loads the list standing on `row`; each later move is answered with its operation's item.
    void LoadOn(int row) {
        rec.Reply("GetTransContabil", MovesList());
        rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
        // Two item answers are queued for a load, both for the first row, because a fresh list
        // stands there whatever row is wanted in the end.
        for (int i = 0; i < 2; ++i)
            rec.Reply("GetItBem", MovesItem(kListed[0]));
        TUser::Type(*S->medCdEmpresa, "1");
        TUser::Focus(*S->dbgPadrao);
        // Row 0 is reached by the load itself. Any other row takes one click, which queues one
        // more item answer.
        if (row > 0)
            MoveTo(0, row, TMove::Click);
    }
    void MoveTo(int from, int to, TMove by) {
        // Staying on the same row queues nothing, since a leftover answer could be handed to a
        // later read. FreshLoadOnAPendingTransfer uses this to check the load alone.
        if (from == to)
            return;
        const int steps = to > from ? to - from : from - to;
        if (by == TMove::Load) {
            // A failed ASSERT leaves this helper but not the calling test, which would go on and
            // check the row it stands on.
            ASSERT_EQ(to, 0) << "a fresh list stands on its first operation";
            rec.Reply("GetTransContabil", MovesList());
            for (int i = 0; i < 2; ++i)
                rec.Reply("GetItBem", MovesItem(kListed[0]));
            // The two backspaces remove the code already in the field, so that "1" is entered
            // afresh and leaving the field loads the list again.
            TUser::Type(*S->medCdEmpresa, "\b\b1");
            TUser::Focus(*S->dbgPadrao);
            return;
        }
        if (by == TMove::Click) {
            // A click jumps straight to its row, so only the target's item is answered, however
            // far away it is.
            rec.Reply("GetItBem", MovesItem(kListed[to]));
            TUser::SelectCell(*S->dbgPadrao, to, 0);
            return;
        }
        // Moving by key passes over every row in between and reads each one's item. Going from row
        // 5 to row 3 queues the items of rows 4 and 3, in that order.
        for (int i = 1; i <= steps; ++i)
            rec.Reply("GetItBem", MovesItem(kListed[to > from ? from + i : from - i]));
        // The difference is signed: a positive value moves down the list and a negative one up.
        TUser::MoveRow(*S->dbgPadrao, to - from);
    }
};

TEST_P(MovingThroughTheList, OffersWhatTheOperationMovedToCallsForInCommandsMenusPagesAndLayout) {
    const MoveCase& c = GetParam();
    LoadOn(c.From);
    MoveTo(c.From, c.To, c.By);
    const TListed& o = kListed[c.To];
    // Stops the test if the list stands on another operation, because all later expectations are
    // those of o and would fail misleadingly.
    ASSERT_EQ(Field(*S->cdsTransferContabil, "NRSEQCAPAOPEBEM"), o.Number);

    // The names must match those used in kListed, which are the same short names as in
    // Enabling::Controls. A control added to one list belongs in the other as well.
    const std::vector<std::pair<std::string, TControl*>> controls = {
        {"include", S->sbtIncluir},
        {"delete", S->sbtExcluir},
        {"search", S->sbtProcurar},
        {"verify", S->sbtVerificar},
        {"confirm", S->sbtConfirmar},
        {"cancel", S->sbtCancelar},
        {"loadCharacteristics", S->sbtCarregarEspec},
        {"process", S->sbtProcessar},
        {"cancelProcess", S->sbtCancelaTrans},
        {"post", S->sbtContabilizar},
        {"cancelPost", S->sbtCancelaConta},
        {"batch", S->sbtCadAut},
        {"company", S->medCdEmpresa},
        {"type", S->dbeCdTipoOper},
        {"listPage", S->tshPadrao},
        {"formPage", S->tshFormulario},
        {"characteristicPage", S->tshEspecificacao},
        {"accountingPage", S->tshContabilizacao}};
    std::set<std::string> enabled;
    for (const auto& [name, control] : controls)
        if (control->Enabled())
            enabled.insert(name);
    // The expectation depends on the target alone, whatever the starting row. Something left
    // enabled from the previous operation, such as post after leaving a processed transfer, shows
    // up as an extra name.
    EXPECT_EQ(enabled, o.Enabled);
    const std::pair<TMenuItem*, TButtonFlat*> menus[] = {
        {S->mnuExcluir, S->sbtExcluir},           {S->mnuProcessar, S->sbtProcessar},
        {S->mnuCancelaTrans, S->sbtCancelaTrans}, {S->mnuContabilizar, S->sbtContabilizar},
        {S->mnuCancelaConta, S->sbtCancelaConta}, {S->mnuCadAut, S->sbtCadAut}};
    for (const auto& [item, button] : menus)
        EXPECT_EQ(item->Enabled(), button->Enabled()) << item->Name();

    // The layout of the operation's kind: a transfer shows its new group, a revaluation its old
    // group and its closing type.
    const bool revaluation = std::string(o.Ident) == "06";
    // One input serves both kinds and is bound to a different field for each, so the binding is
    // checked before it is dereferenced.
    ASSERT_NE(S->dbeCdNovoGrupo->Field(), nullptr);
    EXPECT_EQ(S->dbeCdNovoGrupo->Field()->FieldName(),
              revaluation ? "CDGRUPOITCANTE" : "CDGRUPOITCNOVO");
    // Checks the value as well as the binding: row 1, a transfer numbered "2", shows "N2", while
    // row 2, a revaluation numbered "3", shows "A3".
    EXPECT_EQ(S->dbeCdNovoGrupo->Text(), std::string(revaluation ? "A" : "N") + o.Number);
    // The closing type stays blank for a transfer even though its row carries "C". Only a
    // revaluation turns "C" or "F" into a text.
    EXPECT_EQ(S->cbbTpOper->Text(), !revaluation                    ? ""
                                    : std::string(o.Closing) == "C" ? "Contábil"
                                                                    : "Fiscal");
    // The operation kind kept outside the screen's controls has to follow the move too: going from
    // row 1 to row 2 must turn "TC" into "R".
    EXPECT_EQ(Cli_zep00700::StTipoOper, revaluation ? "R" : "TC");
}

// The key moves cover each step down from one row to the next, and one goes up two rows. The
// clicks return to the first row from different situations, and the last case reloads the list
// while a fiscal revaluation is shown, whose layout must not survive.
INSTANTIATE_TEST_SUITE_P(
    Moves, MovingThroughTheList,
    ::testing::Values(MoveCase{"FreshLoadOnAPendingTransfer", 0, 0, TMove::Key},
                      MoveCase{"PendingToProcessedTransferByKey", 0, 1, TMove::Key},
                      MoveCase{"ProcessedToPendingTransferByClick", 1, 0, TMove::Click},
                      MoveCase{"ProcessedTransferToPendingRevaluationByKey", 1, 2, TMove::Key},
                      MoveCase{"PendingRevaluationToPendingTransferByClick", 2, 0, TMove::Click},
                      MoveCase{"PendingToProcessedRevaluationByKey", 2, 3, TMove::Key},
                      MoveCase{"ProcessedRevaluationToLotTransferByKey", 3, 4, TMove::Key},
                      MoveCase{"LotTransferToLotRevaluationByKey", 4, 5, TMove::Key},
                      MoveCase{"LotRevaluationToPendingTransferByClick", 5, 0, TMove::Click},
                      MoveCase{"LotRevaluationUpToProcessedRevaluationByKey", 5, 3, TMove::Key},
                      MoveCase{"FreshLoadAfterAFiscalRevaluation", 2, 0, TMove::Load}),
    [](const auto& info) { return std::string(info.param.Name); });

using ListReloads = MovingThroughTheList;

TEST_F(ListReloads, APageChangeAndAConfirmOnTheFormPageStayOnTheFormPage) {
    // Row 2 is the pending fiscal revaluation. It is not the first row, so the test would notice
    // if the reload left the screen on the list's first operation.
    LoadOn(2);
    // The page change reloads the list (standing on its first operation a moment) and comes
    // back to the same operation.
    rec.Reply("GetTransContabil", MovesList());
    // A standing answer is used because the reload reads items both for the moment on the first
    // row and for the return. The first row gets this item too, which doesn't matter as the test
    // looks at the final state.
    rec.Always("GetItBem", Answer(MovesItem(kListed[2])));
    TUser::ChangePage(*S->pgcPadrao, *S->tshFormulario);
    EXPECT_EQ(S->pgcPadrao->ActivePage(), S->tshFormulario);
    EXPECT_EQ(S->cbbTpOper->Text(), "Fiscal");

    StartTyped(true);
    ChooseAsset();
    TypeNewGroup();
    Confirm({{"000123", "42"}, {"5", "42"}});
    // Exactly one store call is expected, so a confirm that does nothing fails here before the
    // page checks can pass for the wrong reason.
    EXPECT_EQ(CallsOf("SetTransContabil"), 1);
    // The form page has to be in front and also enabled; a page that stayed active but disabled
    // would leave the operator unable to use it.
    EXPECT_EQ(S->pgcPadrao->ActivePage(), S->tshFormulario);
    EXPECT_TRUE(S->tshFormulario->Enabled());
}

} // namespace
