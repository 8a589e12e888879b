/*
 * Builds the shell's settings from command-line options, with environment variables for most of
 * what they leave out, and derives a short display name from a database setting. Values given by
 * neither keep the defaults of TShellSettings.
 */
#include "shell/ShellSettings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>

namespace shell {

namespace {
// An unset variable and an empty one look the same to the callers.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
} // namespace

TShellSettings ParseSettings(const QStringList& arguments) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Zep desktop shell"));
    p.addHelpOption();
    QCommandLineOption host("host", "Application server host.", "host");
    QCommandLineOption port("port", "Application server port.", "port");
    QCommandLineOption op("operator", "Operator code.", "code");
    QCommandLineOption pwFile("password-file", "File with the operator's password.", "file");
    QCommandLineOption db("database", "SQLite file or PostgreSQL connection string.", "db");
    QCommandLineOption pkg("package", "Module package to load.", "file");
    QCommandLineOption pict("account-picture", "Picture of ledger accounts.", "picture");
    QCommandLineOption open("open-module", "Open the module after the login.");
    QCommandLineOption shot("screenshot", "Save a picture of the window and quit.", "png");
    QCommandLineOption delay("screenshot-delay", "Milliseconds before the picture.", "ms");
    p.addOptions({host, port, op, pwFile, db, pkg, pict, open, shot, delay});
    // Qt ends the program here itself on --help or an unknown option, so the code below sees only
    // arguments that parsed.
    p.process(arguments);

    // An option that is present wins even with an empty value: the variable is then not consulted.
    auto pick = [&](const QCommandLineOption& o, const char* env) {
        return p.isSet(o) ? p.value(o).toStdString() : Env(env);
    };
    TShellSettings s;
    if (auto h = pick(host, "ZEP_HOST"); !h.empty())
        s.Host = h;
    // Without a port the default 0 stays, but a given one must be from 1 to 65535: "0", "70000"
    // and "80a" all throw.
    if (auto text = pick(port, "ZEP_PORT"); !text.empty()) {
        bool ok = false;
        int n = QString::fromStdString(text).toInt(&ok);
        if (!ok || n <= 0 || n > 65535)
            throw plat::EOperatorError("Porta do servidor inválida: \"" + text + "\"");
        s.Port = n;
    }
    s.Operator = pick(op, "ZEP_OPERATOR");
    s.PasswordFile = pick(pwFile, "ZEP_PASSWORD_FILE");
    s.Database = pick(db, "ZEP_DATABASE");
    s.Package = pick(pkg, "ZEP_PACKAGE");
    s.AccountPicture = pick(pict, "ZEP_ACCOUNT_PICTURE");
    // These last options have no environment variable.
    s.OpenModule = p.isSet(open);
    s.Screenshot = p.value(shot).toStdString();
    if (p.isSet(delay))
        s.ScreenshotDelayMs = p.value(delay).toInt();
    if (const std::string home = Env("ZEP_HOME"); !home.empty())
        s.LayoutFile = home + "/zep-shell.conf";
    return s;
}

std::string DatabaseDisplayName(const std::string& database) {
    if (!IsPostgresDatabase(database))
        return QFileInfo(QString::fromStdString(database)).completeBaseName().toStdString();
    QString text = QString::fromStdString(database);
    auto m = QRegularExpression(QStringLiteral("dbname\\s*=\\s*'?([^'\\s]+)")).match(text);
    if (m.hasMatch())
        return m.captured(1).toStdString();
    // URI form: the path after the host.
    auto u = QRegularExpression(QStringLiteral("^postgres(?:ql)?://[^/]*/([^?]+)")).match(text);
    return u.hasMatch() ? u.captured(1).toStdString() : database;
}

} // namespace shell
