// The batch screen in the shell, against a real zep-server on the demo data: opened from the
// transfer screen's command as a modal window, groups chosen in the list dialog with the
// keyboard, a transfer batch run, and its operations listed as pending.

#include "ModuleUiTest.h"

#include "platform/data/DataSet.h"
#include "platform/data/Format.h"
#include "platform/forms/Grid.h"
#include "platform/forms/MaskEdit.h"
#include "platform/forms/RadioButton.h"
#include "shell/MainWindow.h"
#include "shell/Session.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace shell::test {
namespace {

using namespace plat;

class BatchUiTest : public TModuleUiTest {
protected:
    static TForm* FormNamed(const char* caption) {
        for (TForm* f : Application().Forms())
            if (f->Caption() == caption)
                return f;
        return nullptr;
    }
    QWidget* Widget(TForm& form, const char* name) {
        TControl* c = form.Find<TControl>(name);
        EXPECT_NE(c, nullptr) << name;
        TFormView* view = windows_->ViewOf(form);
        EXPECT_NE(view, nullptr) << form.Caption();
        return c && view ? view->WidgetOf(*c) : nullptr;
    }
    /// Clicks into a field and types.
    void TypeInto(TForm& form, const char* name, const QString& text) {
        ClickOn(Widget(form, name));
        // The offscreen platform activates the busy indication's tool window when it shows, and
        // none when it goes; a window system does not. Give the activation back first.
        if (QWidget* window = windows_->WindowOf(form); !window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        TypeText(text);
    }
    int PendingListed() {
        TDataSet* list = screen_->Find<TDBGrid>("dbgPadrao")->DataSet();
        int n = 0;
        for (list->First(); !list->Eof(); list->Next())
            n += list->FieldByName("IDSITCAPAOPER").DisplayText() == "Pendente";
        return n;
    }
};

TEST_F(BatchUiTest, ATransferBatchForGroupsChosenByKeyboardIsListedAsPending) {
    ClickOn(Widget(*screen_, "medCdEmpresa"));
    TypeText(QStringLiteral("01"));
    auto* list = qobject_cast<QTableView*>(
        windows_->ViewOf(*screen_)->FocusWidgetOf(*screen_->Find<TDBGrid>("dbgPadrao")));
    ClickOn(list->viewport(), QPoint(20, 5));
    const int pendingBefore = PendingListed();
    QString today = QString::fromStdString(DateToText(TClock::Today())).remove('/');

    QStringList offered;
    bool ran = false;
    WhenModal([&](QWidget* window) {
        TForm* batch = FormNamed("Cadastramento Automático");
        ASSERT_NE(batch, nullptr);
        EXPECT_EQ(window, windows_->WindowOf(*batch));
        EXPECT_TRUE(window->isModal());

        // The screen code is shown whole in the command column.
        auto* code = qobject_cast<QLabel*>(Widget(*batch, "lblCodTela"));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->text(), QStringLiteral("ZEP00701"));
        EXPECT_LE(code->fontMetrics().horizontalAdvance(code->text()),
                  code->contentsRect().width());
        EXPECT_LE(code->geometry().right(), code->parentWidget()->contentsRect().right());

        // The opening's wait cursor does not cover the screen being worked in.
        EXPECT_TRUE(!QApplication::overrideCursor() ||
                    QApplication::overrideCursor()->shape() == Qt::ArrowCursor);

        // Groups: the first two of the list dialog, marked with the keyboard.
        WhenModal([&](QWidget* dialog) {
            auto* t = dialog->findChild<QTableView*>(QStringLiteral("tblLinhas"));
            ASSERT_NE(t, nullptr) << dialog->metaObject()->className();
            for (int r = 0; r < t->model()->rowCount(); ++r)
                offered << t->model()->index(r, 1).data().toString();
            EXPECT_EQ(QApplication::focusWidget(), t);
            QTest::keyClick(t, Qt::Key_Space);
            QTest::keyClick(t, Qt::Key_Down);
            QTest::keyClick(t, Qt::Key_Space);
            QTest::keyClick(t, Qt::Key_Return);
        });
        ClickOn(Widget(*batch, "btnPesqGrupo"));
        // The dialog gives the activation back to the batch window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        ClickOn(Widget(*batch, "rbtTodosFil"));
        ClickOn(Widget(*batch, "rbtTodosBem"));
        TypeInto(*batch, "depData", today);
        TypeInto(*batch, "dbeCdTipoOper", QStringLiteral("9"));
        TypeInto(*batch, "dbeCDMOTIVOOPER", QStringLiteral("1"));
        TypeInto(*batch, "dbeCdOperResp", QStringLiteral("2"));
        TypeInto(*batch, "dbeCdNovoGrupo", QStringLiteral("4"));
        TypeInto(*batch, "dbeCdTipoDepNovo", QStringLiteral("1"));
        TypeInto(*batch, "dbmObsOper", QStringLiteral("Reclassificação em lote"));
        EXPECT_TRUE(batch->Find<TControl>("PanTransfCont")->Enabled()) << "a transfer type";

        // The picture of the filled screen, kept with the build's test artefacts.
        QDir().mkpath(QStringLiteral(ZEP_TEST_ARTEFACTS));
        EXPECT_TRUE(window->grab().save(QStringLiteral(ZEP_TEST_ARTEFACTS "/batch-screen-%1.png")
                                            .arg(QGuiApplication::platformName())));
        ran = true;
        ClickOn(Widget(*batch, "sbtConfirmar"));
    });
    ClickOn(Widget(*screen_, "sbtCadAut"));
    ASSERT_TRUE(ran);
    QTest::qWait(20);

    EXPECT_EQ(offered.mid(0, 2), (QStringList{"000001", "000002"}));
    EXPECT_EQ(FormNamed("Cadastramento Automático"), nullptr) << "closed after the run";
    EXPECT_GT(PendingListed(), pendingBefore) << "the new operations are listed";
    EXPECT_EQ(main_->StatusText(), QString()) << "the progress is gone";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Keyboard only: Ctrl+M opens the screen, F2, Alt+Down or Space on a selection group's "Lista"
// opens its list, as Space or Enter on the list button after it does; Ctrl+G confirms (here
// refused: nothing chosen yet) and Escape closes.
TEST_F(BatchUiTest, TheBatchScreenOpensRunsItsListsAndClosesFromTheKeyboard) {
    ClickOn(Widget(*screen_, "medCdEmpresa"));
    TypeText(QStringLiteral("01"));
    auto* list = qobject_cast<QTableView*>(
        windows_->ViewOf(*screen_)->FocusWidgetOf(*screen_->Find<TDBGrid>("dbgPadrao")));
    ClickOn(list->viewport(), QPoint(20, 5)); // the company's operations listed
    // The offscreen platform leaves no window active after the busy indication.
    QWidget* transfer = windows_->WindowOf(*screen_);
    transfer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(transfer->window()));
    QString listTitle, refusal;
    bool closed = false, escapeFailed = false;
    WhenModal([&](QWidget* window) {
        TForm* batch = FormNamed("Cadastramento Automático");
        ASSERT_NE(batch, nullptr);
        ClickOn(Widget(*batch, "rbtListaGrupo"));
        WhenModal([&](QWidget* dialog) {
            listTitle = dialog->windowTitle();
            Key(Qt::Key_Escape);
        });
        Key(Qt::Key_F2);
        EXPECT_EQ(listTitle, QStringLiteral("Grupo de Bem"));
        auto activate = [window] {
            if (!window->isActiveWindow()) {
                window->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            }
        };
        // Alt+Down and Space on "Lista", and Space or Enter on the "…" that Tab reaches next,
        // open the same list.
        struct TOpening {
            const char* What;
            Qt::Key Key;
            Qt::KeyboardModifiers Modifiers;
            bool TabFirst;
        };
        for (const TOpening& o :
             {TOpening{"Alt+Down on Lista", Qt::Key_Down, Qt::AltModifier, false},
              TOpening{"Space on Lista", Qt::Key_Space, {}, false},
              TOpening{"Space on the button", Qt::Key_Space, {}, true},
              TOpening{"Enter on the button", Qt::Key_Return, {}, false}}) {
            activate();
            if (o.TabFirst) {
                Key(Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), Widget(*batch, "btnPesqGrupo"))
                    << "Tab from \"Lista\" reaches its list button";
            }
            QString title;
            WhenModal([&](QWidget* dialog) {
                title = dialog->windowTitle();
                Key(Qt::Key_Escape);
            });
            Key(o.Key, o.Modifiers);
            EXPECT_EQ(title, QStringLiteral("Grupo de Bem")) << o.What;
        }
        activate();
        auto box = AnswerNextBox();
        Key(Qt::Key_G, Qt::ControlModifier);
        refusal = box->Text;
        if (!window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        // Should Escape do nothing, the test still ends.
        QTimer::singleShot(5000, window, [window, &escapeFailed] {
            escapeFailed = true;
            window->close();
        });
        Key(Qt::Key_Escape);
    });
    Key(Qt::Key_M, Qt::ControlModifier);
    closed = FormNamed("Cadastramento Automático") == nullptr && !escapeFailed;
    EXPECT_EQ(listTitle, QStringLiteral("Grupo de Bem")) << "F2 on \"Lista\" opened the list";
    EXPECT_EQ(refusal, QStringLiteral("Grupo de bem deve ser informado.")) << "Ctrl+G confirmed";
    EXPECT_TRUE(closed) << "Escape closed the screen";
}

} // namespace
} // namespace shell::test
