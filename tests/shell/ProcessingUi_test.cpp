// The processing of an operation in the shell by keyboard alone, against a real zep-server on
// the demo data: the list reached by Tab, the operation chosen with the arrow keys, the command
// run by its shortcut and its outcome box closed with Return.

#include "ModuleUiTest.h"

#include "platform/data/DataSet.h"
#include "platform/forms/Grid.h"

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
    /// A key on the widget with the focus, then the main window active again: the offscreen
    /// platform hands the activation to the busy indication's tool window and, once it is gone,
    /// to no window, where an X server gives it back to the main window.
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Key(key, mods);
        if (HasFailure())
            return;
        KeepActive();
    }
    void KeepActive() {
        if (QApplication::activeWindow())
            return;
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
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

TEST_F(ProcessingUiTest, ThePendingTransferOfTheDemoIsProcessedByKeyboard) {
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
    Press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(told.Text, QStringLiteral("Transferência contábil realizada com sucesso."));
    EXPECT_EQ(told.Icon, QMessageBox::Information);
    EXPECT_EQ(told.Buttons, QStringList{QStringLiteral("OK")});
    ASSERT_EQ(operations.FieldByName("NRSEQCAPAOPEBEM").AsString(), number);
    EXPECT_EQ(list->model()->index(operations.RecNo() - 1, 0).data().toString(),
              QStringLiteral("Processado"));

    QDir().mkpath(QStringLiteral(ZEP_TEST_ARTEFACTS));
    const QString file = QStringLiteral(ZEP_TEST_ARTEFACTS "/transfer-processed-%1.png")
                             .arg(QGuiApplication::platformName());
    EXPECT_TRUE(windows_->WindowOf(*screen_)->grab().save(file));
}

} // namespace
} // namespace shell::test
