// The screen's form description: how it lays out at its design size, and that its fields show
// the operation records through their text handlers and formats.

#include "tests/support/FormLayout.h"
#include "tests/transfer/ScreenTestEnv.h"

#include "platform/forms/Label.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace plat;
using namespace zeptest::layout;

namespace {

class TransfContabilForm : public ::testing::Test {
protected:
    TScreenTestEnv env;
    TfrmTransfContabil& screen = Application().CreateForm<TfrmTransfContabil>();
};

TEST_F(TransfContabilForm, LaysOutWithoutOverlapsInsideItsDesignSizeInReadingOrder) {
    ASSERT_EQ(screen.Bounds(), (TBounds{278, 125, 787, 653}));
    TLayout layout(screen);
    std::vector<std::string> faults;
    CheckContainer(screen, layout, faults);
    std::string all;
    for (const auto& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;

    // Labels sit to the left of their field on its row.
    const std::pair<TLabel*, TWinControl*> beside[] = {
        {screen.lblEmpresa, screen.medCdEmpresa},
        {screen.lblTipoOper, screen.dbeCdTipoOper},
        {screen.lblNovoMeses, screen.dbeNovoMeses},
        {screen.lblVdUtil, screen.dbeVdUtil},
        {screen.lblVrAquisicao, screen.dbeVrAquisicao}};
    for (const auto& [label, field] : beside) {
        const TRect& l = layout.Of(label);
        const TRect& e = layout.Of(field);
        EXPECT_LE(l.Right, e.Left) << label->Name();
        EXPECT_TRUE(l.Top >= e.Top && l.Bottom <= e.Bottom) << label->Name();
    }
    // Lookup buttons follow their edit on its row.
    int lookups = 0;
    for (const auto& c : screen.Components())
        if (auto* b = dynamic_cast<TBtnPesquisa*>(c.get())) {
            ++lookups;
            ASSERT_NE(b->Associate(), nullptr) << b->Name();
            EXPECT_EQ(b->Parent(), b->Associate()->Parent()) << b->Name();
            const TRect& r = layout.Of(b);
            const TRect& e = layout.Of(b->Associate());
            EXPECT_TRUE(r.Top == e.Top && r.Left >= e.Right && r.Left - e.Right <= 4) << b->Name();
        }
    EXPECT_EQ(lookups, 7);
}

// Probe of the layout check itself: a field dropped onto its neighbour is caught.
TEST_F(TransfContabilForm, LayoutCheckCatchesAnOverlapAndAnInvertedTabOrder) {
    const TBounds b = screen.dbeNmTipoOper->Bounds();
    screen.dbeIdTipoOper->SetBounds(b.Left + 10, b.Top, b.Width, b.Height);
    screen.dbeCdMotivoOper->SetTabOrder(0);
    std::vector<std::string> faults;
    CheckContainer(screen, TLayout(screen), faults);
    std::string all;
    for (const auto& f : faults)
        all += f + "\n";
    EXPECT_NE(all.find("overlaps dbeIdTipoOper"), std::string::npos) << all;
    EXPECT_NE(all.find("tab order: dbeCdMotivoOper"), std::string::npos) << all;
}

TEST_F(TransfContabilForm, FieldsShowTheRecordsThroughTheirCodeTextsAndFormats) {
    // Loaded as the server's packets load them: the screen's before-post checks are not what
    // this test looks at.
    auto load = [](TDataSet& ds, const std::vector<std::pair<const char*, TValue>>& values) {
        std::vector<TValue> row(static_cast<std::size_t>(ds.FieldCount()));
        for (const auto& [name, v] : values)
            row[static_cast<std::size_t>(ds.FieldByName(name).Index())] = v;
        ds.LoadRecords(ds.FieldDefs(), {row});
    };
    TDataSet& header = *screen.cdsTransferContabil;
    load(header, {{"IDSITCAPAOPER", "4"}, {"IDIDENTCAPAOPER", "09"}, {"IDTIPOFECHAOPER", "C"}});
    TDBGrid& list = *screen.dbgPadrao;
    EXPECT_EQ(list.CellText(0, 0), "Lote Gerado");
    EXPECT_EQ(list.CellText(0, 4), "Contábil");
    EXPECT_EQ(list.CellText(0, 7), "Transferência contábil");
    EXPECT_EQ(screen.dbeIdTipoOper->Text(), "Transferência contábil");
    EXPECT_EQ(list.Columns(8).TitleCaption(), "Data/Hora Inc.");

    TDataSet& item = *screen.cdsItCapa;
    load(item,
         {{"QTMESDEPITCNOVO", 36.01}, {"VRTAXDEPITCNOVO", 1234.5}, {"DSOBSITCAPAOPER", "Obs."}});
    EXPECT_EQ(screen.dbeNovoMeses->Text(), "37") << "a partial month counts as a whole one";
    EXPECT_EQ(screen.dbeNovoTaxaAnual->Text(), "1.234,50");
    EXPECT_EQ(screen.dbmObsOper->Text(), "Obs.");
    EXPECT_EQ(screen.cdsCtblCapaOpe->FieldByName("CDCONTCTBL").EditMask(), "9.9.99.999;1;_");
}

} // namespace
