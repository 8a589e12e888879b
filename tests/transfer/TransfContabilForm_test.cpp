// The screen's form description: how it lays out at its design size, and that its fields show
// the operation records through their text handlers and formats.

#include "tests/transfer/ScreenTestEnv.h"

#include "platform/forms/Label.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace plat;

namespace {

// ---- where controls land, placed the way the shell places them

/// Height of the menu bar above the client area, and the tabs and frame of a page control
/// around its pages' client area (generous for the desktop's style).
constexpr int kMenuHeight = 22, kTabsHeight = 26, kPageFrame = 4;

struct TPlaced {
    TRect Rect; ///< in the parent's client coordinates
};

/// Resolves every control's rectangle: aligned children take their edge of what the earlier
/// ones left, in child order, and client-aligned ones the rest; pages fill their page control
/// less the tabs and frame.
class TLayout {
public:
    explicit TLayout(const TForm& form) {
        const TBounds& b = form.Bounds();
        rects_[&form] = {0, 0, b.Width, b.Height - kMenuHeight};
        Place(form, b.Width, b.Height - kMenuHeight);
    }
    const TRect& Of(const TControl* c) const { return rects_.at(c); }
    int ClientWidth(const TControl* c) const { return Of(c).Width(); }

private:
    void Place(const TWinControl& parent, int width, int height) {
        TRect free{0, 0, width, height};
        for (TControl* c : parent.Children()) {
            const TBounds& b = c->Bounds();
            TRect r{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height};
            if (dynamic_cast<const TPageControl*>(&parent)) {
                r = {kPageFrame, kTabsHeight, width - kPageFrame, height - kPageFrame};
            } else if (c->Align() == alTop) {
                r = {free.Left, free.Top, free.Right, free.Top + b.Height};
                free.Top += b.Height;
            } else if (c->Align() == alBottom) {
                r = {free.Left, free.Bottom - b.Height, free.Right, free.Bottom};
                free.Bottom -= b.Height;
            } else if (c->Align() == alLeft) {
                r = {free.Left, free.Top, free.Left + b.Width, free.Bottom};
                free.Left += b.Width;
            } else if (c->Align() == alRight) {
                r = {free.Right - b.Width, free.Top, free.Right, free.Bottom};
                free.Right -= b.Width;
            }
            rects_[c] = r;
        }
        for (TControl* c : parent.Children())
            if (c->Align() == alClient && !dynamic_cast<const TPageControl*>(&parent))
                rects_[c] = free;
        for (TControl* c : parent.Children())
            if (auto* w = dynamic_cast<const TWinControl*>(c))
                Place(*w, Of(c).Width(), Of(c).Height());
    }

    std::map<const TControl*, TRect> rects_;
};

bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
bool ReadsBefore(const TRect& a, const TRect& b) {
    return a.Top < b.Top || (a.Top == b.Top && a.Left < b.Left);
}
std::string Describe(const TControl* c, const TRect& r) {
    std::ostringstream s;
    s << c->Name() << " (" << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height()
      << ")";
    return s.str();
}

/// Every fault of one container and, recursively, of the containers inside it.
void CheckContainer(const TWinControl& parent, const TLayout& layout,
                    std::vector<std::string>& faults) {
    const bool pages = dynamic_cast<const TPageControl*>(&parent) != nullptr;
    const TRect& area = layout.Of(&parent);
    const auto& kids = parent.Children();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const TRect& r = layout.Of(kids[i]);
        if (r.Left < 0 || r.Top < 0 || r.Right > area.Width() || r.Bottom > area.Height() ||
            r.Width() <= 0 || r.Height() <= 0)
            faults.push_back(Describe(kids[i], r) + " leaves " + parent.Name());
        for (std::size_t j = i + 1; j < kids.size() && !pages; ++j)
            if (Overlap(r, layout.Of(kids[j])))
                faults.push_back(Describe(kids[i], r) + " overlaps " +
                                 Describe(kids[j], layout.Of(kids[j])));
    }
    if (!pages) {
        std::vector<const TWinControl*> order;
        for (TControl* c : kids)
            if (auto* w = dynamic_cast<const TWinControl*>(c))
                order.push_back(w);
        std::stable_sort(order.begin(), order.end(),
                         [](auto* a, auto* b) { return a->TabOrder() < b->TabOrder(); });
        for (std::size_t i = 1; i < order.size(); ++i)
            if (!ReadsBefore(layout.Of(order[i - 1]), layout.Of(order[i])))
                faults.push_back("tab order: " + Describe(order[i - 1], layout.Of(order[i - 1])) +
                                 " before " + Describe(order[i], layout.Of(order[i])));
    }
    for (TControl* c : kids)
        if (auto* w = dynamic_cast<const TWinControl*>(c))
            CheckContainer(*w, layout, faults);
}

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
