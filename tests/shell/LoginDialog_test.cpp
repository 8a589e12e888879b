// The login dialog against a real application server on the demo data.

#include "ShellTest.h"

#include "library/Oribal.h"
#include "platform/sql/SqlQuery.h"
#include "shell/LoginDialog.h"
#include "shell/Session.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell::test {
namespace {

// Each test opens a TLoginDialog whose callback passes the request to a TShellSession, then drives
// it through its child widgets, found by object name. An attempt shows its outcome in the dialog's
// own state, in the session, and, for the accepted login, in the process-wide Oribal values and
// the default connection. The first two tests need a running server and skip without one; the last
// relies on there being none.
class LoginDialogTest : public TShellTest {
protected:
    static void Fill(TLoginDialog& d, const char* field, const std::string& text) {
        d.findChild<QLineEdit*>(QString::fromLatin1(field))->setText(QString::fromStdString(text));
    }
    // click() runs the connected handlers before it returns, so the tests read the outcome on the
    // next line.
    static void Enter(TLoginDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("btnEntrar"))->click();
    }
};

TEST_F(LoginDialogTest, RefusesAWrongPasswordAndAcceptsTheRightOne) {
    TServerProcess server;
    // Port 0 stands for a server that did not start; the test is then skipped with the server's
    // own reason instead of failing.
    if (server.Port() == 0)
        GTEST_SKIP() << server.Why();
    TShellSession session("9.9.99.9999");
    TLoginRequest initial;
    initial.Server.Port = server.Port();
    initial.Operator = "000000000002";
    initial.Database = server.Database();
    // The callback holds the session by reference, so the session is declared first and outlives
    // the dialog.
    TLoginDialog dialog(initial, [&](const TLoginRequest& r) { return session.Login(r); });
    dialog.show();

    Fill(dialog, "edtSenha", "senha errada");
    Enter(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Error().isEmpty());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha"))->text().isEmpty());
    EXPECT_FALSE(session.LoggedIn());
    EXPECT_TRUE(Oribal::Sessao().empty());

    // The same dialog and session are used again: a refusal must leave both able to take another
    // attempt.
    Fill(dialog, "edtSenha", server.Password());
    Enter(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(session.LoggedIn());
    EXPECT_EQ(Oribal::NomeOperador(), "Ana Contadora");
    EXPECT_EQ(Oribal::Operador(), "000000000002");
    EXPECT_EQ(Oribal::WebPort(), server.Port());
    EXPECT_EQ(Oribal::WebURL(), "127.0.0.1");
    EXPECT_FALSE(Oribal::Sessao().empty());
    // The first part is the version handed to the session's constructor above.
    EXPECT_EQ(Oribal::DBPict(2), "9.9.99.9999;1;_");
    EXPECT_EQ(Oribal::Login().Database, "demo");
    // The shared connection is the company database the server serves.
    ASSERT_NE(plat::DefaultConnection(), nullptr);
    auto rows = plat::DefaultConnection()->Query("SELECT NMEMPRESA FROM EMPRESA WHERE CDEMPRESA = "
                                                 ":P_EMP",
                                                 plat::TParams{{"P_EMP", "01"}});
    ASSERT_EQ(rows.Rows.size(), 1u);
}

TEST_F(LoginDialogTest, ACompanyDatabaseThatCannotBeOpenedIsShownInPortuguese) {
    TServerProcess server;
    if (server.Port() == 0)
        GTEST_SKIP() << server.Why();
    TShellSession session;
    TLoginRequest initial;
    initial.Server.Port = server.Port();
    initial.Operator = "000000000002";
    initial.Database = "/nonexistent-folder/empresa.db"; // the product: "unable to open"
    TLoginDialog dialog(initial, [&](const TLoginRequest& r) { return session.Login(r); });
    dialog.show();
    Fill(dialog, "edtSenha", server.Password());
    Enter(dialog);
    EXPECT_TRUE(dialog.isVisible());
    // Only the prefix is spelled out here; the rest comes from the platform's text for a
    // Connection failure, so rewording that text does not break the test.
    EXPECT_EQ(dialog.Error().toStdString(),
              "Não foi possível abrir o banco de dados: " +
                  plat::DatabaseFailureText(plat::TSqlErrorKind::Connection));
    EXPECT_FALSE(session.LoggedIn());
}

TEST_F(LoginDialogTest, UnreachableServerIsShownInTheDialog) {
    TShellSession session;
    TLoginRequest initial;
    initial.Server.Port = 1; // nothing listens there
    // Bounds the attempt to half a second, should the connection hang instead of being refused.
    initial.Server.ConnectTimeoutMs = 500;
    initial.Operator = "000000000002";
    initial.Password = "x";
    initial.Database = ":memory:";
    TLoginDialog dialog(initial, [&](const TLoginRequest& r) { return session.Login(r); });
    dialog.show();
    Enter(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Error().isEmpty());
    EXPECT_FALSE(session.LoggedIn());
}

} // namespace
} // namespace shell::test
