// The desktop shell: log the operator in, open the main window and the module.

#include "library/Oribal.h"
#include "platform/forms/Application.h"
#include "shell/DesktopLook.h"
#include "shell/FormWindows.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "shell/Package.h"
#include "shell/QtInteraction.h"
#include "shell/Session.h"
#include "shell/ShellSettings.h"
#include "shell/UserAction.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include <iostream>
#include <memory>

using namespace shell;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zep-shell"));
    ApplyDesktopLook(app);
    if (!InstallQtTranslations(app))
        std::cerr << "zep-shell: as traduções do Qt para o português não estão instaladas "
                     "(qt6-translations-l10n); os diálogos do Qt ficam em inglês\n";

    TShellSettings settings;
    try {
        settings = ParseSettings(QApplication::arguments());
    } catch (const std::exception& e) {
        std::cerr << "zep-shell: " << e.what() << "\n";
        return 2;
    }

    TFormWindows windows;
    TQtInteraction port(windows);
    UserActionHooks().AfterAction = [&windows] { windows.Sync(); };
    TShellSession session(settings.AccountPicture);

    TLoginRequest request;
    request.Server.Host = settings.Host;
    request.Server.Port = settings.Port;
    request.Operator = settings.Operator;
    request.Database = settings.Database;
    std::string firstError;
    if (!settings.PasswordFile.empty()) {
        // Logged in from the settings when they suffice; the dialog shows why when they do not.
        try {
            request.Password = ReadPasswordFile(settings.PasswordFile);
            session.Login(request);
        } catch (const std::exception& e) {
            firstError = plat::PersonText(e);
        }
    }
    if (!session.LoggedIn()) {
        TLoginDialog dialog(request, [&](const TLoginRequest& r) { return session.Login(r); });
        if (!firstError.empty()) {
            std::cerr << "zep-shell: " << firstError << "\n";
            dialog.ShowError(QString::fromStdString(firstError));
        }
        if (dialog.exec() != QDialog::Accepted)
            return 1;
    }

    std::string packagePath = settings.Package.empty() ? TPackage::DefaultPath() : settings.Package;
    int rc = 0;
    {
        TMainWindow main(session, windows, packagePath);
        QMainWindow* mainPtr = &main;
        port.OnSessionExpired = [&session, &main] {
            bool renewed = session.Renew(&main);
            main.ShowSession();
            return renewed;
        };
        port.OnStatusText = [&main](const QString& text) { main.ShowStatusText(text); };
        // The window opens as the operator left it (the settings live in the desktop's
        // configuration folder, or in ZEP_HOME); a picture shows it as it first opens.
        const std::unique_ptr<QSettings> layoutStore =
            settings.LayoutFile.empty()
                ? std::make_unique<QSettings>(QStringLiteral("zep"), QStringLiteral("zep-shell"))
                : std::make_unique<QSettings>(QString::fromStdString(settings.LayoutFile),
                                              QSettings::IniFormat);
        QSettings& layout = *layoutStore;
        const bool keepLayout = settings.Screenshot.empty();
        if (keepLayout)
            main.RestoreLayout(layout);
        main.show();
        main.activateWindow(); // a display without a window manager activates nothing itself
        bool moduleFailed = false;
        if (settings.OpenModule)
            QTimer::singleShot(0, &main,
                               [&main, &moduleFailed] { moduleFailed = !main.OpenModule(); });
        if (!settings.Screenshot.empty())
            QTimer::singleShot(settings.ScreenshotDelayMs, &main, [&settings, mainPtr] {
                bool saved = mainPtr->grab().save(QString::fromStdString(settings.Screenshot));
                std::cerr << "zep-shell: " << (saved ? "saved " : "could not save ")
                          << settings.Screenshot << "\n";
                QApplication::quit();
            });
        rc = app.exec();
        if (keepLayout)
            main.SaveLayout(layout);
        // A headless run is a check: a module that did not open is its failure.
        if (rc == 0 && moduleFailed && !settings.Screenshot.empty())
            rc = 3;
        port.OnSessionExpired = nullptr;
        port.OnStatusText = nullptr;
        // The module's forms go before the windows that draw them are torn down with the rest.
    }
    UserActionHooks().AfterAction = nullptr;
    plat::Application().Reset();
    return rc;
}
