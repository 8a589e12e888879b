// The processing commands: process, post, cancel the operation and cancel the posting, each by
// its button and by its menu shortcut, with the server's calls in order, the busy indication
// each call runs under, the refresh and the outcome told; the checks that stop a command first,
// and the failures that end it.

#include "tests/transfer/TransfOperationSteps.h"

#include "platform/forms/Menu.h"
#include "records/CodeDomains.h"

#include <memory>

using namespace plat;
using namespace transftest;

namespace {

// The listed row carries this value as CDOPERESPOPERA, and the writing calls are expected to send
// the same twelve digits, leading zeros included.
constexpr const char* kResponsible = "000000000001";

/// The operation shown in the list.
struct TShownOp {
    // Has no default, so each test names it: "1" is still to be processed, "2" is processed and
    // "4" is posted.
    std::string Situation;
    // With the default "09" a cancel is expected to send "TC"; with "06", a revaluation, it sends
    // "R", and processing first asks BloqNDeprec.
    std::string Ident = "09";
    // The books the operation closes on, "C" for accounting or "F" for fiscal. For a revaluation
    // it decides which depreciation flag counts.
    std::string Closing = "C";
};

/// A list of one operation, "5" of asset "42", dated 17/03/2026.
TRemoteValue OperationList(const TShownOp& op) {
    // The values of the row are matched to the columns by position, so a column added or moved
    // above needs the same change in the row. The empty TValue() leaves DTBAIXATOTABEMA without a
    // date.
    return Packet({{"NRSEQCAPAOPEBEM"},
                   {"CDBEMATIVO"},
                   {"IDIDENTCAPAOPER"},
                   {"IDTIPOFECHAOPER"},
                   {"IDSITCAPAOPER"},
                   {"DTCAPAOPEBEM", TFieldType::DateTime},
                   {"DTBAIXATOTABEMA", TFieldType::DateTime},
                   {"CDOPERESPOPERA"}},
                  {{"5", "42", op.Ident, op.Closing, op.Situation, TValue(Day(2026, 3, 17)),
                    TValue(), kResponsible}});
}

// The answer to BloqNDeprec: one row with a flag for each set of books, "S" where the asset
// depreciates and "N" where it does not.
TRemoteValue DepreciationFlags(const std::string& accounting, const std::string& fiscal) {
    return Packet({{"IDDEPRECIAGRBEM"}, {"IDDEPRECIAFISC"}}, {{accounting, fiscal}});
}

// The answer to GetVerificaSitlote. Only "S" stops the cancelling of a posting; the other results
// tried let it go on.
TRemoteValue LotSituation(const std::string& result) {
    return Packet({{"RESULTADO"}}, {{result}});
}

// Two rows, so that a test can tell by a record count of 2 that the entries were really loaded.
TRemoteValue EntriesPacket() {
    return Packet({{"NRSEQCTBLITCAPA"}, {"VRCTBLITCAPAOPE", TFieldType::Float}},
                  {{"001", 150.0}, {"002", 150.0}});
}

/// The busy indication as it stood when a call went out.
struct TBusyAtCall {
    std::string Method;
    int Depth; ///< indications shown and not hidden
    int Kind;  ///< the one shown last
};

/// Passes calls on to the recording transport, noting the busy indication of each.
class TBusyWatch : public ITransport {
public:
    // Owns the inner transport but only refers to the port and the log, so both must outlive every
    // call made through it.
    TBusyWatch(std::unique_ptr<ITransport> inner, const TScriptedInteraction& port,
               std::vector<TBusyAtCall>& log)
        : inner_(std::move(inner)), port_(port), log_(log) {}
    void Connect() override { inner_->Connect(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    TLoginReply Login(const std::string& op, const std::string& password) override {
        return inner_->Login(op, password);
    }
    void Logout(const std::string& token) override { inner_->Logout(token); }
    void OpenModule(const std::string& token, const std::string& server) override {
        inner_->OpenModule(token, server);
    }
    // Notes the indication before passing the call on, so a call that fails is logged too, and
    // what is logged is the state the call started under.
    TCallReply Call(const std::string& token, const TCallRequest& request) override {
        const auto& kinds = port_.BusyKinds();
        // The kind may belong to an indication already hidden, so it means something only together
        // with a depth above 0. It is 0 when none was ever shown, which also keeps back() off an
        // empty list.
        log_.push_back({request.Method, port_.BusyDepth(), kinds.empty() ? 0 : kinds.back()});
        return inner_->Call(token, request);
    }
    void Close() noexcept override { inner_->Close(); }

private:
    std::unique_ptr<ITransport> inner_;
    const TScriptedInteraction& port_;
    std::vector<TBusyAtCall>& log_;
};

enum class TCommand { Process, Post, CancelProcess, CancelPost };

// Fixture of all the processing tests. It puts TBusyWatch between the screen's connection and the
// recording transport, so each test can compare three records: the calls in order, the indication
// each ran under, and the dialogs shown.
class TProcessingSteps : public TOperationSteps {
protected:
    TProcessingSteps() {
        // The connection is closed before its factory is replaced and opened again afterwards, so
        // that the transport in use is the watching one and not one made earlier.
        S->netTransferContabil->SetConnected(false);
        S->netTransferContabil->SetTransportFactory([this](const TTransportSettings& s) {
            return std::make_unique<TBusyWatch>(rec.Factory()(s), port, busyAtCall);
        });
        S->netTransferContabil->SetConnected(true);
        // Standing answers for the reads that surround a command, so that a test scripts only the
        // calls it is about. A test can still script its own outcome for one of them, as the
        // failing read of the entries does.
        rec.Always("GetItBem", Answer(ItemPacket("1")));
        rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
        rec.Always("GetCtblItCapaOper", Answer(EntriesPacket()));
        rec.Always("GetEspecItCapaOper", Answer(Packet({{"CDESPECIFICABEM"}}, {})));
    }

    /// The operator loads the list of company "01", which holds the operation.
    void Show(const TShownOp& op) {
        // Scripted before the typing, because moving from the company field to the list is what
        // loads the operations.
        rec.Reply("GetTransContabil", OperationList(op));
        // The operator types "1", while the calls are expected to carry the company as "01".
        TUser::Type(*S->medCdEmpresa, "1");
        TUser::Focus(*S->dbgPadrao);
        // Drops the loading from the record, so that the first call a test sees is the first one
        // of its command.
        Forget();
    }
    // The three marks move together; otherwise the calls, their indications and the dialogs would
    // count from different moments. The port keeps its whole history of dialogs, so only its
    // length is remembered.
    void Forget() {
        rec.ClearRecord();
        busyAtCall.clear();
        shownBefore = port.Shown().size();
    }

    // There is no default branch, so a compiler can warn when a command is added without its
    // button. The null after the switch is reached only by a value outside the enumeration, and
    // the callers dereference the result unchecked.
    TButtonFlat* Button(TCommand c) const {
        switch (c) {
        case TCommand::Process:
            return S->sbtProcessar;
        case TCommand::Post:
            return S->sbtContabilizar;
        case TCommand::CancelProcess:
            return S->sbtCancelaTrans;
        case TCommand::CancelPost:
            return S->sbtCancelaConta;
        }
        return nullptr;
    }
    // The letter pressed together with Ctrl; it must agree with the shortcuts of the screen's
    // menu.
    static char ShortcutLetter(TCommand c) {
        switch (c) {
        case TCommand::Process:
            return 'T';
        case TCommand::Post:
            return 'O';
        case TCommand::CancelProcess:
            return 'F';
        case TCommand::CancelPost:
            return 'E';
        }
        return 0;
    }

    /// The operator clicks the command's button.
    void Click(TCommand c) { TUser::Click(*Button(c)); }
    /// The operator presses the command's shortcut in the list.
    void Press(TCommand c) {
        // The key is sent to the list, which has the focus once Show has run.
        const TShortCut key = CtrlKey(ShortcutLetter(c));
        TUser::PressKey(*S->dbgPadrao, key.Key, key.Shift);
    }
    /// The command's handler run as an action, whatever the enabling says: the guards of the
    /// handlers themselves.
    void Run(TCommand c) {
        // Calls OnClick directly, since a click on a disabled button would not show whether the
        // handler has a check of its own.
        TButtonFlat* b = Button(c);
        Application().Dispatch([&] { b->OnClick(*b); });
    }

    /// The busy indication of the only call of a method since the last Forget.
    TBusyAtCall BusyAt(const std::string& method) const {
        // Collects every match instead of stopping at the first, so that a call made twice fails
        // the test as well as one not made at all. When there is none, the -1 values make the
        // caller's comparisons fail too, without reading from an empty vector.
        std::vector<TBusyAtCall> found;
        for (const TBusyAtCall& b : busyAtCall)
            if (b.Method == method)
                found.push_back(b);
        EXPECT_EQ(found.size(), 1u) << method;
        return found.empty() ? TBusyAtCall{method, -1, -1} : found.front();
    }

    /// Dialogs shown since the last Forget.
    std::vector<TShownDialog> ShownSince() const {
        // Copies the tail of the history: with 2 dialogs before Forget and 3 now, it returns the
        // third alone.
        return {port.Shown().begin() + static_cast<std::ptrdiff_t>(shownBefore),
                port.Shown().end()};
    }

    /// The situation the list shows for its current operation.
    std::string SituationShown() const {
        // Record numbers start at 1 and the rows of the list at 0, so record 1 is read from row 0;
        // column 0 holds the situation.
        return S->dbgPadrao->CellText(S->cdsTransferContabil->RecNo() - 1, 0);
    }

    std::vector<TBusyAtCall> busyAtCall;
    std::size_t shownBefore = 0;
};

// ---- each command, from the situation that allows it to the one the server sets

struct TCall {
    // A call a command is expected to make, with its complete arguments in order.
    std::string Method;
    std::vector<TRemoteValue> Args;
};

// One command followed from the situation that allows it to the one read back. Its last call is
// the one that writes; a call before it is a check that could still stop the command.
struct CommandCase {
    const char* Name;
    TCommand Command;
    TShownOp Shown;
    std::string After;        ///< situation the refresh reads back
    std::vector<TCall> Calls; ///< every call before the refresh, in order; the last is the main one
    std::string Told;         ///< the information box
    friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.Name; }
};

enum class TWay { Button, Shortcut };

// Pairs each command case with each way of giving the command, so the button and the shortcut must
// behave alike.
class Commands : public TProcessingSteps,
                 public ::testing::WithParamInterface<std::tuple<CommandCase, TWay>> {};

TEST_P(Commands, CallTheServerUnderTheWritingIndicationRefreshAndTellTheOutcome) {
    const auto& [c, way] = GetParam();
    Show(c.Shown);
    // Without this a disabled button would show up only later, as missing calls.
    ASSERT_TRUE(Button(c.Command)->Enabled());
    // The checks get answers that let the command through: depreciation on both sets of books and
    // a lot not released. The writing call answers with an empty value.
    for (const TCall& call : c.Calls)
        rec.Reply(call.Method, call.Method == "BloqNDeprec"          ? DepreciationFlags("S", "S")
                               : call.Method == "GetVerificaSitlote" ? LotSituation("N")
                                                                     : TRemoteValue());
    // Differs from the list first shown in the situation alone, so a change on the screen can come
    // only from the refresh.
    rec.Reply("GetTransContabil", OperationList({c.After, c.Shown.Ident, c.Shown.Closing}));
    // The expected dialog is set up before the click, since it appears while the command is still
    // running.
    port.ExpectMessage(c.Told, TMsgIcon::Information);

    if (way == TWay::Button)
        Click(c.Command);
    else
        Press(c.Command);

    const std::vector<std::string> methods = Methods();
    // At least one call must follow the expected ones, which makes reading the refresh at index
    // Calls.size() valid: a revaluation with two calls needs three or more.
    ASSERT_GT(methods.size(), c.Calls.size());
    for (std::size_t i = 0; i < c.Calls.size(); ++i) {
        EXPECT_EQ(methods[i], c.Calls[i].Method) << "call " << i;
        EXPECT_EQ(ArgsOf(c.Calls[i].Method), c.Calls[i].Args) << c.Calls[i].Method;
        const TBusyAtCall busy = BusyAt(c.Calls[i].Method);
        // A check runs with no indication at all; only the last call, the writing one, runs under
        // exactly one, of the writing kind.
        if (i + 1 < c.Calls.size()) {
            EXPECT_EQ(busy.Depth, 0) << c.Calls[i].Method << " runs without the indication";
        } else {
            EXPECT_EQ(busy.Depth, 1) << c.Calls[i].Method;
            EXPECT_EQ(busy.Kind, Showavi::kBusyWrite) << c.Calls[i].Method;
        }
    }
    EXPECT_EQ(methods[c.Calls.size()], "GetTransContabil") << "the list is refreshed";
    // Further reads may follow the refresh, as the entries do after a posting, so the rest of the
    // list is held only to having no second write.
    for (std::size_t i = c.Calls.size(); i < methods.size(); ++i)
        EXPECT_NE(methods[i].substr(0, 3), "Set") << "only reads follow: " << methods[i];

    // The dataset and the text in the list are both compared, as either could be left behind by
    // the refresh.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "IDSITCAPAOPER"), c.After);
    EXPECT_EQ(SituationShown(), zep::SituationText(*S->msgPadrao, c.After));
    EXPECT_FALSE(Button(c.Command)->Enabled()) << "the situation read back no longer offers it";
    const std::vector<TShownDialog> shown = ShownSince();
    // Exactly one dialog: the command asks no confirmation and tells its outcome once.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Buttons, TMsgButtons::OK);
}

// Processing and posting send the same arguments; the third is the operation "5" of the list.
const std::vector<TRemoteValue> kProcessArgs = {T("01"), T(""), T("5"), T("R"), T(kResponsible)};

// A case that gives only the situation, such as {"1"}, keeps the defaults "09" and "C". It is
// therefore a transfer, and its processing expects no BloqNDeprec before SetProcessar.
INSTANTIATE_TEST_SUITE_P(
    Situations, Commands,
    ::testing::Combine(
        ::testing::Values(
            CommandCase{"ProcessATransfer",
                        TCommand::Process,
                        {"1"},
                        "2",
                        {{"SetProcessar", kProcessArgs}},
                        "Transferência contábil realizada com sucesso."},
            // A revaluation asks first whether its asset depreciates on the books it closes on.
            CommandCase{"ProcessARevaluation",
                        TCommand::Process,
                        {"1", "06", "F"},
                        "2",
                        {{"BloqNDeprec", {T("01"), T("42")}}, {"SetProcessar", kProcessArgs}},
                        "Transferência contábil realizada com sucesso."},
            CommandCase{"Post",
                        TCommand::Post,
                        {"2"},
                        "4",
                        {{"SetContabilizar", kProcessArgs}},
                        "Contabilização realizada com sucesso."},
            // The revaluation's kind goes with its cancel, whatever operation was moved to last.
            CommandCase{
                "CancelARevaluation",
                TCommand::CancelProcess,
                {"2", "06", "F"},
                "1",
                {{"SetCancelar", {T("01"), T("5"), T("R"), T(kResponsible), T("F"), T("R")}}},
                "Transferência contábil cancelada."},
            CommandCase{
                "CancelATransfer",
                TCommand::CancelProcess,
                {"2", "09", "C"},
                "1",
                {{"SetCancelar", {T("01"), T("5"), T("R"), T(kResponsible), T("C"), T("TC")}}},
                "Transferência contábil cancelada."},
            // The lot of the operation's month, asked by its first day as a date.
            CommandCase{"CancelThePosting",
                        TCommand::CancelPost,
                        {"4"},
                        "2",
                        {{"GetVerificaSitlote",
                          {T("01"), T("42"), TRemoteValue::FromDate(Day(2026, 3, 1))}},
                         {"SetCancelaContabiliza", {T("01"), T("5"), T("R"), T(kResponsible)}}},
                        "Contabilização cancelada com sucesso."}),
        ::testing::Values(TWay::Button, TWay::Shortcut)),
    [](const auto& info) {
        // Joins both parameters into a unique name, for example PostByShortcut; the test library
        // accepts no spaces or punctuation in it.
        return std::string(std::get<0>(info.param).Name) +
               (std::get<1>(info.param) == TWay::Button ? "ByButton" : "ByShortcut");
    });

// The posted entries are read again whatever page is in front: here the list page.
TEST_F(TProcessingSteps, PostingReadsTheEntriesAgainAfterTellingTheSuccess) {
    Show({"2"});
    rec.Reply("SetContabilizar", TRemoteValue());
    rec.Reply("GetTransContabil", OperationList({"4"}));
    port.ExpectMessage("Contabilização realizada com sucesso.", TMsgIcon::Information);
    // Makes sure the entries page is not the one in front, or its own loading could explain the
    // read.
    ASSERT_EQ(S->pgcPadrao->ActivePage(), S->tshPadrao);
    Click(TCommand::Post);

    const std::vector<std::string> methods = Methods();
    ASSERT_FALSE(methods.empty());
    EXPECT_EQ(methods.back(), "GetCtblItCapaOper");
    // The watch logs each call it passes on and both records were cleared together, so the last
    // entry belongs to the last method. This read runs under the reading indication, not the
    // writing one.
    const TBusyAtCall busy = busyAtCall.back();
    EXPECT_EQ(busy.Depth, 1);
    EXPECT_EQ(busy.Kind, Showavi::kBusyRead);
    // The operation's date goes as text and with its own day, the 17th, unlike the lot check,
    // which sends a date value set to the first of the month.
    EXPECT_EQ(
        rec.Calls().back().Request.Args,
        (std::vector<TRemoteValue>{T("01"), T(ValueToText(TValue(Day(2026, 3, 17)))), T("42")}));
    EXPECT_EQ(S->cdsCtblCapaOpe->RecordCount(), 2);
}

TEST_F(TProcessingSteps, CancellingTheOperationBringsItsDataPageToTheFrontBeforeTheRefresh) {
    Show({"2"});
    rec.Reply("GetTransContabil", OperationList({"2"})); // the form page reloads the list
    TUser::ChangePage(*S->pgcPadrao, *S->tshFormulario);
    TUser::ChangePage(*S->pgcDadosOper, *S->tshContabilizacao);
    // Opening the pages can make calls of its own, so counting starts again just before the
    // cancel.
    Forget();
    rec.Reply("SetCancelar", TRemoteValue());
    rec.Reply("GetTransContabil", OperationList({"1"}));
    port.ExpectMessage("Transferência contábil cancelada.", TMsgIcon::Information);
    Click(TCommand::CancelProcess);

    // The page in front at the end does not tell when it changed; the absence of a read of the
    // entries, checked next, shows that the refresh no longer found the entries page in front.
    EXPECT_EQ(S->pgcDadosOper->ActivePage(), S->tshDadosOperacao);
    EXPECT_EQ(CallsOf("GetCtblItCapaOper"), 0) << "the refresh reads no entries";
    EXPECT_FALSE(S->tshContabilizacao->Enabled()) << "a pending operation has no entries page";
}

// The list moves from a pending operation to a processed one: the commands follow it.
TEST_F(TProcessingSteps, TheCommandsOfferedFollowTheOperationTheListMovesTo) {
    // A list of its own, because OperationList gives one row and this test needs two in different
    // situations: "5" pending and "6" processed.
    TRemoteValue list = Packet({{"NRSEQCAPAOPEBEM"},
                                {"CDBEMATIVO"},
                                {"IDIDENTCAPAOPER"},
                                {"IDTIPOFECHAOPER"},
                                {"IDSITCAPAOPER"}},
                               {{"5", "42", "09", "C", "1"}, {"6", "43", "09", "C", "2"}});
    rec.Reply("GetTransContabil", list);
    TUser::Type(*S->medCdEmpresa, "1");
    TUser::Focus(*S->dbgPadrao);
    EXPECT_TRUE(S->sbtProcessar->Enabled());
    EXPECT_FALSE(S->sbtCancelaTrans->Enabled());

    // Rows count from 0, so this is the second operation, "6".
    TUser::SelectCell(*S->dbgPadrao, 1, 0);
    ASSERT_EQ(Field(*S->cdsTransferContabil, "IDSITCAPAOPER"), "2");
    EXPECT_FALSE(S->sbtProcessar->Enabled());
    // The menu item is checked beside the button, since a shortcut left enabled would still offer
    // the command.
    EXPECT_FALSE(S->mnuProcessar->Enabled());
    EXPECT_TRUE(S->sbtCancelaTrans->Enabled());
    EXPECT_TRUE(S->sbtContabilizar->Enabled());
}

// ---- a situation that does not allow the command: no call; only processing and posting say so

struct GuardCase {
    TCommand Command;
    std::string Situation;
    std::string Refusal; ///< empty: nothing shown
    friend void PrintTo(const GuardCase& c, std::ostream* os) {
        *os << static_cast<int>(c.Command) << " in " << c.Situation;
    }
};

// Runs each command in situations that do not allow it, through Run, so that it is the handler's
// own check that has to stop it.
class Guards : public TProcessingSteps, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(Guards, ACommandOutOfItsSituationCallsNothing) {
    const GuardCase& c = GetParam();
    // Being a revaluation, the operation would normally ask BloqNDeprec when processed. That no
    // call is made shows that the situation is judged before the flags.
    Show({c.Situation, "06"});
    if (!c.Refusal.empty())
        port.ExpectError(c.Refusal);
    Run(c.Command);
    EXPECT_TRUE(Methods().empty());
    // Counting the dialogs also proves the silent cases: the two cancels end without a word.
    EXPECT_EQ(ShownSince().size(), c.Refusal.empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Situations, Guards,
    ::testing::Values(
        GuardCase{TCommand::Process, "2", "Transferência contábil já foi processada."},
        GuardCase{TCommand::Process, "4", "Transferência contábil já foi processada."},
        GuardCase{TCommand::Post, "1", "Transferência contábil já foi contabilizada."},
        GuardCase{TCommand::Post, "4", "Transferência contábil já foi contabilizada."},
        GuardCase{TCommand::CancelProcess, "1", ""}, GuardCase{TCommand::CancelProcess, "4", ""},
        GuardCase{TCommand::CancelPost, "1", ""}, GuardCase{TCommand::CancelPost, "2", ""}));

// ---- a revaluation whose asset does not depreciate on the books it closes on

struct FlagsCase {
    std::string Closing, Accounting, Fiscal;
    std::string Refusal; ///< empty: processed
    friend void PrintTo(const FlagsCase& c, std::ostream* os) {
        *os << c.Closing << " " << c.Accounting << c.Fiscal;
    }
};

// Tries the flags against both closing kinds. Only the flag of the books closed on may block; the
// other is ignored.
class RevaluationFlags : public TProcessingSteps,
                         public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(RevaluationFlags, AreJudgedByTheBooksTheRevaluationClosesOn) {
    const FlagsCase& c = GetParam();
    Show({"1", "06", c.Closing});
    rec.Reply("BloqNDeprec", DepreciationFlags(c.Accounting, c.Fiscal));
    if (c.Refusal.empty()) {
        // The write and the refresh are scripted only where processing is to go on; a refused case
        // expects to need neither.
        rec.Reply("SetProcessar", TRemoteValue());
        rec.Reply("GetTransContabil", OperationList({"2", "06", c.Closing}));
        port.ExpectMessage("Transferência contábil realizada com sucesso.", TMsgIcon::Information);
    } else {
        port.ExpectError(c.Refusal);
    }
    Click(TCommand::Process);
    EXPECT_EQ(CallsOf("SetProcessar"), c.Refusal.empty() ? 1 : 0);
    if (!c.Refusal.empty()) {
        // The whole list is compared, so a refusal must leave the flags question as the only call,
        // with no write and no refresh.
        EXPECT_EQ(Methods(), std::vector<std::string>{"BloqNDeprec"});
    }
}

const char* const kNDepC =
    "Operação bloqueada. O bem cadastrado para a operação não realiza depreciação contábil.";
const char* const kNDepF =
    "Operação bloqueada. O bem cadastrado para a operação não realiza depreciação fiscal.";

// With the flags "S" and "N", closing on "C" is processed and closing on "F" is refused. With both
// "N", the refusal names just the books closed on.
INSTANTIATE_TEST_SUITE_P(
    Flags, RevaluationFlags,
    ::testing::Values(FlagsCase{"C", "N", "S", kNDepC}, FlagsCase{"C", "S", "N", ""},
                      FlagsCase{"F", "S", "N", kNDepF}, FlagsCase{"F", "N", "S", ""},
                      FlagsCase{"C", "N", "N", kNDepC}, FlagsCase{"F", "N", "N", kNDepF}));

// ---- the lot of the operation's month

struct LotCase {
    std::string Result;
    bool Proceeds;
    friend void PrintTo(const LotCase& c, std::ostream* os) { *os << "\"" << c.Result << "\""; }
};

// Varies only the lot's result, on a posted operation, to find which answers stop the cancel.
class Lot : public TProcessingSteps, public ::testing::WithParamInterface<LotCase> {};

TEST_P(Lot, OnlyAReleasedLotStopsTheCancellingOfAPosting) {
    const LotCase& c = GetParam();
    Show({"4"});
    rec.Reply("GetVerificaSitlote", LotSituation(c.Result));
    if (c.Proceeds) {
        rec.Reply("SetCancelaContabiliza", TRemoteValue());
        rec.Reply("GetTransContabil", OperationList({"2"}));
        port.ExpectMessage("Contabilização cancelada com sucesso.", TMsgIcon::Information);
    } else {
        port.ExpectError("Operação Bloqueada. Não é permitido cancelar uma contabilização cujo "
                         "lote contábil esteja liberado.");
    }
    Click(TCommand::CancelPost);
    EXPECT_EQ(CallsOf("SetCancelaContabiliza"), c.Proceeds ? 1 : 0);
    // A stopped cancel leaves the operation posted, "4"; one that goes on shows the "2" read back
    // by the refresh.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "IDSITCAPAOPER"), c.Proceeds ? "2" : "4");
}

// The comparison is exact: the lower-case "s" and the empty result do not count as released.
INSTANTIATE_TEST_SUITE_P(Results, Lot,
                         ::testing::Values(LotCase{"S", false}, LotCase{"N", true},
                                           LotCase{"", true}, LotCase{"s", true}));

// ---- failures: the main call or the refresh

struct FailureCase {
    const char* Name;
    TCommand Command;
    TShownOp Shown;
    // The writing call of the command, the one that fails unless RefreshFails is set.
    std::string Main;
    bool RefreshFails; ///< false: the main call fails
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Name; }
};

class Failures : public TProcessingSteps, public ::testing::WithParamInterface<FailureCase> {};

// The failure is what the operator sees: no success, nothing after it, the indication hidden.
TEST_P(Failures, EndTheCommandWithTheFailureAndWithoutTheSuccess) {
    const FailureCase& c = GetParam();
    Show(c.Shown);
    // Cancelling a posting asks for the lot first; it must be answered as not released for the
    // command to reach the call under test.
    if (c.Command == TCommand::CancelPost)
        rec.Reply("GetVerificaSitlote", LotSituation("N"));
    if (c.RefreshFails) {
        rec.Reply(c.Main, TRemoteValue());
        rec.Fail("GetTransContabil", 1, "Falha ao ler as operações.");
        port.ExpectError("Falha ao ler as operações.");
    } else {
        rec.Fail(c.Main, 1, "Operação recusada pelo servidor.");
        port.ExpectError("Operação recusada pelo servidor.");
    }
    Click(c.Command);
    const std::vector<std::string> methods = Methods();
    ASSERT_FALSE(methods.empty());
    // The failing call must be the last one: after a refused write there is no refresh, and after
    // a failed refresh no read of the entries.
    EXPECT_EQ(methods.back(), c.RefreshFails ? "GetTransContabil" : c.Main);
    // Holds in both branches: the write is not tried again when the refresh after it fails.
    EXPECT_EQ(CallsOf(c.Main), 1);
    // The failure is the only dialog, so no success was told before or after it.
    EXPECT_EQ(ShownSince().size(), 1u);
}

// The processing cases use a plain transfer, so SetProcessar is their first call and no flags need
// an answer.
INSTANTIATE_TEST_SUITE_P(
    Steps, Failures,
    ::testing::Values(
        FailureCase{"ProcessRefused", TCommand::Process, {"1"}, "SetProcessar", false},
        FailureCase{"ProcessRefreshFails", TCommand::Process, {"1"}, "SetProcessar", true},
        FailureCase{"PostRefused", TCommand::Post, {"2"}, "SetContabilizar", false},
        FailureCase{"PostRefreshFails", TCommand::Post, {"2"}, "SetContabilizar", true},
        FailureCase{"CancelRefused", TCommand::CancelProcess, {"2"}, "SetCancelar", false},
        FailureCase{"CancelRefreshFails", TCommand::CancelProcess, {"2"}, "SetCancelar", true},
        FailureCase{
            "CancelPostingRefused", TCommand::CancelPost, {"4"}, "SetCancelaContabiliza", false},
        FailureCase{"CancelPostingRefreshFails",
                    TCommand::CancelPost,
                    {"4"},
                    "SetCancelaContabiliza",
                    true}),
    [](const auto& info) { return info.param.Name; });

// Processed on the server, still pending on the screen: the next click goes to the server, whose
// refusal the operator reads; the screen neither tells a success nor refreshes over it.
TEST_F(TProcessingSteps, AfterAFailedRefreshTheNextClickEndsInTheServersRefusal) {
    Show({"1"});
    rec.Reply("SetProcessar", TRemoteValue());
    rec.Fail("GetTransContabil", 1, "Falha ao ler as operações.");
    port.ExpectError("Falha ao ler as operações.");
    Click(TCommand::Process);
    // The failed refresh must leave the old row in place with its button enabled; otherwise the
    // second click would not be possible.
    ASSERT_EQ(Field(*S->cdsTransferContabil, "IDSITCAPAOPER"), "1");
    ASSERT_TRUE(S->sbtProcessar->Enabled());
    Forget();

    // The text equals the one the screen uses for its own refusal, so the dialog cannot tell the
    // two apart. The recorded SetProcessar call shows that this one came from the server.
    rec.Fail("SetProcessar", 1, "Transferência contábil já foi processada.");
    port.ExpectError("Transferência contábil já foi processada.");
    Click(TCommand::Process);
    EXPECT_EQ(Methods(), std::vector<std::string>{"SetProcessar"});
}

TEST_F(TProcessingSteps, AFailingReadOfThePostedEntriesComesAfterTheSuccess) {
    Show({"2"});
    rec.Reply("SetContabilizar", TRemoteValue());
    rec.Reply("GetTransContabil", OperationList({"4"}));
    // Takes the place of the fixture's standing answer for the entries, so that the write and the
    // refresh succeed and only the last read fails.
    rec.Fail("GetCtblItCapaOper", 1, "Falha ao ler a contabilização.");
    // The two dialogs are expected in this order: the success is told before the entries are read,
    // so their failure cannot hold it back.
    port.ExpectMessage("Contabilização realizada com sucesso.", TMsgIcon::Information);
    port.ExpectError("Falha ao ler a contabilização.");
    Click(TCommand::Post);
    EXPECT_EQ(Methods().back(), "GetCtblItCapaOper");
    // The failed read does not undo the refresh: the list goes on showing the posted situation.
    EXPECT_EQ(Field(*S->cdsTransferContabil, "IDSITCAPAOPER"), "4");
}

} // namespace
