// "Exportar CSV…" through the real save dialog, as the operator meets it.

#include "ShellTest.h"

#include "shell/detail/GridExport.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace shell::test {
namespace {

/// What the save dialog showed, and the name typed into it.
struct TSeenDialog {
    // Holds the class name of the window instead when it was no file dialog, so the folder checks
    // fail with that name in their message.
    QString Folder;
    QStringList Texts; ///< its labels and buttons
};

// Arms the answer and returns at once, so call it before the export. The handler shares ownership
// of the record and fills it while the dialog is up; read it only after Export().
std::shared_ptr<TSeenDialog> SaveAs(const QString& name) {
    auto seen = std::make_shared<TSeenDialog>();
    WhenModal([seen, name](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d) {
            seen->Folder =
                QStringLiteral("<not a file dialog: %1>").arg(w->metaObject()->className());
            // Ends the unexpected window's modal loop, so the test fails instead of hanging.
            w->close();
            return;
        }
        seen->Folder = d->directory().absolutePath();
        for (QLabel* l : d->findChildren<QLabel*>())
            seen->Texts << l->text();
        for (QPushButton* b : d->findChildren<QPushButton*>())
            seen->Texts << b->text();
        // The object name of the name field in Qt's own widget dialog. A full path typed here wins
        // over the folder shown.
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        edit->setFocus();
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    return seen;
}

// Finds the entry by object name among the view's actions; without one nothing opens and the
// record stays empty.
void Export(QTableView& t) {
    for (QAction* a : t.actions())
        if (a->objectName() == QStringLiteral("actExportarCsv"))
            a->trigger();
}

TEST(GridExport, TheSaveDialogSpeaksPortugueseStartsInTheDocumentsAndAddsTheExtension) {
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Filial"), QStringLiteral("Nome")});
    // Both values begin with a character a spreadsheet may read as a formula; only this one is to
    // be marked as text.
    model.appendRow({new QStandardItem(QStringLiteral("0001")),
                     new QStandardItem(QStringLiteral("=HIPERLINK(\"x\")"))});
    model.appendRow({new QStandardItem(QStringLiteral("-1.234,50")),
                     new QStandardItem(QStringLiteral("São Paulo"))});
    QTableView t;
    t.setModel(&model);
    detail::InstallGridExport(&t);
    t.show();

    // Deleted with its content when the test ends.
    QTemporaryDir folder;
    auto first = SaveAs(folder.filePath(QStringLiteral("empresas")));
    Export(t);
    // The documents folder, unless an earlier export in this process chose another.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(documents).exists())
        documents = QDir::homePath();
    EXPECT_NE(first->Folder, QDir::currentPath()) << "not the current folder";
    if (first->Folder != QDir(documents).absolutePath()) {
        EXPECT_EQ(first->Folder, QDir::tempPath()) << "the documents or the last folder used";
    }
    const QString texts = first->Texts.join(QLatin1Char('|'));
    // Compared with whole texts, so "Save" and "&Save" both need an entry.
    for (const char* english : {"Look in:", "File name:", "&Save", "Save", "Cancel"})
        EXPECT_FALSE(first->Texts.contains(QString::fromLatin1(english)))
            << english << ": " << texts.toStdString();
    EXPECT_TRUE(first->Texts.contains(QStringLiteral("Cancelar"))) << texts.toStdString();

    QFile f(folder.filePath(QStringLiteral("empresas.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "saved with the extension";
    // A UTF-8 byte order mark, then semicolons and CRLF. The formula gets a leading apostrophe,
    // its quotes are doubled and the field is quoted, while the negative amount stays as it is.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") +
                               QStringLiteral("Filial;Nome\r\n0001;\"'=HIPERLINK(\"\"x\"\")\"\r\n"
                                              "-1.234,50;São Paulo\r\n")
                                   .toUtf8());

    // The next one opens where the last was saved; a name with its own extension keeps it.
    auto second = SaveAs(folder.filePath(QStringLiteral("filiais.txt")));
    Export(t);
    EXPECT_EQ(second->Folder, QDir(folder.path()).absolutePath());
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("filiais.txt"))));
}

} // namespace
} // namespace shell::test
