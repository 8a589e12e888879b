#pragma once
/// The shell's settings: command line first, then environment.

#include "platform/data/Value.h"
#include "platform/net/NetConnection.h"
#include "platform/sql/Connection.h"

#include <QStringList>

#include <string>

namespace shell {

/// What the shell is told at start.
struct TShellSettings {
    std::string Host = "127.0.0.1"; ///< application server
    int Port = 0;
    std::string Operator;
    /// File holding the operator's password (first line); only its owner may read it.
    std::string PasswordFile;
    /// Company database: a SQLite file, or a PostgreSQL connection string (`host=... dbname=...`
    /// or `postgresql://...`).
    std::string Database;
    std::string Package;        ///< module package; empty: TPackage::DefaultPath()
    std::string AccountPicture; ///< picture of ledger accounts; empty keeps the default
    bool OpenModule = false;    ///< open the module right after the login
    /// Save a picture of the main window there after ScreenshotDelayMs, then quit (headless).
    std::string Screenshot;
    int ScreenshotDelayMs = 2500;
    /// Where the window's layout is kept: `zep-shell.conf` in ZEP_HOME when that is set (beside
    /// the demo database, so a trial home holds everything); empty: the desktop's configuration
    /// folder.
    std::string LayoutFile;
};

/// Reads the settings from the arguments (Qt's, program name first) and, for what they leave
/// out, the variables ZEP_HOST, ZEP_PORT, ZEP_OPERATOR, ZEP_PASSWORD_FILE, ZEP_DATABASE,
/// ZEP_PACKAGE and ZEP_ACCOUNT_PICTURE; ZEP_HOME places the layout file. Throws
/// plat::EOperatorError for a malformed port.
TShellSettings ParseSettings(const QStringList& arguments);

// Kept in the platform, so a command without a window logs in the same way.
using plat::IsPostgresDatabase;
using plat::ReadPasswordFile;

/// The name to show for a database: the SQLite file's name, or PostgreSQL's dbname.
std::string DatabaseDisplayName(const std::string& database);

} // namespace shell
