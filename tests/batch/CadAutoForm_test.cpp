// The batch screen's form description: how it lays out at its design size, group beside group
// as the operator reads it.

#include "tests/batch/CadAutoScreenFixture.h"
#include "tests/support/FormLayout.h"

using namespace plat;
using namespace batchtest;
using namespace zeptest::layout;

namespace {

class CadAutoForm : public TCadAutoTest {
protected:
    CadAutoForm() { Open(); }
};

TEST_F(CadAutoForm, LaysOutWithoutOverlapsInsideItsDesignSizeInReadingOrder) {
    EXPECT_EQ(B->Bounds(), (TBounds{200, 120, 784, 470}));
    EXPECT_EQ(LayoutFaults(*B), "");
    const TLayout layout(*B);
    auto at = [&](const TControl* c) {
        // In the form's coordinates: each parent's place added up.
        TRect r = layout.Of(c);
        for (const TControl* p = c->Parent(); p && p != B; p = p->Parent()) {
            const TRect& o = layout.Of(p);
            r = {r.Left + o.Left, r.Top + o.Top, r.Right + o.Left, r.Bottom + o.Top};
        }
        return r;
    };

    // The three framed groups side by side, in the order groups, branches, assets.
    const TRect g = at(B->grbGrupoBem), f = at(B->grbFilial), a = at(B->grbBem);
    EXPECT_EQ(g.Top, f.Top);
    EXPECT_EQ(f.Top, a.Top);
    EXPECT_LE(g.Right, f.Left);
    EXPECT_LE(f.Right, a.Left);
    EXPECT_EQ(B->grbGrupoBem->Caption(), "Grupo de Bem");
    EXPECT_EQ(B->grbFilial->Caption(), "Filial");
    EXPECT_EQ(B->grbBem->Caption(), "Bem");
    // The operation data beside them; the new parameters below both; the observations last.
    const TRect d = at(B->grbDadosOper), n = at(B->grbNovosParam), o = at(B->grbObservacao);
    EXPECT_LE(a.Right, d.Left);
    EXPECT_EQ(d.Top, g.Top);
    EXPECT_GE(n.Top, std::max(g.Bottom, d.Bottom));
    EXPECT_GE(o.Top, n.Bottom);
    EXPECT_TRUE(n.Left <= g.Left && n.Right >= d.Right) << "the new parameters span the width";
    EXPECT_EQ(B->grbNovosParam->Caption(), "Informe os novos parâmetros do bem");
    EXPECT_EQ(B->grbObservacao->Caption(), "Observações da Operação");
    // The transfer's panel on the left of the revaluation's box, inside the new parameters.
    const TRect t = at(B->PanTransfCont), r = at(B->grbReavalia);
    EXPECT_LE(t.Right, r.Left);
    EXPECT_EQ(B->grbReavalia->Caption(), "Dados para reavaliação");
    // The command column on the right of the work area, the screen code whole in it.
    EXPECT_GE(at(B->panBotoes).Left, d.Right);
    EXPECT_EQ(B->lblCodTela->Parent(), B->panBotoes);
    EXPECT_EQ(B->lblCodTela->Caption(), "ZEP00701");
    EXPECT_TRUE(CaptionFits(*B->lblCodTela, layout))
        << Describe(B->lblCodTela, layout.Of(B->lblCodTela));

    // Each lookup follows its field on its row ("Lista" for the selection's).
    for (const auto& c : B->Components()) {
        TWinControl* associate = nullptr;
        if (auto* p = dynamic_cast<TBtnPesquisa*>(c.get()))
            associate = p->Associate();
        else if (auto* l = dynamic_cast<TBtnLista*>(c.get()))
            associate = l->Associate();
        else
            continue;
        auto* b = static_cast<TControl*>(c.get());
        ASSERT_NE(associate, nullptr) << b->Name();
        EXPECT_EQ(b->Parent(), associate->Parent()) << b->Name();
        const TRect& br = layout.Of(b);
        const TRect& er = layout.Of(associate);
        EXPECT_TRUE(br.Top == er.Top && br.Left >= er.Right && br.Left - er.Right <= 4)
            << b->Name();
    }
    // Labels sit to the left of their field on its row.
    const std::pair<TLabel*, TWinControl*> beside[] = {{B->lblData, B->depData},
                                                       {B->lblOperResp, B->dbeCdOperResp},
                                                       {B->lblNovoIncentivo, B->dbeNovoIncentivo},
                                                       {B->lblVrRes, B->dbeVrRes}};
    for (const auto& [label, field] : beside) {
        const TRect& l = layout.Of(label);
        const TRect& e = layout.Of(field);
        EXPECT_LE(l.Right, e.Left) << label->Name();
        EXPECT_TRUE(l.Top >= e.Top && l.Bottom <= e.Bottom) << label->Name();
    }
}

TEST_F(CadAutoForm, TheFieldsStartAsTheOperatorFindsThem) {
    for (TEdit* e : {B->dbeCdTipoOper, B->dbeCDMOTIVOOPER, B->dbeCdOperResp})
        EXPECT_EQ(e->Color(), clInfoBk) << e->Name();
    EXPECT_EQ(B->depData->Color(), clInfoBk);
    for (TEdit* e : {B->dbeNmTipoOper, B->dbeNmMotivoOper, B->dbeNmOperResp, B->dbeNmNovoGruboBem,
                     B->dbeNmTipoDepNovo, B->dbeNovoIncentivo, B->dbeNovoCoefic}) {
        EXPECT_FALSE(e->Enabled()) << e->Name();
        EXPECT_EQ(e->Color(), clBtnFace) << e->Name();
    }
    EXPECT_EQ(B->cbbTpOper->Items(), (std::vector<std::string>{"Contábil", "Fiscal"}));
    EXPECT_EQ(B->cbbTpOper->ItemIndex(), -1);
    EXPECT_EQ(B->dbmObsOper->MaxLength(), 2000);
    for (TBtnLista* b : {B->btnPesqGrupo, B->btnPesqFil, B->btnPesqBem})
        EXPECT_EQ(b->Hint(), "Pesquisar");
    EXPECT_EQ(B->btnPesqGrupo->EmptyError, "Não há Grupo de Bem Cadastrado");
    EXPECT_EQ(B->btnPesqFil->EmptyError, "Não há Filial Cadastrada.");
    const std::pair<TBtnPesquisa*, const char*> titles[] = {
        {B->btnPesqTipoOper, "Operação"},
        {B->btnPesqMotivoOper, "Motivo Operação"},
        {B->btnOperResp, "Responsável"},
        {B->btnNovoGrupoBem, "Grupo de Bem"},
        {B->btnNovoTipoDep, "Tipo Depreciação"}};
    for (const auto& [b, title] : titles)
        EXPECT_EQ(b->Title, title) << b->Name();
}

} // namespace
