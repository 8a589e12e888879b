// Runs the shell's UI tests on a QApplication; headless unless a platform is chosen.

#include "shell/DesktopLook.h"
#include "tests/support/SuiteSetUpCheck.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Test discovery runs this binary at build time without CTest's environment.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        static QByteArray dir = QDir::tempPath().toUtf8() + "/zep-shell-tests-xdg";
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(QString::fromUtf8(dir), QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", dir.constData(), 1);
    }
    QApplication app(argc, argv);
    // The tests see the screens in the look the shell gives them.
    shell::ApplyDesktopLook(app);
    shell::InstallQtTranslations(app);
    ::testing::InitGoogleTest(&argc, argv);
    zeptest::InstallSuiteSetUpCheck();
    return RUN_ALL_TESTS();
}
