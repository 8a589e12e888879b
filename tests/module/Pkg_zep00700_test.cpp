// The package as the shell uses it: loaded from its file with the dynamic loader, opened with
// IniProc. The screen's code is shared with this test (both link the screen's library), so the
// test sees the unit's variables the package sets, also after the package is unloaded.

#include "catalog/Catalogs.h"
#include "module/Pkg_zep00700.h"
#include "tests/transfer/ScreenTestEnv.h"

#include "platform/forms/UserActions.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

using namespace plat;
namespace unit = Cli_zep00700;

namespace {

/// Loads the package for each test and unloads it afterwards, as a shell's session would.
class Package : public ::testing::Test {
protected:
    void SetUp() override {
        // A flag left set by anything before the load must not survive it.
        unit::boIdCriado = true;
        // RTLD_NOW resolves every function symbol at load, so a missing one fails here and not in
        // the middle of a test. RTLD_LOCAL keeps the package's symbols out of the global lookup,
        // so the entry points are fetched through the handle.
        handle = dlopen(ZEP_PACKAGE_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        // Copied at once, because IniProc sets the flag again when it creates a screen.
        createdFlagAfterLoad = unit::boIdCriado;
        iniProc = Entry<void()>("IniProc");
        ASSERT_NE(iniProc, nullptr);
    }
    // Runs also when SetUp stopped at a failed load, or after a test has unloaded the package
    // itself; handle is null in both cases and is then not closed.
    void TearDown() override {
        Application().Reset(); // no screen outlives the package
        if (handle)
            dlclose(handle);
    }

    // F is a function type, so Entry<void()> gives a pointer to a function without arguments.
    // dlsym knows nothing of types: F must match the exported function exactly. An absent name
    // gives null.
    template <class F> F* Entry(const char* name) const {
        return reinterpret_cast<F*>(dlsym(handle, name));
    }
    /// The one screen there is.
    TfrmTransfContabil& Screen() {
        // The size check does not stop the test; with no screen, at(0) throws, so the test fails
        // instead of using a screen that is not there.
        auto screens = env.Screens();
        EXPECT_EQ(screens.size(), 1u);
        return *screens.at(0);
    }

    TScreenTestEnv env;
    void* handle = nullptr;
    // Starts at the failing value, so only a real read after the load can turn it false.
    bool createdFlagAfterLoad = true;
    void (*iniProc)() = nullptr;
};

TEST_F(Package, LoadAndUnloadRunTheUnitInitialisationAndFinalisation) {
    EXPECT_FALSE(createdFlagAfterLoad);
    auto* info = Entry<const TPackageInfoTable*()>("GetPackageInfoTable");
    ASSERT_NE(info, nullptr);
    const TPackageInfoTable* t = info();
    EXPECT_STREQ(t->Name, "Pkg_zep00700");
    ASSERT_EQ(t->UnitCount, 3);
    EXPECT_STREQ(t->Units[0], "Cli_zep00700");
    EXPECT_STREQ(t->Units[1], "Cli_zep00701");
    EXPECT_STREQ(t->Units[2], "BulkSelected");
    EXPECT_NE(Entry<void()>("Initialize"), nullptr);
    EXPECT_NE(Entry<void()>("Finalize"), nullptr);

    // Both texts are filled so that the unload has something to clear.
    unit::StTipoOper = "TC";
    unit::stbemativo = "0000000001";
    ASSERT_EQ(dlclose(handle), 0);
    // Nulled so that TearDown does not close the same handle twice.
    handle = nullptr;
    // RTLD_NOLOAD loads nothing and returns a handle only if the library is still resident. Null
    // therefore proves that the package has really left the process, not just that one reference
    // was dropped.
    EXPECT_EQ(dlopen(ZEP_PACKAGE_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the package unloads";
    EXPECT_EQ(unit::StTipoOper + unit::stbemativo, "");
}

TEST_F(Package, SecondIniProcRestoresTheSameScreenWithItsData) {
    iniProc();
    TfrmTransfContabil& s = Screen();
    EXPECT_TRUE(unit::boIdCriado);
    EXPECT_EQ(unit::frmTransfContabil, &s);
    EXPECT_EQ(s.FormStyle(), fsMDIChild);
    EXPECT_TRUE(s.netTransferContabil->Connected());
    EXPECT_EQ(s.ActiveControl(), s.medCdEmpresa) << "the company field has the focus";

    // Everything set here differs from a new screen's state, so a screen built again in place of
    // the old one would show in the checks after the second call.
    s.medCdEmpresa->SetText("07");
    s.depDtInicial->SetDate(TDateTime::Encode(2020, 1, 2));
    s.pgcPadrao->SetActivePage(s.tshFormulario);
    s.SetWindowState(wsMinimized);
    iniProc();

    // Compares addresses: it must be the same object, not an equal one.
    EXPECT_EQ(&Screen(), &s);
    EXPECT_EQ(s.WindowState(), wsNormal);
    EXPECT_EQ(s.medCdEmpresa->Text(), "07");
    EXPECT_EQ(s.depDtInicial->Date(), TDateTime::Encode(2020, 1, 2));
    EXPECT_EQ(s.pgcPadrao->ActivePage(), s.tshFormulario);
    EXPECT_EQ(env.Connects.size(), 1u) << "no second connect";
    // Each IniProc call shows the hourglass and puts the default cursor back, also when it only
    // restores the screen; hence two pairs.
    EXPECT_EQ(env.Port.Cursors(),
              (std::vector<TCursor>{crHourGlass, crDefault, crHourGlass, crDefault}));
}

TEST_F(Package, CloseDisconnectsAndTheNextIniProcStartsAfresh) {
    // A fixed clock makes the default period predictable: it ends on 10 June 2024 and starts 30
    // days earlier, on 11 May.
    TClock::Set(TDateTime::Encode(2024, 6, 10, 9, 30));
    iniProc();
    TfrmTransfContabil* s = &Screen();
    s->medCdEmpresa->SetText("07");
    s->depDtInicial->SetDate(TDateTime::Encode(2020, 1, 2));
    s->pgcPadrao->SetActivePage(s->tshFormulario);
    s->pgcDadosOper->SetActivePage(s->tshObservacao);
    // Opened here so that the later check for an inactive data set tells a new screen from the old
    // one.
    s->cdsTransferContabil->CreateDataSet();

    // Close disconnects and clears the flag at once, but the object lives until the messages are
    // processed. That is why s may still be read on the next line, and must not be used after
    // ProcessMessages until it is assigned again.
    s->Close();
    EXPECT_FALSE(s->netTransferContabil->Connected());
    EXPECT_FALSE(unit::boIdCriado);
    Application().ProcessMessages();
    EXPECT_TRUE(env.Screens().empty()) << "the closed screen is destroyed";

    iniProc();
    s = &Screen();
    EXPECT_TRUE(unit::boIdCriado);
    EXPECT_EQ(s->medCdEmpresa->Text(), "");
    EXPECT_EQ(s->depDtInicial->Date(), TDateTime::Encode(2024, 5, 11));
    EXPECT_EQ(s->depDtFinal->Date(), TDateTime::Encode(2024, 6, 10));
    EXPECT_EQ(s->pgcPadrao->ActivePage(), s->tshPadrao);
    EXPECT_EQ(s->pgcDadosOper->ActivePage(), s->tshDadosOperacao);
    EXPECT_FALSE(s->cdsTransferContabil->Active()) << "no list is loaded at creation";
    // One connect for each of the two creations.
    EXPECT_EQ(env.Connects.size(), 2u);
}

struct PeriodCase {
    int Year;
    int StartDay; // of February
};

// Package already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DefaultPeriod : public Package, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(DefaultPeriod, RunsFromThirtyDaysBeforeTheFifteenthOfMarch) {
    const PeriodCase c = GetParam();
    // The afternoon time is there to show up in the dates if the screen took the clock's value
    // without cutting it to the day.
    TClock::Set(TDateTime::Encode(c.Year, 3, 15, 17, 45));
    iniProc();
    TfrmTransfContabil& s = Screen();
    EXPECT_EQ(s.depDtInicial->Date(), TDateTime::Encode(c.Year, 2, c.StartDay));
    EXPECT_EQ(s.depDtFinal->Date(), TDateTime::Encode(c.Year, 3, 15)) << "no time part";
}

// Going back 15 days from 15 March reaches the last day of February, and 15 more give the start:
// 28 - 15 = 13 in 2023, 29 - 15 = 14 in the leap year 2024.
INSTANTIATE_TEST_SUITE_P(CommonAndLeapYear, DefaultPeriod,
                         ::testing::Values(PeriodCase{2023, 13}, PeriodCase{2024, 14}));

TEST_F(Package, HostPortAndSessionComeFromTheLoginAtEveryConnect) {
    iniProc();
    TNetConnection& conn = *Screen().netTransferContabil;
    EXPECT_EQ(conn.ServerName(), "Zep00700.rdmTransferContabil");
    EXPECT_FALSE(conn.ThrowException());
    EXPECT_EQ(conn.Token(), "sessao-srv-a");

    // The login changes while the screen is open. Switching the same connection off and on must
    // pick up the new host, port and session, so none of them may be kept from the first connect.
    env.Login("srv-b", 7002);
    conn.SetConnected(false);
    conn.SetConnected(true);

    EXPECT_EQ(env.Connects,
              (std::vector<std::pair<std::string, int>>{{"srv-a", 7001}, {"srv-b", 7002}}));
    EXPECT_EQ(conn.Token(), "sessao-srv-b");
}

// Here the connect step throws out of IniProc, unlike a refusal by the server, which the next test
// covers. The half-made screen must be gone and the flag clear, or the next call would try to
// restore a screen that does not exist.
TEST_F(Package, AFailedCreationLeavesNoScreenAndTheNextCallTriesAgain) {
    env.FailNextConnect = true;
    EXPECT_THROW(iniProc(), std::runtime_error);
    EXPECT_FALSE(unit::boIdCriado);
    EXPECT_TRUE(env.Screens().empty());
    // Qualified because the fixture's own Screen() hides the platform's.
    EXPECT_EQ(plat::Screen().Cursor(), crDefault) << "the hourglass goes also on failure";

    iniProc();
    EXPECT_TRUE(unit::boIdCriado);
    EXPECT_EQ(env.Screens().size(), 1u);
}

// The connection is set not to throw, so a refusal does not leave IniProc as an exception: the
// screen opens unconnected and the reason is kept in LastConnectError.
TEST_F(Package, AConnectTheServerRefusesStillOpensTheScreen) {
    env.Transport.FailConnects(1);
    iniProc();
    TfrmTransfContabil& s = Screen();
    EXPECT_FALSE(s.netTransferContabil->Connected());
    EXPECT_FALSE(s.netTransferContabil->LastConnectError().empty());
}

TEST_F(Package, FinalizeReleasesAnOpenScreenAndClearsTheUnitTexts) {
    iniProc();
    unit::StTipoOper = "TC";
    unit::StSetTipo = "R";
    unit::stData = "T";
    unit::stbemativo = "0000000001";
    // Called directly, with the package still loaded and a screen open, so the release is seen to
    // come from Finalize itself and not from the unload or from TearDown.
    Entry<void()>("Finalize")();
    EXPECT_TRUE(env.Screens().empty());
    EXPECT_FALSE(unit::boIdCriado);
    // The joined text is empty only if all four variables are.
    EXPECT_EQ(unit::StTipoOper + unit::StSetTipo + unit::stData + unit::stbemativo, "");

    Entry<void()>("Initialize")(); // the package works on after a new initialisation
    iniProc();
    EXPECT_EQ(env.Screens().size(), 1u);
}

// The screen the shell draws: every control, page and menu item of the screen by its name,
// and the containers the enabling rules rely on.
TEST_F(Package, IniProcShowsTheScreenWithItsWholeControlTree) {
    iniProc();
    TfrmTransfContabil& s = Screen();
    EXPECT_EQ(s.Caption(), "Transferência Contábil");
    EXPECT_EQ(s.lblCodTela->Caption(), "ZEP00700");
    EXPECT_TRUE(s.Visible());

    const char* names[] = {
        "panEmpresa",        "lblEmpresa",        "medCdEmpresa",       "btpEmpresa",
        "edtNmEmpresa",      "lblPeriodo",        "depDtInicial",       "lblA",
        "depDtFinal",        "sbtIncluir",        "sbtAlterar",         "sbtExcluir",
        "sbtConfirmar",      "sbtCancelar",       "sbtProcurar",        "sbtVerificar",
        "sbtImprimir",       "sbtCarregarEspec",  "sbtProcessar",       "sbtCancelaTrans",
        "sbtContabilizar",   "sbtCancelaConta",   "sbtCadAut",          "dbnPadrao",
        "lblCodTela",        "pgcPadrao",         "tshPadrao",          "dbgPadrao",
        "tshFormulario",     "scbNovoGrupoBem",   "panDadosCapa",       "dbeNrOper",
        "depDtOper",         "dbeCdTipoOper",     "btnPesqTipoOper",    "dbeNmTipoOper",
        "dbeIdTipoOper",     "dbeCdMotivoOper",   "btnPesqMotivoOper",  "dbeNmMotivoOper",
        "dbeCdOperResp",     "btnOperResp",       "dbeNmOperResp",      "panBem",
        "dbeCdNrBem",        "btnPesqNrBem",      "dbeNmNrBem",         "edtBemDepreciado",
        "pgcDadosOper",      "tshDadosOperacao",  "tshObservacao",      "tshEspecificacao",
        "tshContabilizacao", "panDadosOper",      "dbeCdGrupoAnte",     "dbeCdTipoDepAnte",
        "dbeAtualMeses",     "dbeAtualTaxaAnual", "GroupBox1",          "dbeVdUtilAnt",
        "dbeTaxaAnualAnt",   "dbeVrResAnt",       "grpNovoGrupoBem",    "PanTransfCont",
        "dbeCdNovoGrupo",    "btnNovoGrupoBem",   "dbeNmNovoGruboBem",  "dbeCdTipoDepNovo",
        "btnNovoTipoDep",    "dbeNmTipoDepNovo",  "dbeNovoIncentivo",   "dbeNovoCoefic",
        "dbeNovoMeses",      "lblNovoAno",        "dbeNovoTaxaAnual",   "grbReavalia",
        "cbbTpOper",         "dbeVdUtil",         "dbeVrRes",           "dbeTaxaAnual",
        "panObservacao",     "dbmObsOper",        "panEspecificacao",   "dbgEspecificacao",
        "panContabilizacao", "dbgContabilizacao", "mnuManutencao",      "mnuCarregarEspec",
        "mnuProcessar",      "mnuCancelaTrans",   "mnuContabilizar",    "mnuCancelaConta",
        "mnuCadAut",         "msgPadrao",         "msgMensagensPadroes"};
    for (const char* name : names) {
        TComponent* c = s.FindComponent(name);
        // Stops at the first missing name, since the pointer is used below.
        ASSERT_NE(c, nullptr) << name;
        // Names whose component is not a TControl have no place to check; for them being found is
        // enough.
        if (auto* control = dynamic_cast<TControl*>(c)) {
            // Contains looks through all levels: medCdEmpresa lies inside panEmpresa and still
            // counts as on the screen. The pairs below therefore prove that a control is somewhere
            // within its container, not that it is a direct child.
            EXPECT_TRUE(s.Contains(control)) << name << " is placed on the screen";
        }
    }

    // The enabling rules switch whole containers, so these must hold what they hold.
    const std::pair<const char*, const char*> placed[] = {
        {"medCdEmpresa", "panEmpresa"},
        {"depDtFinal", "panEmpresa"},
        {"panDadosCapa", "scbNovoGrupoBem"},
        {"panBem", "scbNovoGrupoBem"},
        {"pgcDadosOper", "tshFormulario"},
        {"PanTransfCont", "grpNovoGrupoBem"},
        {"dbeCdNovoGrupo", "PanTransfCont"},
        {"dbeVdUtil", "grbReavalia"},
        {"GroupBox1", "tshDadosOperacao"},
        {"dbmObsOper", "panObservacao"},
        {"dbgEspecificacao", "panEspecificacao"},
        {"dbgContabilizacao", "panContabilizacao"},
        {"sbtCadAut", "panBotoes"},
        {"dbgPadrao", "tshPadrao"},
    };
    for (const auto& [child, container] : placed) {
        auto* outer = s.Find<TControl>(container);
        ASSERT_NE(outer, nullptr) << container;
        EXPECT_TRUE(outer->Contains(s.Find<TControl>(child))) << child << " in " << container;
    }
    EXPECT_FALSE(s.Find<TControl>("scbNovoGrupoBem")->Contains(s.pgcDadosOper))
        << "the data pages stay usable while the header areas are disabled";
    // The component must hold the form's lines and the screen's own together; a smaller count
    // would mean that one of the two lists was not loaded.
    EXPECT_EQ(s.msgPadrao->Count(),
              zep::TransferContabilLines().size() + zep::TransferContabilOwnLines().size());
}

} // namespace
