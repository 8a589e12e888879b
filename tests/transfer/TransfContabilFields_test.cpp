// The field control: the layouts the operation kind selects, while a new operation is typed and
// for a stored one.

#include "tests/transfer/TransfOperationSteps.h"

using namespace plat;
using namespace transftest;

namespace {

// Captures the controls whose binding, colour or enabling depends on the operation kind as plain
// values, and compares them with three expected layouts: neutral, transfer and revaluation. Layout
// takes the snapshot from the live form, ExpectLayout compares it member by member, and Browsed
// derives the stored-operation variant, so each set of bindings is written once. The tests reach
// the layouts by typing a type into a new operation and by loading a stored one, and they also
// watch the static Cli_zep00700::StSetTipo, which both tests set themselves.
struct TLayoutView {
    bool GroupEnabled;
    TColor GroupColor;
    std::string GroupField, NameField, MonthsField, ClosingField, LifeField, OldLifeField;
    bool ClosingEnabled, LifeEnabled, ValueEnabled;
};

/// What the operator can type into (once the page is shown), colours and bindings.
TLayoutView Layout(const TfrmTransfContabil& s) {
    // The list is positional and must follow the member order of TLayoutView; two swapped strings
    // or flags would still compile.
    return {s.dbeCdNovoGrupo->EnabledInParents(),
            s.dbeCdNovoGrupo->Color(),
            s.dbeCdNovoGrupo->DataField(),
            s.dbeNmNovoGruboBem->DataField(),
            s.dbeNovoMeses->DataField(),
            s.cbbTpOper->DataField(),
            s.dbeVdUtil->DataField(),
            s.dbeVdUtilAnt->DataField(),
            s.cbbTpOper->EnabledInParents(),
            s.dbeVdUtil->EnabledInParents(),
            s.dbeVrRes->EnabledInParents()};
}

/// A stored operation shows the same layout with nothing to type into.
TLayoutView Browsed(TLayoutView v) {
    // Only the flags change, on a by-value copy. Colour and bindings stay, so a browsed transfer
    // is still expected to show clInfoBk on its disabled group.
    v.GroupEnabled = v.ClosingEnabled = v.LifeEnabled = v.ValueEnabled = false;
    return v;
}

void ExpectLayout(const TfrmTransfContabil& s, const TLayoutView& want, const char* when) {
    const TLayoutView got = Layout(s);
    EXPECT_EQ(got.GroupEnabled, want.GroupEnabled) << when;
    EXPECT_EQ(got.GroupColor, want.GroupColor) << when;
    EXPECT_EQ(got.GroupField, want.GroupField) << when;
    EXPECT_EQ(got.NameField, want.NameField) << when;
    EXPECT_EQ(got.MonthsField, want.MonthsField) << when;
    EXPECT_EQ(got.ClosingField, want.ClosingField) << when;
    EXPECT_EQ(got.LifeField, want.LifeField) << when;
    EXPECT_EQ(got.OldLifeField, want.OldLifeField) << when;
    EXPECT_EQ(got.ClosingEnabled, want.ClosingEnabled) << when;
    EXPECT_EQ(got.LifeEnabled, want.LifeEnabled) << when;
    EXPECT_EQ(got.ValueEnabled, want.ValueEnabled) << when;
}

const TLayoutView kNeutral{false, clBtnFace, "", "", "", "", "", "", false, false, false};
const TLayoutView kTransfer{
    true,  clInfoBk, "CDGRUPOITCNOVO", "NMGRUPONOVO", "QTMESDEPITCNOVO", "", "", "", false,
    false, false};
// The group boxes show the old group here. QTMESDEPITCNOVO moves from dbeNovoMeses, its place in a
// transfer, to dbeVdUtil.
const TLayoutView kRevaluation{false,
                               clBtnFace,
                               "CDGRUPOITCANTE",
                               "NMGRUPOANTE",
                               "",
                               "IDTIPOFECHAOPER",
                               "QTMESDEPITCNOVO",
                               "QTMESDEPITCANTE",
                               true,
                               true,
                               true};

using Layouts = TOperationSteps;

TEST_F(Layouts, FollowTheTypeChosenWhileInsertingAndRecordItsKind) {
    LoadList({{"5", "42", "06"}});
    ExpectLayout(*S, Browsed(kRevaluation), "browsing a stored revaluation");
    Cli_zep00700::StSetTipo = "TC";
    StartNew();
    ExpectLayout(*S, kNeutral, "before a type is chosen");
    // The unbound box must not keep the group code of the operation browsed before.
    EXPECT_EQ(S->dbeCdNovoGrupo->Text(), "");

    rec.Always("GetTipoOperac", Answer(TypePacket("000001")));
    TUser::Type(*S->dbeCdTipoOper, "1");
    TUser::Focus(*S->dbeCdMotivoOper);
    ExpectLayout(*S, kTransfer, "a transfer type");
    EXPECT_EQ(Cli_zep00700::StSetTipo, "TC");

    rec.Always("GetTipoOperac", Answer(TypePacket("000002")));
    // Leaving the field padded "1" to "000001", so one backspace and "2" give "000002".
    TUser::Type(*S->dbeCdTipoOper, "\b2");
    TUser::Focus(*S->dbeCdMotivoOper);
    ExpectLayout(*S, kRevaluation, "then a revaluation type");
    EXPECT_EQ(Cli_zep00700::StSetTipo, "R");
    EXPECT_EQ(S->cbbTpOper->Color(), clInfoBk);
    EXPECT_EQ(S->dbeVdUtil->Color(), clWindow);
}

TEST_F(Layouts, AStoredTransferBindsBothParameterPanelsAndLeavesTheInsertedKind) {
    // Seeded with the opposite of the stored transfer, so a write during loading would show.
    Cli_zep00700::StSetTipo = "R";
    LoadList({{"5", "42", "09"}});
    ExpectLayout(*S, Browsed(kTransfer), "browsing a stored transfer");
    EXPECT_EQ(S->dbeAtualMeses->DataField(), "QTMESDEPITCANTE");
    EXPECT_EQ(S->dbeTaxaAnual->DataField(), "");
    EXPECT_EQ(Cli_zep00700::StSetTipo, "R") << "a stored operation never changes it";
}

} // namespace
