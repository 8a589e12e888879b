#include "tools/zep-batch/BatchRun.h"
#include "tools/zep-batch/Preview.h"
#include "tools/zep-batch/Texts.h"

#include "batch/CadAuto.h"
#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "library/Oribal.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/forms/Application.h"
#include "platform/forms/Package.h"
#include "platform/forms/UserActions.h"
#include "platform/net/NetConnection.h"
#include "platform/sql/Connection.h"
#include "shell/paper/PaperPdf.h"

#include <QGuiApplication>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

using namespace plat;

namespace zepbatch {

namespace {

/// Ends the command with a reason the screens did not show themselves.
class EBatchFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The operator's side of the screens: the batch screen is filled from the options when it
/// opens, the list dialogs are answered with the codes given, every message ends the command
/// (the run shows none on success), and the progress goes to standard error.
class TCommandLinePort : public IInteraction {
public:
    TCommandLinePort(const TBatchOptions& options, std::ostream& err)
        : options_(options), err_(err) {
        Application().SetInteraction(this);
    }
    ~TCommandLinePort() override { Application().SetInteraction(nullptr); }
    TCommandLinePort(const TCommandLinePort&) = delete;
    TCommandLinePort& operator=(const TCommandLinePort&) = delete;

    /// The first message shown, or the reason the script could not go on; empty while none.
    const std::string& Failure() const { return failure_; }
    void Fail(const std::string& why) {
        if (failure_.empty())
            failure_ = why;
    }
    /// Operations the batch screen's run built, once it closed after its send.
    int Created() const { return created_; }
    bool Sent() const { return sent_; }

    int MessageBox(const std::string& text, const std::string&, TMsgIcon, TMsgButtons) override {
        Fail(text);
        return mrCancel;
    }
    int ShowModal(TForm& form) override {
        auto* batch = dynamic_cast<TfrmCadAuto*>(&form);
        if (!batch) {
            Fail(Texts().MsgFormat("TELA_INESP", {form.Caption()}));
            return mrCancel;
        }
        Fill(*batch);
        if (batch->Modal()) // a refusal left it open: the operator closes it
            TUser::Close(*batch);
        return form.ModalResult();
    }
    void ShowBusy(int) override {}
    void HideBusy() override {}
    void CursorChanged(TCursor) override {}
    bool ChooseRow(TDataSource&, const std::string& title) override {
        Fail(Texts().MsgFormat("PESQ_INESP", {title}));
        return false;
    }
    bool ChooseRows(TDataSource& source, const std::string& keyField, const std::string& title,
                    std::vector<std::string>& chosen) override {
        // The codes in the dialog's order, each one offered by it.
        TDataSet& ds = *source.DataSet();
        std::vector<std::string> offered;
        for (ds.First(); !ds.Eof(); ds.Next())
            offered.push_back(ds.FieldByName(keyField).AsString());
        for (const std::string& code : *answer_)
            if (std::find(offered.begin(), offered.end(), code) == offered.end()) {
                Fail(Texts().MsgFormat("COD_N_LISTA", {title, code}));
                return false;
            }
        chosen.clear();
        for (const std::string& code : offered)
            if (std::find(answer_->begin(), answer_->end(), code) != answer_->end())
                chosen.push_back(code);
        return true;
    }
    void Search(TDataSet&) override { Fail(Texts().Msg("PROC_INESP")); }
    /// Only the run's progress, or the asset it stopped at: the transfer screen's own status
    /// (its list's count, before the batch and again after its send) says nothing here. The run
    /// clears its progress once its loop is over.
    void SetStatusText(const std::string& text) override {
        if (!inRun_)
            return;
        if (text.empty()) {
            inRun_ = false;
            return;
        }
        err_ << text << "\n" << std::flush;
    }
    /// The register goes to the file the options name; no window is asked for.
    bool Print(const TPaperDocument& document, const std::string&) override {
        if (options_.PdfFile.empty()) {
            Fail(Texts().Msg("RELATORIO_N_CONCL"));
            return false;
        }
        shell::paper::WritePdf(document, QString::fromStdString(options_.PdfFile));
        printed_ = true;
        return true;
    }
    bool ShowChart(const TChartDocument&, bool) override { return false; }
    /// The batch screen starts no run over many operations: the commands do it (BulkCommand).
    void RunWithProgress(const std::string& caption, ILongRun&) override {
        Fail(Texts().MsgFormat("TELA_INESP", {caption}));
    }
    void ShowResults(const TResultTable& table) override {
        Fail(Texts().MsgFormat("TELA_INESP", {table.Caption}));
    }
    bool Printed() const { return printed_; }

private:
    /// One action of the operator; false once anything failed, so the filling stops there.
    template <class F> bool Do(F&& action) {
        if (!failure_.empty())
            return false;
        try {
            action();
        } catch (const EUserActionRefused& e) {
            Fail(e.what());
        }
        return failure_.empty();
    }

    void Choose(const TChoice& c, TRadioButton& all, TRadioButton& list, TControl& lookup) {
        if (c.All) {
            Do([&] { TUser::ChooseRadio(all); });
            return;
        }
        Do([&] { TUser::ChooseRadio(list); });
        if (c.Codes.empty())
            return; // nothing chosen: the run refuses it with its own text
        answer_ = &c.Codes;
        Do([&] { TUser::Click(lookup); });
        answer_ = nullptr;
    }

    void Fill(TfrmCadAuto& b) {
        const TBatchOptions& o = options_;
        Choose(o.Groups, *b.rbtTodosGrupo, *b.rbtListaGrupo, *b.btnPesqGrupo);
        Choose(o.Branches, *b.rbtTodosFil, *b.rbtListaFil, *b.btnPesqFil);
        Choose(o.Assets, *b.rbtTodosBem, *b.rbtListaBem, *b.btnPesqBem);
        std::string date = o.Date;
        date.erase(std::remove(date.begin(), date.end(), '/'), date.end());
        // Typing a field and moving on to the next one runs its exit check, as for an operator.
        Do([&] { TUser::Type(*b.depData, date); });
        Do([&] { TUser::Type(*b.dbeCdTipoOper, o.Type); });
        Do([&] { TUser::Type(*b.dbeCDMOTIVOOPER, o.Motive); });
        Do([&] { TUser::Type(*b.dbeCdOperResp, o.Responsible); });
        if (!o.NewGroup.empty())
            Do([&] { TUser::Type(*b.dbeCdNovoGrupo, o.NewGroup); });
        if (!o.NewType.empty())
            Do([&] { TUser::Type(*b.dbeCdTipoDepNovo, o.NewType); });
        if (!o.Closing.empty())
            Do([&] {
                TUser::Choose(*b.cbbTpOper, o.Closing == "contabil" ? "Contábil" : "Fiscal");
            });
        if (o.RemainingLife)
            Do([&] { TUser::Type(*b.dbeVdUtil, *o.RemainingLife); });
        if (o.RemainingValue)
            Do([&] { TUser::Type(*b.dbeVrRes, *o.RemainingValue); });
        Do([&] { TUser::Type(*b.dbmObsOper, o.Notes); });
        inRun_ = true;
        const bool confirmed = Do([&] { TUser::Click(*b.sbtConfirmar); });
        inRun_ = false;
        if (!confirmed)
            return;
        // The run closes the screen after its send, and only then.
        if (b.Modal()) {
            Fail(Texts().Msg("CADASTR_N_CONCL"));
            return;
        }
        sent_ = true;
        created_ = b.cdsTransferContabil->RecordCount();
    }

    const TBatchOptions& options_;
    std::ostream& err_;
    std::string failure_;
    const std::vector<std::string>* answer_ = nullptr;
    int created_ = 0;
    bool sent_ = false;
    bool printed_ = false;
    bool inRun_ = false; ///< from the confirm until the run's progress is cleared
};

/// The login as the shell makes it: the server's session and the company database, handed to
/// the module's side. Lives until the command ends.
class TLogin {
public:
    explicit TLogin(const TBatchOptions& o) {
        server_.Host = o.Host;
        server_.Port = o.Port;
        const TLoginReply reply =
            LoginToServer(server_, o.Operator, ReadPasswordFile(o.PasswordFile));
        token_ = reply.Token;
        try {
            db_ = OpenDesktopDatabase(o.Database);
        } catch (const std::exception& e) {
            LogoutFromServer(server_, token_);
            throw EOperatorError(Texts().MsgFormat("BANCO_N_ABRE", {PersonText(e)}));
        }
        Oribal::TLoginValues v;
        v.Host = o.Host;
        v.Port = o.Port;
        v.Operador = reply.Operator.empty() ? o.Operator : reply.Operator;
        v.NomeOperador = reply.Name;
        v.Session = reply.Token;
        v.Database = o.Database;
        Oribal::SetLogin(v);
        Oribal::SetDatabase(db_.get());
    }
    /// The session ends with the command, as the shell's ends when it closes.
    ~TLogin() {
        Oribal::SetDatabase(nullptr);
        LogoutFromServer(server_, token_);
    }
    TLogin(const TLogin&) = delete;
    TLogin& operator=(const TLogin&) = delete;

private:
    TTransportSettings server_;
    std::string token_;
    std::unique_ptr<TDbConnection> db_;
};

/// The transfer screen with the company typed and left, its list loaded.
TfrmTransfContabil& OpenTransferScreen(TCommandLinePort& port, const std::string& company) {
    TfrmTransfContabil* s = Cli_zep00700::frmTransfContabil;
    if (!s)
        throw EBatchFailed(Texts().Msg("TELA_N_ABRE"));
    if (!s->netTransferContabil->Connected())
        throw EBatchFailed(s->netTransferContabil->LastConnectError());
    try {
        TUser::Type(*s->medCdEmpresa, company);
        TUser::Focus(*s->dbgPadrao);
    } catch (const EUserActionRefused& e) {
        port.Fail(e.what());
    }
    return *s;
}

/// A count of operations in its words for one and for more.
std::string Count(int n, const char* one, const char* more) {
    return n == 1 ? Texts().Msg(one) : Texts().MsgFormat(more, {std::to_string(n)});
}

/// The preview where the options send it: the files, or else the terminal.
void WritePreview(const TPreview& preview, const TBatchOptions& o, std::ostream& out) {
    auto file = [](const std::string& path, auto write) {
        std::ofstream f(path, std::ios::binary);
        write(f);
        f.flush();
        if (!f)
            throw EBatchFailed(Texts().MsgFormat("ARQ_N_GRAVA", {path}));
    };
    if (!o.CsvFile.empty())
        file(o.CsvFile, [&](std::ostream& f) { preview.WriteCsv(f); });
    if (!o.JsonFile.empty())
        file(o.JsonFile, [&](std::ostream& f) { preview.WriteJson(f); });
    if (o.CsvFile.empty() && o.JsonFile.empty())
        preview.WriteTable(out);
}

/// The period's register: the list's company and period typed on the transfer screen, then its
/// "Relatório do período…", whose paper goes to the options' file.
int RunReport(const TBatchOptions& options, std::ostream& out, std::ostream& err) {
    // The PDF writer lays out its text with Qt's fonts, which need a GUI application; it draws
    // nowhere but into the file.
    std::unique_ptr<QGuiApplication> gui;
    if (!QGuiApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "zep-batch";
        static char* argv[] = {name, nullptr};
        gui = std::make_unique<QGuiApplication>(argc, argv);
    }
    int rc = 1;
    try {
        TCommandLinePort port(options, err);
        TLogin login(options);
        {
            TPackage package(options.Package.empty() ? TPackage::DefaultPath() : options.Package);
            package.IniProc();
            TfrmTransfContabil* s = Cli_zep00700::frmTransfContabil;
            if (!s)
                throw EBatchFailed(Texts().Msg("TELA_N_ABRE"));
            if (!s->netTransferContabil->Connected())
                throw EBatchFailed(s->netTransferContabil->LastConnectError());
            auto digits = [](std::string d) {
                d.erase(std::remove(d.begin(), d.end(), '/'), d.end());
                return d;
            };
            try {
                TUser::Type(*s->medCdEmpresa, options.Company);
                // The screen's default period goes, as when the operator empties both dates.
                for (auto [edit, date] : {std::pair{s->depDtInicial, &options.From},
                                          std::pair{s->depDtFinal, &options.To}}) {
                    TUser::Focus(*edit);
                    edit->SetText("");
                    TUser::Type(*edit, digits(*date));
                }
                TUser::Focus(*s->dbgPadrao);
                TUser::Click(*s->mnuRelatorio);
            } catch (const EUserActionRefused& e) {
                port.Fail(e.what());
            }
            Application().ProcessMessages();
            if (port.Failure().empty() && port.Printed()) {
                out << Texts().MsgFormat("RELATORIO_GRAVADO", {options.PdfFile}) << "\n";
                rc = 0;
            } else {
                err << "zep-batch: "
                    << (port.Failure().empty() ? Texts().Msg("RELATORIO_N_CONCL") : port.Failure())
                    << "\n";
            }
        }
        Application().Reset();
    } catch (const std::exception& e) {
        Application().Reset();
        err << "zep-batch: " << e.what() << "\n";
        rc = 1;
    }
    return rc;
}

} // namespace

int RunBatch(const TBatchOptions& options, std::ostream& out, std::ostream& err) {
    if (options.Report)
        return RunReport(options, out, err);
    int rc = 1;
    try {
        TCommandLinePort port(options, err);
        TLogin login(options);
        std::optional<TPreview> preview;
        if (options.Preview)
            preview.emplace(options.ProjectionMonths);
        {
            TPackage package(options.Package.empty() ? TPackage::DefaultPath() : options.Package);
            package.IniProc();
            TfrmTransfContabil& transfer = OpenTransferScreen(port, options.Company);
            if (port.Failure().empty()) {
                try {
                    TUser::Click(*transfer.sbtCadAut);
                } catch (const EUserActionRefused& e) {
                    port.Fail(e.what());
                }
                Application().ProcessMessages();
            }
            if (port.Failure().empty() && port.Sent()) {
                const int n = port.Created();
                if (preview) {
                    WritePreview(*preview, options, out);
                    out << Count(n, "PREVIA_UMA", "PREVIA_QTDE") << "\n";
                } else {
                    out << Count(n, "CRIADA_UMA", "CRIADA_QTDE") << "\n";
                }
                rc = 0;
            } else {
                err << "zep-batch: "
                    << (port.Failure().empty() ? Texts().Msg("CADASTR_N_CONCL") : port.Failure())
                    << "\n";
            }
        }
        Application().Reset();
    } catch (const std::exception& e) {
        Application().Reset();
        err << "zep-batch: " << PersonText(e) << "\n";
        rc = 1;
    }
    return rc;
}

} // namespace zepbatch
