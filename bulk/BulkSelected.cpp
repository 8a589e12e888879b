/*
 * Carries one command from the transfer screen's list through to a report. RunSelected reads and
 * classifies the operations before asking, so the question names the number that would run; it
 * then hands the run to a progress window through TWatchedRun and shows the results. The window
 * reads Progress while Run works, so the two meet only in the run's counts, its stop request and
 * the atomic end time. Initialization puts RunSelected in the screen's hook, and Finalization
 * clears it.
 */
#include "bulk/BulkSelected.h"

#include "bulk/BulkRun.h"
#include "catalog/Catalogs.h"
#include "library/Oribal.h"
#include "library/Showavi.h"
#include "platform/forms/Application.h"
#include "server/ServerContract.h"

#include <atomic>
#include <chrono>

namespace zep::bulk {

namespace {

/// The run as the progress window drives it.
class TWatchedRun : public plat::ILongRun {
public:
    explicit TWatchedRun(TBulkRun& run) : run_(run) {}
    void Run() override {
        run_.Run();
        // Freezes the clock: from here Progress computes its rate over the run's own length, not
        // over time spent looking at the window.
        ended_ = Seconds();
    }
    void Stop() noexcept override { run_.Stop(); }
    plat::TRunProgress Progress() const override {
        const TBulkCounts c = run_.Counts();
        const double ended = ended_.load();
        // A refused operation counts as handled: 8 done and 2 refused of 10 selected give 10 of
        // 10.
        return {c.Done + c.Refused, c.Selected, ProgressText(c, ended >= 0 ? ended : Seconds())};
    }

private:
    using Clock = std::chrono::steady_clock;
    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    TBulkRun& run_;
    const Clock::time_point start_ = Clock::now();
    std::atomic<double> ended_{-1}; ///< the run's length once it ended (read by the window)
};

} // namespace

bool RunSelected(const Cli_zep00700::TSelecionadas& s) {
    const TMessages& texts = BulkRunMessages();
    plat::IInteraction& port = plat::Application().Interaction();
    // The run's connections log in with the screen's session, as the screen's own does.
    // Read here, on the screens' thread: the connections are made on the run's own.
    auto connect = [transport = s.Transport, host = Oribal::WebURL(), port = Oribal::WebPort(),
                    token = Oribal::Sessao()] {
        auto c = std::make_unique<plat::TNetConnection>();
        c->SetHost(host);
        c->SetPort(port);
        c->SetServerName(std::string(kServerName));
        c->SetToken(token);
        if (transport)
            c->SetTransportFactory(transport);
        return c;
    };
    // The default of one connection applies, so the assets go one after another.
    TBulkRun run(s.Command, connect);
    TBulkSelection selection;
    selection.Company = s.Company;
    selection.Start = s.Start;
    selection.End = s.End;
    // Ident, Closing and Assets stay empty and narrow nothing.
    selection.Numbers = s.Numbers;
    {
        // The block ends the busy state before a message box opens.
        Showavi::TBusy busy(Showavi::kBusyRead);
        run.Select(selection);
    }
    const TOperationCommand c = s.Command;
    const std::string caption =
        texts.Msg(ByCommand(c, "TITULO_PROC", "TITULO_CONT", "TITULO_CANC_CONT", "TITULO_CANC"));
    const int selected = run.Counts().Selected;
    if (selected == 0) {
        port.MessageBox(texts.Msg("NENHUMA_SELEC"), caption, plat::TMsgIcon::Information,
                        plat::TMsgButtons::OK);
        return false;
    }
    const std::string question = texts.MsgFormat(
        ByCommand(c, "PERGUNTA_PROC", "PERGUNTA_CONT", "PERGUNTA_CANC_CONT", "PERGUNTA_CANC"),
        {CountText(selected)});
    if (port.MessageBox(question, caption, plat::TMsgIcon::Confirmation,
                        plat::TMsgButtons::YesNo) != plat::mrYes)
        return false;
    TWatchedRun watched(run);
    port.RunWithProgress(caption, watched);
    port.ShowResults({caption, run.Summary(), run.Titles(), run.Rows()});
    return true;
}

void Initialization() {
    Cli_zep00700::ExecutaSelecionadas = &RunSelected;
}

void Finalization() {
    Cli_zep00700::ExecutaSelecionadas = nullptr;
}

} // namespace zep::bulk
