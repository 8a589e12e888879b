// The accounting entries of a processed operation: typing in the grid, the checks of order,
// account and history, the post and delete that each reach the server as a change set of their
// own, and the lookups.

#include "tests/transfer/TransfLinePages.h"

using namespace plat;
using namespace transftest;

namespace {

// Positions of the columns in the entries grid. The tests address cells by them, so they must
// match the grid's column order.
constexpr int kOrder = 0, kSide = 1, kAccount = 2, kValue = 3, kHistory = 4;

// A complete entry. Its value of 150 is the one the tests look for when a refused input has to
// leave the stored value alone.
TEntry Debit() {
    return {"001", "D", "1.1.01", "Caixa", 150.0, "0001", "Transferência de grupo"};
}

class Entries : public TLinePages {
protected:
    /// A new entry by the grid's own insertion (the include command stays off on this page).
    void InsertInGrid() {
        // The key goes to the grid's current cell, so a cell is selected first. The new entry's
        // row is read from G().Row() afterwards and not assumed.
        TUser::SelectCell(G(), 0, kOrder);
        TUser::PressKey(G(), vk::Insert);
    }
    TDBGrid& G() { return *S->dbgContabilizacao; }
    TClientDataSet& E() { return *S->cdsCtblCapaOpe; }
    void Open(const std::vector<TEntry>& entries) {
        // The "2" is the processed situation, without which the accounting page is not offered and
        // could not be opened.
        OpenPage(*S->tshContabilizacao, EntriesPacket(entries), "2");
    }
    // Queues n equal rows for one account check. The check judges by the number of rows, so 0, 1
    // and 2 cover none, one and ambiguous.
    void AccountRows(int n) {
        std::vector<std::pair<std::string, std::string>> rows(n, {"1.1.01.001", "Caixa"});
        rec.Reply("GetVdContCtbl", CodeRows("CDCONTCTBL", "NMCONTCTBL", rows));
    }
    void HistoryRows(int n) {
        std::vector<std::pair<std::string, std::string>> rows(n, {"0001", "Transferência"});
        rec.Reply("GetVdHistPadr", CodeRows("CDHISTPADR", "DSHISTPADR", rows));
    }
    // For the order a row means that the number is taken, so n = 0 is the accepted answer here,
    // the reverse of the account and the history.
    void OrderRows(int n) {
        std::vector<std::vector<TValue>> rows(n, std::vector<TValue>{"001"});
        rec.Reply("GetVdNrSeqCtbl", Packet({{"NRSEQCTBLITCAPA"}}, std::move(rows)));
    }
};

TEST_F(Entries, TheGridIsAvailableForAProcessedOperationOnly) {
    Open({Debit()});
    EXPECT_TRUE(G().Enabled());
    EXPECT_FALSE(G().ReadOnly());
}

// ---- what each column lets through

struct KeyCase {
    const char* Name;
    int Column;
    const char* Typed;
    const char* InCell; ///< nullptr: the cell never opened
};

class EntryKeys : public Entries, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EntryKeys, EachColumnLetsThroughItsOwnCharacters) {
    const KeyCase& c = GetParam();
    Open({Debit()});
    TUser::SelectCell(G(), 0, c.Column);
    TUser::TypeInCell(G(), c.Typed);
    // A null InCell asks for a cell that never went into editing, which is different from an
    // editor that opened and stayed empty.
    if (c.InCell) {
        ASSERT_TRUE(G().EditorMode());
        EXPECT_EQ(G().InplaceEditor().Text(), c.InCell);
    } else {
        EXPECT_FALSE(G().EditorMode());
    }
}

// Of "-1a2.5,3" the sign and the letter are dropped, "12.5" is taken, the comma is refused as a
// second separator and the 3 still follows: "12.53". Of the eleven digits in the second case the
// first nine remain.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryKeys,
    ::testing::Values(KeyCase{"ValueDropsLettersSignsAndASecondSeparator", kValue, "-1a2.5,3",
                              "12.53"},
                      KeyCase{"ValueStopsAtNineCharacters", kValue, "12345678901", "123456789"},
                      KeyCase{"SideNeverTyped", kSide, "D", nullptr},
                      KeyCase{"OrderOfABrowsingListNeverTyped", kOrder, "2", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Entries, AValueWithAnotherSeparatorThanTheLocalesIsRefusedAndTheValueStays) {
    Open({Debit()});
    TUser::SelectCell(G(), 0, kValue);
    // The point passes the key filter, which accepts either separator, so it is the conversion on
    // commit that refuses it.
    TUser::TypeInCell(G(), "1.5");
    port.ExpectError("'1.5' não é um número válido.");
    Commit(G());
    EXPECT_EQ(E().FieldByName("VRCONTCTBLITC").AsFloat(), 150.0);
    // The refused text is still in the cell; three backspaces remove "1.5" before the value is
    // typed with the comma.
    TUser::TypeInCell(G(), "\b\b\b2,5");
    Commit(G());
    EXPECT_EQ(E().FieldByName("VRCONTCTBLITC").AsFloat(), 2.5);
}

TEST_F(Entries, TypingTheAccountOfANewEntryClearsItsValueHistoryAndNames) {
    Open({Debit()});
    InsertInGrid();
    // The fields are filled first, since they would otherwise be null from the insertion and the
    // test would prove nothing.
    for (const char* f : {"NMCONTCTBL", "CDHISTPADR", "DSHISTPADR"})
        E().FieldByName(f).SetAsString("x");
    E().FieldByName("VRCONTCTBLITC").SetAsFloat(10);
    TUser::SelectCell(G(), G().Row(), kAccount);
    // Nothing is committed afterwards: the typing itself has to clear the fields.
    TUser::TypeInCell(G(), "2");
    for (const char* f : {"NMCONTCTBL", "VRCONTCTBLITC", "CDHISTPADR", "DSHISTPADR"})
        EXPECT_TRUE(E().FieldByName(f).IsNull()) << f;
}

// ---- the checks

struct CheckCase {
    const char* Name;
    int Column;
    int Rows;
    const char* Error; ///< nullptr: accepted
};

class EntryChecks : public Entries, public ::testing::WithParamInterface<CheckCase> {};

// Types into one column of a new entry, leaves it, and compares the question sent to the server
// and the column where the cursor ends up.
TEST_P(EntryChecks, LeavingAColumnOfANewEntryAsksTheServer) {
    const CheckCase& c = GetParam();
    Open({Debit()});
    InsertInGrid();
    // Side and account are set directly because the account and history checks send them as
    // arguments.
    E().FieldByName("IDTIPOOPERCONT").SetAsString("C");
    E().FieldByName("CDCONTCTBL").SetAsString("1.1.01.001");
    TUser::SelectCell(G(), G().Row(), c.Column);
    // The account is typed into its picture; this one, whatever the shell's setting.
    E().FieldByName("CDCONTCTBL").SetEditMask("9.9.99.999;1;_");
    TUser::TypeInCell(G(), c.Column == kAccount ? "1101001" : "7");
    const char* method = c.Column == kOrder     ? "GetVdNrSeqCtbl"
                         : c.Column == kAccount ? "GetVdContCtbl"
                                                : "GetVdHistPadr";
    if (c.Column == kOrder)
        OrderRows(c.Rows);
    else if (c.Column == kAccount)
        AccountRows(c.Rows);
    else
        HistoryRows(c.Rows);
    // Has to be announced before the column is left, because the check runs within that move.
    if (c.Error)
        port.ExpectError(c.Error);
    // Any other column will do to leave the one checked; the order column itself is left for the
    // side.
    TUser::SelectCell(G(), G().Row(), c.Column == kOrder ? kSide : kOrder);
    const std::vector<TRemoteValue> args = ArgsOf(method);
    if (c.Column == kOrder)
        EXPECT_EQ(args, (std::vector<TRemoteValue>{T("01"), T("5"), T("3"), T("007")}));
    else if (c.Column == kHistory)
        EXPECT_EQ(args, (std::vector<TRemoteValue>{T("01"), T("C"), T("5"), T("3"), T("1.1.01.001"),
                                                   T("0007")}));
    else
        EXPECT_EQ(args,
                  (std::vector<TRemoteValue>{T("01"), T("C"), T("5"), T("3"), T("1.1.01.001")}));
    // Covers both outcomes: a refusal brings the cursor back to the checked column, an accepted
    // value lets it go.
    EXPECT_EQ(G().SelectedIndex() == c.Column, c.Error != nullptr);
    EXPECT_EQ(Busy(), std::vector<int>{});
}

// The order is accepted with no row found, while the account and the history need exactly one:
// none means unknown and two means ambiguous.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryChecks,
    ::testing::Values(CheckCase{"OrderFree", kOrder, 0, nullptr},
                      CheckCase{"OrderTaken", kOrder, 1, "Ordem já cadastrada."},
                      CheckCase{"AccountNone", kAccount, 0, "Conta Contábil não cadastrada."},
                      CheckCase{"AccountOne", kAccount, 1, nullptr},
                      CheckCase{"AccountTwo", kAccount, 2, "Conta Contábil já cadastrada."},
                      CheckCase{"HistoryNone", kHistory, 0, "Histórico Padrão não cadastrado."},
                      CheckCase{"HistoryOne", kHistory, 1, nullptr},
                      CheckCase{"HistoryTwo", kHistory, 2, "Histórico Padrão já cadastrado."}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- before the post

struct PostCase {
    const char* Name;
    const char* Cleared; ///< the field left empty
    const char* Error;
    /// The checks asked before the refusal; moving the focus to a later column leaves the
    /// order column, whose check then runs again.
    std::size_t Calls;
};

class EntryPost : public Entries, public ::testing::WithParamInterface<PostCase> {};

TEST_P(EntryPost, AnIncompleteEntryIsRefusedInOrder) {
    const PostCase& c = GetParam();
    Open({});
    // These answers would pass the order, account and history checks, so whatever refuses the post
    // is the cleared field.
    rec.Always("GetVdNrSeqCtbl", Answer(Packet({{"NRSEQCTBLITCAPA"}}, {})));
    rec.Always("GetVdContCtbl",
               Answer(CodeRows("CDCONTCTBL", "NMCONTCTBL", {{"1.1.01", "Caixa"}})));
    rec.Always("GetVdHistPadr",
               Answer(CodeRows("CDHISTPADR", "DSHISTPADR", {{"0001", "Transferência"}})));
    E().Insert();
    E().FieldByName("NRSEQCTBLITCAPA").SetAsString("1");
    E().FieldByName("IDTIPOOPERCONT").SetAsString("D");
    E().FieldByName("CDCONTCTBL").SetAsString("1.1.01");
    // Zero counts as a value: the History case keeps it and still gets as far as the history's
    // message. Just a null value is refused.
    E().FieldByName("VRCONTCTBLITC").SetAsFloat(0);
    E().FieldByName("CDHISTPADR").SetAsString("1");
    // Cleared last, so that the entry lacks exactly this one field.
    E().FieldByName(c.Cleared).Clear();
    port.ExpectError(c.Error);
    EXPECT_THROW(E().Post(), std::exception);
    // The refused entry stays open in Insert, with its other fields still there to be completed.
    EXPECT_EQ(E().State(), TDataSetState::Insert);
    // For the missing value the three calls are order, account, and the order again when the focus
    // moves on to the value column. A missing order is refused before the server is asked.
    EXPECT_EQ(rec.Calls().size(), c.Calls) << ::testing::PrintToString(Methods());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryPost,
    ::testing::Values(PostCase{"Order", "NRSEQCTBLITCAPA", "Ordem deve ser inforamda.", 0},
                      PostCase{"Side", "IDTIPOOPERCONT", "Tipo de Conta deve ser informado.", 2},
                      PostCase{"Account", "CDCONTCTBL", "Conta Contábil deve ser informada.", 2},
                      PostCase{"Value", "VRCONTCTBLITC", "Valor deve ser informado", 3},
                      PostCase{"History", "CDHISTPADR", "Histórico Padrão deve ser informado.", 3}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Entries, APostedEntryIsSentAloneAndARefusedOneGoesWithTheNext) {
    Open({Debit(), Debit()});
    rec.Always("GetVdContCtbl",
               Answer(CodeRows("CDCONTCTBL", "NMCONTCTBL", {{"1.1.01", "Caixa"}})));
    rec.Always("GetVdHistPadr",
               Answer(CodeRows("CDHISTPADR", "DSHISTPADR", {{"0001", "Transferência"}})));
    TUser::SelectCell(G(), 0, kValue);
    TUser::TypeInCell(G(), "\b\b\b\b\b\b99");
    rec.Fail("SetCtblItCapaoper", 1, "Lote fechado");
    port.ExpectError("Lote fechado");
    TUser::PressKey(G(), vk::Down); // a modified entry posts when the cursor leaves it
    // The refused change stays in the local log, which is why the next sending carries it along.
    EXPECT_EQ(E().ChangeCount(), 1);
    EXPECT_EQ(Methods(),
              (std::vector<std::string>{"GetVdContCtbl", "GetVdHistPadr", "SetCtblItCapaoper"}))
        << "an unchanged order is not asked about";
    EXPECT_EQ(Busy(), std::vector<int>{1});

    TUser::SelectCell(G(), 1, kValue);
    // Forgets the first sending, so that ArgsOf below finds the change set sent by the delete.
    rec.ClearRecord();
    port.ExpectMessage(S->msgMensagensPadroes->Msg("Excl"), TMsgIcon::Confirmation, mrYes);
    rec.Reply("SetCtblItCapaoper", TRemoteValue());
    TUser::Click(*S->sbtExcluir);
    const TSent sent = Sent(ArgsOf("SetCtblItCapaoper").at(0));
    // The refused update comes first and the deletion after it, in the order in which they were
    // made. Once the server accepts them the log is empty.
    EXPECT_EQ(sent.Ops(), (std::vector<TChange::Op>{TChange::Op::Update, TChange::Op::Delete}));
    EXPECT_EQ(E().ChangeCount(), 0);
}

// ---- lookups and drawing

TEST_F(Entries, TheHistoryLookupNeedsAnAccount) {
    Open({Debit()});
    InsertInGrid();
    // With the side given, the account is the first thing missing. The lookup then asks the server
    // nothing and moves the cursor to the account column.
    E().FieldByName("IDTIPOOPERCONT").SetAsString("C");
    TUser::SelectCell(G(), G().Row(), kHistory);
    port.ExpectError("Conta Contábil deve ser informada.");
    TUser::PressEditButton(G());
    EXPECT_TRUE(Methods().empty());
    EXPECT_EQ(G().SelectedIndex(), kAccount);
}

TEST_F(Entries, TheFirstEntryStartsFromTheAccountLookup) {
    Open({});
    TUser::Focus(G());
    // Two tabs lead from the order column past the side to the account.
    TUser::PressKey(G(), vk::Tab);
    TUser::PressKey(G(), vk::Tab);
    ASSERT_EQ(G().SelectedIndex(), kAccount);
    EXPECT_FALSE(G().HasOption(dgEditing)) << "an empty list types nothing";
    port.ExpectError("Tipo de Conta deve ser informado.");
    // In an empty list the button itself starts the entry. The side is still missing, so instead
    // of a lookup the cursor goes to the side column.
    TUser::PressEditButton(G());
    EXPECT_EQ(E().State(), TDataSetState::Insert);
    EXPECT_EQ(G().SelectedIndex(), kSide);
    TUser::ChoosePick(G(), "Débito");
    TUser::SelectCell(G(), G().Row(), kAccount);
    EXPECT_EQ(E().FieldByName("IDTIPOOPERCONT").AsString(), "D");

    rec.Reply("GetContCtbl", CodeRows("CDCONTCTBL", "NMCONTCTBL", {{"1.1.01", "Caixa"}}));
    // Returning true accepts the lookup on its current row, here the one account supplied, whose
    // code and name are then copied into the entry.
    port.ExpectLookup("Conta Contábil", [](TDataSet&) { return true; });
    TUser::PressEditButton(G());
    EXPECT_EQ(ArgsOf("GetContCtbl"), (std::vector<TRemoteValue>{T("01"), T("D"), T("5"), T("3")}));
    EXPECT_EQ(E().FieldByName("CDCONTCTBL").AsString(), "1.1.01");
    EXPECT_EQ(E().FieldByName("NMCONTCTBL").AsString(), "Caixa");
}

TEST_F(Entries, AccountAndHistoryColumnsShowNames) {
    TEntry noAccount = Debit();
    // An entry without an account shows that the history's name is drawn independently of it.
    noAccount.Account.clear();
    Open({Debit(), noAccount});
    TCanvas& canvas = G().Paint();
    // A cell may be drawn more than once in a paint, and what comes last covers the rest, so the
    // last text in the cell's rectangle is what the operator sees. An empty result means that no
    // text was drawn there.
    auto last = [&](int row, int col) {
        std::string text;
        for (const TCanvasOp& op : canvas.Ops())
            if (op.Op == TCanvasOp::Kind::TextRect && op.Rect == G().CellRect(row, col))
                text = op.Text;
        return text;
    };
    EXPECT_EQ(last(0, kAccount), "Caixa");
    EXPECT_EQ(last(0, kHistory), "Transferência de grupo");
    EXPECT_EQ(last(1, kHistory), "Transferência de grupo");
    EXPECT_EQ(last(1, kSide), "Débito");
}

} // namespace
