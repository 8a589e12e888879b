// The especificação lines of an item: typing in the grid, the code check, the post and delete
// that each reach the server as a change set of their own, the lookup and the load command.

#include "tests/catalog/LoadedCatalogs.h"
#include "tests/transfer/TransfLinePages.h"

using namespace plat;
using namespace transftest;

namespace {

// Positions of the grid's columns. The code can be typed on a new line alone, the kind not at all,
// and the value column takes what the line's kind allows.
constexpr int kCode = 0, kKind = 1, kValue = 2;

// Each of the three sample lines carries a text, a date and a number at once, whatever its kind,
// so a test can see which of them an edit clears. The kinds are "01" for a date, "02" for a number
// and "03" for a text.
TCharacteristicLine DateLine() {
    return {"000001", "Data da vistoria", "01", "nota", TValue(Day(2004, 1, 2)), "7"};
}
TCharacteristicLine NumberLine() {
    return {"000002", "Potência", "02", "nota", TValue(Day(2004, 1, 2)), "7"};
}
TCharacteristicLine TextLine() {
    return {"000003", "Observação", "03", "nota", TValue(Day(2004, 1, 2)), "7"};
}

// The rows are all alike because the check goes by their number; name and kind are there to be
// copied when there is just one.
TRemoteValue VdCharacteristicRows(int n) {
    std::vector<std::vector<TValue>> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({"000012", "Cor", "03"});
    return Packet({{"CDESPECIFICABEM"}, {"NMESPECIFICABEM"}, {"IDESPECIFICABEM"}}, std::move(rows));
}

class CharacteristicLines : public TLinePages {
protected:
    TDBGrid& G() { return *S->dbgEspecificacao; }
    TClientDataSet& L() { return *S->cdsEspecOperaBem; }
    void Open(const std::vector<TCharacteristicLine>& lines) {
        OpenPage(*S->tshEspecificacao, CharacteristicLinesPacket(lines));
    }
    /// A new line through the include command: the focus goes to its code.
    void Include() {
        TUser::Click(*S->sbtIncluir);
        // A failed ASSERT here leaves this helper and not the test calling it, which then goes on
        // with the wrong cell.
        ASSERT_EQ(Focused(), &G());
        ASSERT_EQ(G().SelectedIndex(), kCode);
        ASSERT_TRUE(G().HasOption(dgEditing)) << "the new line's code is typed";
    }
};

// ---- what each column lets through

struct KeyCase {
    const char* Name;
    TCharacteristicLine Line;
    bool NewLine;
    int Column;
    const char* Typed;
    const char* InCell; ///< the cell's text while typing; nullptr: the cell never opened
};

class CharacteristicKeys : public CharacteristicLines,
                           public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CharacteristicKeys, EachColumnAndKindLetsThroughItsOwnCharacters) {
    const KeyCase& c = GetParam();
    Open({c.Line});
    if (c.NewLine)
        Include();
    TUser::SelectCell(G(), G().Row(), c.Column);
    TUser::TypeInCell(G(), c.Typed);
    if (c.InCell) {
        ASSERT_TRUE(G().EditorMode());
        EXPECT_EQ(G().InplaceEditor().Text(), c.InCell);
    } else {
        EXPECT_FALSE(G().EditorMode());
    }
}

// The filter keeps the first separator of either sort and drops later ones: in "1a,5.2-" the
// letter, the point and the minus go, which leaves "1,52", while "1.5,2" becomes "1.52". Whether
// that separator suits the locale is decided at the commit.
INSTANTIATE_TEST_SUITE_P(
    CharacteristicLines, CharacteristicKeys,
    ::testing::Values(KeyCase{"NumberDropsLettersAndASecondSeparator", NumberLine(), false, kValue,
                              "1a,5.2-", "1,52"},
                      KeyCase{"NumberPointFirst", NumberLine(), false, kValue, "1.5,2", "1.52"},
                      KeyCase{"NumberStopsAfterTenCharacters", NumberLine(), false, kValue,
                              "123456789012", "1234567890"},
                      KeyCase{"DateTakesDigitsAndSlashesInItsMask", DateLine(), false, kValue,
                              "12a/05/2004", "12/05/2004"},
                      KeyCase{"TextTakesEverything", TextLine(), false, kValue, "a-b,c.", "a-b,c."},
                      KeyCase{"KindNeverTyped", TextLine(), false, kKind, "03", nullptr},
                      KeyCase{"CodeOfAnExistingLineNeverTyped", TextLine(), false, kCode, "12",
                              nullptr},
                      KeyCase{"CodeOfANewLineTakesDigits", TextLine(), true, kCode, "1a2-", "12"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- the value column's conversions

TEST_F(CharacteristicLines, ADateWithSlashesIsStoredAndClearsTheOtherValues) {
    Open({DateLine()});
    TUser::SelectCell(G(), 0, kValue);
    TUser::TypeInCell(G(), "12/05/2004");
    Commit(G());
    // The day comes first: 12/05 is 12 May. The line began with "nota" and 7 as well, and storing
    // one kind of value empties the other two.
    EXPECT_EQ(L().FieldByName("DTESPECITCAPAOP").AsDateTime(), Day(2004, 5, 12));
    EXPECT_TRUE(L().FieldByName("DSESPECITCAPAOP").IsNull());
    EXPECT_TRUE(L().FieldByName("VRESPECITCAPAOP").IsNull());
    EXPECT_EQ(L().FieldByName("VALOR").Text(), "12/05/2004");
}

TEST_F(CharacteristicLines, AnImpossibleDateIsRefusedAndTheDateStays) {
    Open({DateLine()});
    TUser::SelectCell(G(), 0, kValue);
    // Typed without slashes, this is 31 February 2004, a day that does not exist.
    TUser::TypeInCell(G(), "31022004");
    port.ExpectError("Data inválida.");
    Commit(G());
    EXPECT_EQ(L().FieldByName("DTESPECITCAPAOP").AsDateTime(), Day(2004, 1, 2));
    // The text is still there too, so the other values are not cleared until the new one has been
    // accepted.
    EXPECT_EQ(L().FieldByName("DSESPECITCAPAOP").AsString(), "nota");
}

TEST_F(CharacteristicLines, ANumberIsStoredInItsPlainFormAndClearingItClearsOnlyTheNumber) {
    Open({NumberLine()});
    TUser::SelectCell(G(), 0, kValue);
    TUser::TypeInCell(G(), "1,50");
    Commit(G());
    EXPECT_EQ(L().FieldByName("VRESPECITCAPAOP").AsString(), "1,5");
    EXPECT_TRUE(L().FieldByName("DSESPECITCAPAOP").IsNull());
    EXPECT_TRUE(L().FieldByName("DTESPECITCAPAOP").IsNull());

    // Puts a text back, since the number just stored had cleared it; emptying the number must
    // leave it alone.
    L().FieldByName("DSESPECITCAPAOP").SetAsString("nota");
    TUser::TypeInCell(G(), "\b\b\b\b");
    Commit(G());
    EXPECT_TRUE(L().FieldByName("VRESPECITCAPAOP").IsNull());
    EXPECT_EQ(L().FieldByName("DSESPECITCAPAOP").AsString(), "nota");
}

TEST_F(CharacteristicLines, ANumberWithAnotherSeparatorThanTheLocalesIsRefusedAndTheNumberStays) {
    Open({NumberLine()});
    TUser::SelectCell(G(), 0, kValue);
    // The point gets past the key filter, as it is the first separator, and is refused at the
    // commit because the locale uses a comma.
    TUser::TypeInCell(G(), "1.5");
    port.ExpectError("'1.5' não é um número válido.");
    Commit(G());
    EXPECT_EQ(L().FieldByName("VRESPECITCAPAOP").AsString(), "7");
    EXPECT_EQ(L().FieldByName("DSESPECITCAPAOP").AsString(), "nota");
}

TEST_F(CharacteristicLines, ANumberLongerThanItsFieldIsRefusedNeverCut) {
    Open({NumberLine()});
    TUser::SelectCell(G(), 0, kValue);
    // Ten characters is what the cell lets through, so the length has to be checked again at the
    // commit; cutting the number to fit would store a different value.
    TUser::TypeInCell(G(), "1234567890");
    port.ExpectError(zeptest::TransferMsg().MsgFormat("VALOR_TAM", {"1234567890", "9", "9"}));
    Commit(G());
    EXPECT_EQ(L().FieldByName("VRESPECITCAPAOP").AsString(), "7");
    // One backspace for each character typed before, then a number of nine characters. It is small
    // enough that a general number format would write it as 1E-7.
    TUser::TypeInCell(G(), "\b\b\b\b\b\b\b\b\b\b0,0000001");
    Commit(G());
    EXPECT_EQ(L().FieldByName("VRESPECITCAPAOP").AsString(), "0,0000001") << "never an exponent";
}

// ---- the code check

struct CodeCase {
    const char* Name;
    int Rows;
    const char* Error; ///< nullptr: accepted, name and kind copied
};

class CharacteristicCode : public CharacteristicLines,
                           public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CharacteristicCode, LeavingTheCodeOfANewLineAsksTheServerWithTheAdjustedCode) {
    const CodeCase& c = GetParam();
    Open({});
    Include();
    TUser::TypeInCell(G(), "12");
    rec.Reply("GetVdEspec", VdCharacteristicRows(c.Rows));
    if (c.Error)
        port.ExpectError(c.Error);
    TUser::PressKey(G(), vk::Tab);
    EXPECT_EQ(ArgsOf("GetVdEspec"),
              (std::vector<TRemoteValue>{T("01"), T("000012"), T("5"), T("3"), T("000001")}));
    EXPECT_EQ(Busy(), std::vector<int>{}) << "no busy indication for a check";
    if (c.Error) {
        EXPECT_EQ(G().SelectedIndex(), kCode) << "the code column cannot be left";
    } else {
        // The field holds the kind as a code, "03" in the reply; its display text is the word.
        EXPECT_EQ(L().FieldByName("NMESPECIFICABEM").AsString(), "Cor");
        EXPECT_EQ(L().FieldByName("IDESPECIFICABEM").Text(), "Texto");
        EXPECT_EQ(G().SelectedIndex(), kKind);
    }
}

// One row is the only good answer: none means the code is unknown, and two are reported as already
// registered.
INSTANTIATE_TEST_SUITE_P(CharacteristicLines, CharacteristicCode,
                         ::testing::Values(CodeCase{"NoRow", 0, "Especificação não cadastrada."},
                                           CodeCase{"OneRow", 1, nullptr},
                                           CodeCase{"TwoRows", 2, "Especificação já cadastrada."}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CharacteristicLines, LeavingAnEmptyCodeAsksNothingAndPostingItIsRefused) {
    Open({});
    Include();
    // Tab lets the empty code pass without a question; the refusal waits until the line is posted.
    TUser::PressKey(G(), vk::Tab);
    EXPECT_TRUE(Methods().empty());
    port.ExpectError("Especificação deve ser informada.");
    TUser::Click(*S->sbtConfirmar);
    // The refused post leaves the line in insertion, so the operator can still type the code or
    // give the line up.
    EXPECT_EQ(L().State(), TDataSetState::Insert);
    EXPECT_TRUE(Methods().empty());
}

TEST_F(CharacteristicLines, EscapeLeavesANewLineThatNothingWasTypedInAndF2OpensTheLookup) {
    Open({});
    Include();
    ASSERT_EQ(L().State(), TDataSetState::Insert);
    ASSERT_EQ(G().SelectedIndex(), kCode);
    int lookups = 0;
    // Replaces the screen's handler, so F2 is counted and no lookup opens.
    G().OnEditButtonClick = [&](TControl&) { ++lookups; };
    TUser::PressKey(G(), vk::F2);
    EXPECT_EQ(lookups, 1);
    TUser::PressKey(G(), vk::Escape);
    EXPECT_EQ(L().State(), TDataSetState::Browse);
    EXPECT_EQ(L().RecordCount(), 0);
    EXPECT_TRUE(Methods().empty());
}

// ---- post and delete

TEST_F(CharacteristicLines, AnEditedValueIsPostedAndSentAsItsOwnChangeSet) {
    Open({TextLine()});
    TUser::SelectCell(G(), 0, kValue);
    TUser::TypeInCell(G(), "azul");
    // The unchanged code is still asked about, and accepted whatever the reply.
    rec.Reply("GetVdEspec", VdCharacteristicRows(0));
    rec.Reply("SetEspecOperaBem", TRemoteValue());
    TUser::MoveRow(G(), 1); // past the last line: the modified line posts first
    // The order matters: the code is checked before the line is posted, and the send follows the
    // post.
    EXPECT_EQ(Methods(), (std::vector<std::string>{"GetVdEspec", "SetEspecOperaBem"}));
    EXPECT_EQ(Busy(), std::vector<int>{1});
    const TSent sent = Sent(ArgsOf("SetEspecOperaBem").at(0));
    EXPECT_EQ(sent.Packet.Changes.size(), 1u);
    EXPECT_EQ(sent("DSESPECITCAPAOP"), TValue("azul"));
    EXPECT_EQ(sent("IDSIMULOPERABEM"), TValue("R"));
    // The operator's code and name are those of the login and are stamped on the change before it
    // goes.
    EXPECT_EQ(sent("CDOPEATUESPOPER"), TValue("OPER01"));
    EXPECT_EQ(sent("OPERATU"), TValue("Operador Um"));
    EXPECT_EQ(L().ChangeCount(), 0) << "merged after the server took it";
    EXPECT_FALSE(G().HasOption(dgEditing)) << "no typing until a cell is chosen again";
}

TEST_F(CharacteristicLines, AValueOfTheLinesKindIsRequired) {
    std::vector<TCharacteristicLine> lines{DateLine(), NumberLine(), TextLine()};
    // Empties all three, so that no line has a value of its kind.
    for (TCharacteristicLine& l : lines)
        l.Text = l.Date = l.Number = TValue();
    Open(lines);
    rec.Always("GetVdEspec", Answer(VdCharacteristicRows(1)));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        TUser::SelectCell(G(), row, kValue);
        // Edit state with no change made is enough for the confirm to try a post.
        L().Edit();
        port.ExpectError("Valor deve ser informado");
        TUser::Click(*S->sbtConfirmar);
        EXPECT_EQ(L().State(), TDataSetState::Edit);
        // Gives the refused edit up; otherwise moving to the next row would try to post it again.
        L().Cancel();
    }
    EXPECT_EQ(rec.Calls().size(), 3u) << "the code is checked before the value";
}

TEST_F(CharacteristicLines, ARefusedSendStaysInTheLogAndGoesWithTheNextOne) {
    Open({TextLine(), NumberLine()});
    rec.Always("GetVdEspec", Answer(VdCharacteristicRows(1)));
    TUser::SelectCell(G(), 0, kValue);
    TUser::TypeInCell(G(), "azul");
    rec.Fail("SetEspecOperaBem", 1, "Falha ao gravar");
    port.ExpectError("Falha ao gravar");
    TUser::MoveRow(G(), 1);
    // The post stands locally although the server refused the send, so the change stays in the
    // log.
    EXPECT_EQ(L().ChangeCount(), 1);
    EXPECT_EQ(port.BusyDepth(), 0);
    TUser::SelectCell(G(), 1, kValue);

    port.ExpectMessage(S->msgMensagensPadroes->Msg("Excl"), TMsgIcon::Confirmation, mrYes);
    rec.Reply("SetEspecOperaBem", TRemoteValue());
    // Forgets the failed send, so ArgsOf finds the next one; the reply queued above stays.
    rec.ClearRecord();
    TUser::Click(*S->sbtExcluir);
    const TSent sent = Sent(ArgsOf("SetEspecOperaBem").at(0));
    // The delete of the second line takes the earlier update along, in the order they were made.
    EXPECT_EQ(sent.Ops(), (std::vector<TChange::Op>{TChange::Op::Update, TChange::Op::Delete}));
    EXPECT_EQ(L().ChangeCount(), 0);
    EXPECT_EQ(L().RecordCount(), 1);
}

// ---- lookup and drawing

TEST_F(CharacteristicLines, TheLookupFillsANewLineAndDoesNothingOnAnExistingOne) {
    // The lookup reads the shared database and not the server. It needs the characteristic itself
    // and its link to an operation type.
    db->ExecScript(R"(
INSERT INTO ESPECIFICABEM (CDEMPRESA, CDESPECIFICABEM, NMESPECIFICABEM, IDESPECIFICABEM)
  VALUES ('01', '000012', 'Cor', '03');
INSERT INTO ESPECTIPOOPER (CDEMPRESA, CDTIPOOPERBEM, CDESPECIFICABEM)
  VALUES ('01', '000001', '000012');
)");
    Open({TextLine()});
    TUser::SelectCell(G(), 0, kCode);
    TUser::PressEditButton(G()); // an existing line: nothing opens

    Include();
    port.ExpectLookup("Especificação", [](TDataSet& rows) {
        EXPECT_EQ(rows.RecordCount(), 1);
        return true;
    });
    TUser::PressKey(G(), vk::Return, {false, true, false}); // Ctrl+Return: the cell's button
    EXPECT_EQ(L().State(), TDataSetState::Insert);
    EXPECT_EQ(L().FieldByName("CDESPECIFICABEM").AsString(), "000012");
    EXPECT_EQ(L().FieldByName("NMESPECIFICABEM").AsString(), "Cor");
    EXPECT_EQ(L().FieldByName("IDESPECIFICABEM").AsString(), "03");
}

TEST_F(CharacteristicLines, TheCodeColumnShowsTheCharacteristicsName) {
    Open({TextLine(), NumberLine()});
    TCanvas& canvas = G().Paint();
    const TCanvasOp* last = nullptr; // what is drawn last shows
    // Goes through all that was drawn and keeps the last text whose rectangle is exactly the code
    // cell of the second line, since later drawing covers earlier.
    for (const TCanvasOp& op : canvas.Ops())
        if (op.Op == TCanvasOp::Kind::TextRect && op.Rect == G().CellRect(1, kCode))
            last = &op;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Text, "Potência");
    EXPECT_EQ(last->X, last->Rect.Left + 2);
    EXPECT_EQ(last->Y, last->Rect.Top + 2);
}

// ---- the load command

TEST_F(CharacteristicLines, TheLoadCommandLoadsReadsBackAndSaysSo) {
    Open({});
    // The load itself brings no lines back, so they are read with a second call, after it.
    rec.Reply("SetCarregaEspec", TRemoteValue());
    rec.Reply("GetEspecItCapaOper", CharacteristicLinesPacket({TextLine()}));
    port.ExpectMessage("Especificação carregada com sucesso.", TMsgIcon::Information);
    TUser::PressKey(G(), vk::Char('A'), {false, true, false}); // Ctrl+A
    EXPECT_EQ(Methods(), (std::vector<std::string>{"SetCarregaEspec", "GetEspecItCapaOper"}));
    EXPECT_EQ(ArgsOf("SetCarregaEspec"),
              (std::vector<TRemoteValue>{T("000001"), T("01"), T("5"), T("3"), T("OPER01")}));
    EXPECT_EQ(Busy(), (std::vector<int>{1, 6}));
    EXPECT_EQ(L().RecordCount(), 1);
    EXPECT_EQ(Focused(), &G());
}

TEST_F(CharacteristicLines, OnTheDataPageTheLoadCommandDoesNotReadTheLinesBack) {
    Open({});
    TUser::ChangePage(*S->pgcDadosOper, *S->tshDadosOperacao);
    rec.ClearRecord();
    rec.Reply("SetCarregaEspec", TRemoteValue());
    port.ExpectMessage("Especificação carregada com sucesso.", TMsgIcon::Information);
    S->sbtCarregarEspec->Click();
    // The grid's page is not the current one here, so no read-back is made and no reply for one is
    // queued.
    EXPECT_EQ(Methods(), std::vector<std::string>{"SetCarregaEspec"});
}

TEST_F(CharacteristicLines, AFailedLoadShowsNoSuccess) {
    Open({});
    rec.Fail("SetCarregaEspec", 1, "Tipo sem especificações");
    // The one message scripted is the server's error: neither the success message nor the
    // read-back may follow.
    port.ExpectError("Tipo sem especificações");
    TUser::Click(*S->sbtCarregarEspec);
    EXPECT_EQ(Methods(), std::vector<std::string>{"SetCarregaEspec"});
}

} // namespace
