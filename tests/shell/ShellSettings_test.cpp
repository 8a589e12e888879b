// The shell's settings: the password file, the database kinds.

#include "shell/ShellSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include <fstream>
#include <sys/stat.h>

namespace shell {
namespace {

// Only the mode differs between the first two reads: 0644 is refused, 0600 returns the content
// without its line end. A missing file throws the same type.
TEST(ShellSettings, PasswordFileMustBeTheOwnersAlone) {
    QTemporaryDir dir;
    std::string path = dir.filePath(QStringLiteral("senha")).toStdString();
    std::ofstream(path) << "s3gr3d0\n";
    // Set outright, so the umask plays no part.
    chmod(path.c_str(), 0644);
    EXPECT_THROW(ReadPasswordFile(path), plat::EOperatorError);
    chmod(path.c_str(), 0600);
    EXPECT_EQ(ReadPasswordFile(path), "s3gr3d0");
    EXPECT_THROW(ReadPasswordFile(path + ".nao"), plat::EOperatorError);
}

struct DbCase {
    std::string Text;
    bool Postgres;
    std::string Shown;
};

class DatabaseKinds : public ::testing::TestWithParam<DbCase> {};

TEST_P(DatabaseKinds, KindAndName) {
    EXPECT_EQ(IsPostgresDatabase(GetParam().Text), GetParam().Postgres);
    EXPECT_EQ(DatabaseDisplayName(GetParam().Text), GetParam().Shown);
}

// A path shows its file name without folder or extension, a keyword string its dbname value, a URL
// the part between the last slash and the question mark.
INSTANTIATE_TEST_SUITE_P(
    Texts, DatabaseKinds,
    ::testing::Values(DbCase{"/var/lib/zep/empresa.db", false, "empresa"},
                      DbCase{"host=127.0.0.1 port=5432 dbname=zepdemo", true, "zepdemo"},
                      DbCase{"postgresql://zep@localhost:5432/contab?sslmode=disable", true,
                             "contab"}));

// The argument 7100 wins over 7000, while the operator, absent from the arguments, comes from the
// environment. 70000 is past 65535, the highest TCP port.
TEST(ShellSettings, CommandLineBeforeEnvironmentAndBadPortRefused) {
    setenv("ZEP_OPERATOR", "000000000003", 1);
    setenv("ZEP_PORT", "7000", 1);
    auto s = ParseSettings({"zep-shell", "--port", "7100", "--open-module"});
    EXPECT_EQ(s.Port, 7100);
    EXPECT_EQ(s.Operator, "000000000003");
    EXPECT_TRUE(s.OpenModule);
    EXPECT_THROW(ParseSettings({"zep-shell", "--port", "70000"}), plat::EOperatorError);
    unsetenv("ZEP_OPERATOR");
    unsetenv("ZEP_PORT");
}

TEST(ShellSettings, TheLayoutIsKeptInZepHomeWhenSet) {
    const char* was = std::getenv("ZEP_HOME");
    // Copied, since changing the environment may invalidate the pointer; was then serves only to
    // tell unset from empty.
    const std::string before = was ? was : "";
    unsetenv("ZEP_HOME");
    EXPECT_EQ(ParseSettings({"zep-shell"}).LayoutFile, "") << "the desktop's configuration";
    setenv("ZEP_HOME", "/tmp/zep-teste", 1);
    EXPECT_EQ(ParseSettings({"zep-shell"}).LayoutFile, "/tmp/zep-teste/zep-shell.conf");
    if (was)
        setenv("ZEP_HOME", before.c_str(), 1);
    else
        unsetenv("ZEP_HOME");
}

} // namespace
} // namespace shell
