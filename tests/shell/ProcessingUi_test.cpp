// The processing of an operation in the shell by keyboard, against a real zep-server on the demo
// data: the list reached by Tab, the operation chosen with the arrow keys, the command run by its
// shortcut and its outcome box closed with Return; then its accounting entries typed into the
// grid and the operation posted; the pages are turned with Ctrl+PageDown and Ctrl+PageUp.

#include "ModuleUiTest.h"

#include "platform/data/DataSet.h"
#include "platform/forms/Grid.h"
#include "platform/forms/PageControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>

namespace shell::test {
namespace {

using namespace plat;

class ProcessingUiTest : public TModuleUiTest {
protected:
    /// Types text, then gives the activation back as `Press` does (leaving a cell asks the
    /// server, under the busy indication, only on the key that leaves it).
    void Type(const QString& text) {
        TypeText(text);
        KeepActive();
    }

    /// The message box a key brings up, closed with Return.
    TSeenBox Told(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        TSeenBox told;
        WhenModal([&told](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                told.Text = box->text();
                told.Icon = box->icon();
                for (QAbstractButton* b : box->buttons())
                    told.Buttons << b->text();
            }
            QTest::keyClick(w, Qt::Key_Return);
        });
        Press(key, mods);
        return told;
    }

    /// Turns a page control to a page by keyboard: Tab (or Shift+Tab) until the focus is in
    /// that page control and no page control inside it, then Ctrl+PageDown or Ctrl+PageUp.
    void TurnTo(const char* control, const char* page, Qt::Key move = Qt::Key_Tab) {
        TPageControl& pages = Control<TPageControl>(control);
        TTabSheet& sheet = Control<TTabSheet>(page);
        auto holding = [this]() -> TPageControl* {
            for (TWinControl* w = screen_->ActiveControl(); w; w = w->Parent())
                if (auto* p = dynamic_cast<TPageControl*>(w))
                    return p;
            return nullptr;
        };
        for (int i = 0; i < 60 && holding() != &pages; ++i)
            Press(move == Qt::Key_Backtab ? Qt::Key_Tab : move,
                  move == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(holding(), &pages) << control;
        const bool forward = sheet.PageIndex() > pages.ActivePageIndex();
        for (int i = 0; i < 8 && pages.ActivePage() != &sheet; ++i)
            Press(forward ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::ControlModifier);
        ASSERT_EQ(pages.ActivePage(), &sheet) << page;
    }

    /// An entry typed into the grid's new row, column by column; Tab on the last column posts
    /// it and opens the next one.
    void TypeEntry(const QString& order, bool debit, const QString& account, const QString& value,
                   const QString& history) {
        TDBGrid& grid = Control<TDBGrid>("dbgContabilizacao");
        ASSERT_EQ(grid.DataSet()->State(), TDataSetState::Insert);
        ASSERT_EQ(grid.SelectedIndex(), 0);
        Type(order);
        Press(Qt::Key_Tab);
        // The side is only picked: "Crédito" comes first in the list.
        Press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(grid.PickListDropped());
        if (debit)
            Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        Press(Qt::Key_Tab);
        Type(account);
        Press(Qt::Key_Tab);
        ASSERT_EQ(grid.SelectedIndex(), 3) << "the account was refused";
        Type(value);
        Press(Qt::Key_Tab);
        Type(history);
        Press(Qt::Key_Tab);
        ASSERT_EQ(grid.SelectedIndex(), 0) << "the entry was refused";
    }

    void SaveShot(const char* name) {
        QDir().mkpath(QStringLiteral(ZEP_TEST_ARTEFACTS));
        const QString file = QStringLiteral(ZEP_TEST_ARTEFACTS "/%1-%2.png")
                                 .arg(QString::fromUtf8(name), QGuiApplication::platformName());
        EXPECT_TRUE(windows_->WindowOf(*screen_)->grab().save(file));
    }
};

/// The list row showing a pending accounting transfer, -1 when none does.
int PendingTransferRow(const QTableView& list) {
    const QAbstractItemModel& m = *list.model();
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.index(r, 0).data().toString() == QStringLiteral("Pendente") &&
            m.index(r, 7).data().toString() == QStringLiteral("Transferência contábil"))
            return r;
    return -1;
}

TEST_F(ProcessingUiTest, ThePendingTransferOfTheDemoIsProcessedGivenItsEntriesAndPosted) {
    // The focus starts on the company; Tab leaves it and both period dates, which loads the
    // list, then passes the page control's tabs into the list.
    TypeText(QStringLiteral("01"));
    for (int i = 0; i < 4; ++i)
        Press(Qt::Key_Tab);
    QTableView* list = ListView();
    ASSERT_EQ(QApplication::focusWidget(), list);
    const int row = PendingTransferRow(*list);
    ASSERT_GE(row, 0);
    for (int r = 0; r < row; ++r)
        Press(Qt::Key_Down);
    TDataSet& operations = *Grid().DataSet();
    ASSERT_EQ(operations.RecNo() - 1, row);
    const std::string number = operations.FieldByName("NRSEQCAPAOPEBEM").AsString();
    auto situationShown = [&] {
        return list->model()->index(operations.RecNo() - 1, 0).data().toString();
    };

    const TSeenBox processed = Told(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(processed.Text, QStringLiteral("Transferência contábil realizada com sucesso."));
    EXPECT_EQ(processed.Icon, QMessageBox::Information);
    EXPECT_EQ(processed.Buttons, QStringList{QStringLiteral("OK")});
    ASSERT_EQ(operations.FieldByName("NRSEQCAPAOPEBEM").AsString(), number);
    ASSERT_EQ(situationShown(), QStringLiteral("Processado"));
    SaveShot("transfer-processed");

    // A balanced debit and credit on "Contabilização": the grid is reached by Tab, Insert
    // opens the first entry, the account is typed in its picture's digits.
    TurnTo("pgcPadrao", "tshFormulario");
    TurnTo("pgcDadosOper", "tshContabilizacao");
    TDBGrid& entriesGrid = Control<TDBGrid>("dbgContabilizacao");
    QWidget* entriesTable = view_->FocusWidgetOf(entriesGrid);
    for (int i = 0; i < 40 && QApplication::focusWidget() != entriesTable; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), entriesTable);
    TDataSet& entries = *entriesGrid.DataSet();
    ASSERT_TRUE(entries.IsEmpty());
    Press(Qt::Key_Insert);
    TypeEntry(QStringLiteral("1"), true, QStringLiteral("123010001"), QStringLiteral("150,00"),
              QStringLiteral("1"));
    TypeEntry(QStringLiteral("2"), false, QStringLiteral("123010002"), QStringLiteral("150,00"),
              QStringLiteral("1"));
    Press(Qt::Key_Escape); // the third entry, opened by the last Tab, is not wanted
    ASSERT_EQ(entries.State(), TDataSetState::Browse);
    ASSERT_EQ(entries.RecordCount(), 2);
    ASSERT_EQ(entries.ChangeCount(), 0) << "every entry was sent as it was posted";

    const TSeenBox posted = Told(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(posted.Text, QStringLiteral("Contabilização realizada com sucesso."));
    EXPECT_EQ(posted.Icon, QMessageBox::Information);
    ASSERT_EQ(operations.FieldByName("NRSEQCAPAOPEBEM").AsString(), number);
    EXPECT_EQ(situationShown(), QStringLiteral("Lote Gerado"));
    // The entries read back from the server after posting: what was typed, by side.
    ASSERT_EQ(entries.RecordCount(), 2);
    std::vector<std::string> stored;
    for (entries.First(); !entries.Eof(); entries.Next())
        stored.push_back(entries.FieldByName("NRSEQCTBLITCAPA").AsString() + " " +
                         entries.FieldByName("IDTIPOOPERCONT").AsString() + " " +
                         entries.FieldByName("CDCONTCTBL").AsString() + " " +
                         entries.FieldByName("VRCONTCTBLITC").AsString() + " " +
                         entries.FieldByName("CDHISTPADR").AsString());
    EXPECT_EQ(stored, (std::vector<std::string>{"001 D 1.2.3.01.0001 150 0001",
                                                "002 C 1.2.3.01.0002 150 0001"}));
    SaveShot("transfer-posted-entries");
    TurnTo("pgcPadrao", "tshPadrao", Qt::Key_Backtab);
    SaveShot("transfer-posted");
}

} // namespace
} // namespace shell::test
