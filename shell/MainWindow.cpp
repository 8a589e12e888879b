/*
 * Builds the main window around an MDI area and keeps the layout of the window and its screens in
 * a settings object. OpenModule loads the package if need be, calls its IniProc and then runs
 * RestoreScreens, so that the forms now open take on their kept column widths and maximized state.
 * RestoreLayout must come first for this: until it hands over the settings, RestoreScreens returns
 * at once and closing a screen stores nothing. Afterwards a screen's Close event writes its layout
 * through eventFilter, and SaveLayout writes the window and the screens still open. Forms come
 * from plat::Application() and are matched to their Qt windows through windows_.
 */
#include "shell/MainWindow.h"

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "shell/FormView.h"
#include "shell/FormWindows.h"
#include "shell/Package.h"
#include "shell/Session.h"
#include "shell/UserAction.h"
#include "shell/detail/QtMapping.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include <vector>

namespace shell {

using detail::Q;

namespace {

/// The area the screens open in. Ctrl+Tab and Ctrl+Shift+Tab belong to the screens (they leave
/// a grid, whose Tab moves between its cells): the area does not take them to switch windows,
/// which the "Janela" menu does.
class TScreensArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    // Returning false means "not handled here", so the key goes on to the widget it was meant for
    // instead of reaching QMdiArea's own window switching. Both key codes are tested because Qt
    // reports Shift+Tab as Key_Backtab. Releases are let through like presses, so the base class
    // doesn't see half of a key stroke.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
                (k->modifiers() & Qt::ControlModifier))
                return false;
        }
        return QMdiArea::eventFilter(watched, e);
    }
};

} // namespace

// The order of the steps matters: mdi_ must exist before windows_ receives it and before
// FillWindowMenu reads its sub-windows, and the three labels must exist before ShowSession writes
// to them. The package is not touched here; its path is just stored for OpenModule.
TMainWindow::TMainWindow(TShellSession& session, TFormWindows& windows, std::string packagePath,
                         QWidget* parent)
    : QMainWindow(parent), session_(session), windows_(windows),
      packagePath_(std::move(packagePath)) {
    setWindowTitle(QStringLiteral("Zep — Patrimônio"));
    mdi_ = new TScreensArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    // A screen larger than the window stays reachable.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    // windows_ is a reference to an object owned elsewhere, so the destructor takes this pointer
    // back by passing null.
    windows_.SetMdiArea(mdi_);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    QAction* quit = file->addAction(QStringLiteral("&Sair"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    // Alt+D: the screens' own menus (Manutenção) take Alt+M in the same window.
    QMenu* modules = menuBar()->addMenu(QStringLiteral("Mó&dulos"));
    // The package names its screens itself: the shell only opens it.
    QAction* open = modules->addAction(QStringLiteral("&Abrir o módulo"));
    open->setObjectName(QStringLiteral("actAbrirModulo"));
    connect(open, &QAction::triggered, this, [this] { OpenModule(); });
    windowMenu_ = menuBar()->addMenu(QStringLiteral("&Janela"));
    windowMenu_->setObjectName(QStringLiteral("mnuJanela"));
    // The open screens are listed each time the menu opens: they come and go meanwhile.
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] { FillWindowMenu(); });
    // Filled once now as well, so that the menu has its entries before it is first shown, for
    // instance when reached through WindowMenu().
    FillWindowMenu();
    QMenu* help = menuBar()->addMenu(QStringLiteral("Aj&uda"));
    QAction* keys = help->addAction(QStringLiteral("&Teclas de atalho"));
    keys->setObjectName(QStringLiteral("actTeclas"));
    connect(keys, &QAction::triggered, this, [this] {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Teclas de atalho"), ShortcutsText(),
                        QMessageBox::Ok, this);
        // ShortcutsText returns an HTML table; the format is set outright rather than left to Qt's
        // guess from the text.
        box.setTextFormat(Qt::RichText);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
    });
    QAction* about = help->addAction(QStringLiteral("&Sobre"));
    about->setObjectName(QStringLiteral("actSobre"));
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Sobre"), AboutText(),
                        QMessageBox::Ok, this);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
    });

    operator_ = new QLabel(this);
    database_ = new QLabel(this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatusText"));
    // The equal stretch of 1 shares the free width between the operator and the status text. The
    // database is a permanent widget, so it sits at the right end and temporary messages don't
    // cover it.
    statusBar()->addWidget(operator_, 1);
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(database_);
    ShowSession();
    // The whole available screen: the screens are laid out for a desktop of their own.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // setGeometry sizes the window without its frame, so the frame would overhang the screen;
    // FitOnScreen corrects that when the window is shown. The fixed size serves when Qt reports no
    // screen.
    setGeometry(screen ? screen->availableGeometry() : QRect(0, 0, 1100, 800));
}

QString TMainWindow::AboutText() {
    // QStringLiteral joins its argument to a string prefix, so ZEP_VERSION must be a macro that
    // expands to a quoted literal, not a variable.
    return QStringLiteral("Zep — Patrimônio\nVersão %1").arg(QStringLiteral(ZEP_VERSION));
}

QString TMainWindow::ShortcutsText() {
    struct TKeyLine {
        const char* Keys;
        const char* What;
    };
    // The table is static and so built once, on the first call. Its texts are plain char pointers
    // to UTF-8 literals, which is why the loops below convert them with fromUtf8.
    struct TPlace {
        const char* Where;
        std::vector<TKeyLine> Lines;
    };
    // The README's keyboard section lists the same keys.
    static const TPlace places[] = {
        {"Em qualquer tela",
         {{"Tab / Shift+Tab", "próximo / campo anterior"},
          {"F2 ou Alt+Seta abaixo", "abre a pesquisa do campo de código (o botão \"…\")"},
          {"Ctrl+PageDown / Ctrl+PageUp", "próxima / página anterior das abas que têm o foco"},
          {"Alt+letra sublinhada", "menus e seus comandos"}}},
        {"Nas grades",
         {{"Ctrl+Return", "abre a pesquisa da célula"},
          {"Insert", "nova linha"},
          {"Ctrl+Delete", "exclui a linha (com confirmação)"},
          {"Ctrl+Tab", "sai da grade para o próximo campo"},
          {"Ctrl+C", "copia as linhas selecionadas (ou a atual)"},
          {"Shift+F10 ou tecla Menu", "menu da grade: \"Copiar\", \"Exportar CSV…\" e os "
                                      "comandos da tela"}}},
        {"Nas janelas de pesquisa e de lista",
         {{"letras", "vão para \"Filtrar\", que mostra só as linhas que as contêm"},
          {"Tab", "volta do filtro para as linhas"},
          {"Espaço", "marca ou desmarca a linha (com o foco nas linhas)"},
          {"Enter / Esc", "escolhe ou confirma / cancela"}}},
        {"Transferência Contábil",
         {{"Ctrl+N, Ctrl+U, Ctrl+D", "incluir, alterar, excluir"},
          {"Ctrl+G, Ctrl+Z", "confirmar, cancelar"},
          {"Ctrl+L, Ctrl+R, Ctrl+P", "procurar, verificar, imprimir"},
          {"Ctrl+A", "carregar as especificações da operação"},
          {"Ctrl+T, Ctrl+F", "processar, cancelar a transferência"},
          {"Ctrl+O, Ctrl+E", "contabilizar, cancelar a contabilização"},
          {"Ctrl+M", "cadastramento automático"},
          {"F9", "Projeção da depreciação… da operação atual (ou das selecionadas)"},
          {"Arquivo → Relatório do período…",
           "PDF das operações do período mostrado (também no menu da lista)"}}},
        {"Cadastramento Automático",
         {{"F2 ou Alt+Seta abaixo", "em \"Todos\" ou \"Lista\" de um grupo: abre a lista"},
          {"Espaço em \"Lista\"", "escolhe a lista e a abre"},
          {"Tab, Espaço ou Enter", "do \"Lista\" ao seu botão \"…\", que abre a lista"},
          {"Ctrl+G", "confirmar"},
          {"Esc", "fechar"}}},
    };
    QString html = QStringLiteral("<table cellspacing=\"2\" cellpadding=\"2\">");
    for (const TPlace& p : places) {
        // The texts are escaped before they enter the markup, since some contain quotes and a new
        // one might contain "<" or "&". In the key rows both values go into a single arg call,
        // which fills them in one pass, so a "%2" inside the first text would not be taken for a
        // placeholder.
        html += QStringLiteral("<tr><td colspan=\"2\"><b>%1</b></td></tr>")
                    .arg(QString::fromUtf8(p.Where).toHtmlEscaped());
        for (const TKeyLine& l : p.Lines)
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg(QString::fromUtf8(l.Keys).toHtmlEscaped(),
                             QString::fromUtf8(l.What).toHtmlEscaped());
    }
    return html + QStringLiteral("</table>");
}

// Rebuilds the whole menu. clear() deletes the actions the menu owns, and their connections go
// with them, so repeated filling doesn't pile up handlers. With no screen open, just the two
// arranging commands remain, without a separator.
void TMainWindow::FillWindowMenu() {
    windowMenu_->clear();
    connect(windowMenu_->addAction(QStringLiteral("&Cascata")), &QAction::triggered, mdi_,
            &QMdiArea::cascadeSubWindows);
    connect(windowMenu_->addAction(QStringLiteral("&Lado a lado")), &QAction::triggered, mdi_,
            &QMdiArea::tileSubWindows);
    // The list comes in creation order by default, so activating another screen doesn't renumber
    // the entries.
    const QList<QMdiSubWindow*> open = mdi_->subWindowList();
    if (open.isEmpty())
        return;
    windowMenu_->addSeparator();
    int n = 0;
    for (QMdiSubWindow* sub : open) {
        ++n;
        // The first nine entries get their digit as the access key: the third reads "&3 " plus its
        // title. From the tenth on the number is plain, because an access key is a single
        // character and "&10" would claim the 1 again.
        const QString number =
            n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n);
        QAction* a = windowMenu_->addAction(number + sub->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == mdi_->activeSubWindow());
        // The menu entry can outlive the window it names. The QPointer turns null when the window
        // is deleted, and the handler then does nothing, where a raw pointer would dangle.
        QPointer<QMdiSubWindow> target = sub;
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // A minimized window is brought back to its normal size first, so that choosing it
            // shows its contents and not just an active title bar.
            if (target->isMinimized())
                target->showNormal();
            mdi_->setActiveSubWindow(target);
        });
    }
}

QMenu* TMainWindow::WindowMenu() const {
    return windowMenu_;
}

namespace {

/// Where a screen's grid keeps its column widths: by the screen's caption and the grid's name.
QString ColumnsKey(const plat::TForm& form, const plat::TDBGrid& grid) {
    // The caption and the grid name are part of the stored key, so changing either one leaves the
    // old widths unread. The slashes make groups in QSettings.
    return QStringLiteral("colunas/%1/%2").arg(Q(form.Caption()), Q(grid.Name()));
}

/// The grids of a screen whose widths the operator may drag.
template <class F> void ForEachResizableGrid(const plat::TForm& form, F&& f) {
    // Components that are not grids fail the cast, and grids without dgColumnResize are passed
    // over, so saving and restoring treat the same set of grids.
    for (const auto& component : form.Components())
        if (auto* grid = dynamic_cast<plat::TDBGrid*>(component.get());
            grid && grid->HasOption(plat::dgColumnResize))
            f(*grid);
}

/// The same for every screen open.
template <class F> void ForEachResizableGrid(F&& f) {
    for (plat::TForm* form : plat::Application().Forms())
        ForEachResizableGrid(*form, [&](plat::TDBGrid& grid) { f(*form, grid); });
}

/// Where a screen keeps whether it was maximized, by its caption.
QString MaximizedKey(const plat::TForm& form) {
    return QStringLiteral("telas/%1/maximizada").arg(Q(form.Caption()));
}

// Writes the maximized flag for MDI children alone, the same condition RestoreScreens applies when
// reading it. False is written too, so a screen left at normal size overwrites an earlier true.
void SaveScreen(QSettings& settings, const plat::TForm& form) {
    if (form.FormStyle() == plat::fsMDIChild)
        settings.setValue(MaximizedKey(form), form.WindowState() == plat::wsMaximized);
}

// Stores one list per grid with the widths in column order. The length of the list matters as
// well: RestoreScreens compares it with the grid's column count before using it.
void SaveColumns(QSettings& settings, const plat::TForm& form) {
    ForEachResizableGrid(form, [&](const plat::TDBGrid& grid) {
        QStringList widths;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            widths << QString::number(grid.Columns(c).Width);
        settings.setValue(ColumnsKey(form, grid), widths);
    });
}

} // namespace

void TMainWindow::SaveLayout(QSettings& settings) const {
    settings.setValue(QStringLiteral("janela/geometria"), saveGeometry());
    for (plat::TForm* form : plat::Application().Forms()) {
        SaveColumns(settings, *form);
        SaveScreen(settings, *form);
    }
}

// Watches the sub-windows on which RestoreScreens installed this filter. It runs before the
// sub-window handles its Close, while the form is still listed and its grids can be read. The
// event is then passed on, so the closing itself goes ahead as usual.
bool TMainWindow::eventFilter(QObject* watched, QEvent* e) {
    // A screen closed before the shell keeps its widths too.
    if (e->type() == QEvent::Close && layout_)
        for (plat::TForm* form : plat::Application().Forms())
            if (windows_.WindowOf(*form) == watched) {
                SaveColumns(*layout_, *form);
                SaveScreen(*layout_, *form);
            }
    return QMainWindow::eventFilter(watched, e);
}

// layout_ is set before RestoreScreens, which does nothing without it. Without stored geometry, or
// when restoreGeometry rejects it, the window keeps its present place; restored geometry is fitted
// again because the screen may be smaller now than when it was saved.
void TMainWindow::RestoreLayout(QSettings& settings) {
    layout_ = &settings;
    const QByteArray geometry = settings.value(QStringLiteral("janela/geometria")).toByteArray();
    if (!geometry.isEmpty() && restoreGeometry(geometry))
        FitOnScreen();
    RestoreScreens();
}

void TMainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    FitOnScreen();
    // The frame a window manager adds is known only once it has put the window up.
    QTimer::singleShot(0, this, [this] { FitOnScreen(); });
}

// Maximized, full-screen and minimized windows are left alone, since their size belongs to that
// state. Example: on an area of 1920x1040 with a frame adding 16x39, a window of 1920x1040 shrinks
// to 1904x1001, and its frame then fills the area exactly.
void TMainWindow::FitOnScreen() {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s || isMaximized() || isFullScreen() || isMinimized())
        return;
    const QRect area = s->availableGeometry();
    // Before the frame exists this difference can be zero, and the window would then be fitted
    // without it; the delayed call in showEvent repeats the sum with the real frame.
    const QSize margins = frameGeometry().size() - size();
    const QSize inner = size().boundedTo(area.size() - margins);
    if (inner != size())
        resize(inner);
    // The target frame is computed from the new size rather than read back after the resize. As it
    // is no larger than the area, pulling its right and bottom edges in can't push the other two
    // out; the last two moves act on a frame that began too far left or too high. A frame at x
    // 100, 1920 wide on a 1920 area, goes from right edge 2019 to 1919, so its left becomes 0.
    QRect frame(frameGeometry().topLeft(), inner + margins);
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    if (frame.topLeft() != frameGeometry().topLeft())
        move(frame.topLeft());
}

void TMainWindow::RestoreScreens() {
    if (!layout_)
        return;
    // This runs after each OpenModule, so a window may get the filter again. Qt then moves the
    // existing one instead of adding a second, and a Close is still handled once.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        sub->installEventFilter(this);
    // A screen opens maximized when it was left so; once a session, so a later open of the same
    // screen keeps what the operator did since.
    for (plat::TForm* form : plat::Application().Forms())
        if (form->FormStyle() == plat::fsMDIChild && windows_.WindowOf(*form) &&
            restored_.insert(form).second && layout_->value(MaximizedKey(*form)).toBool())
            form->SetWindowState(plat::wsMaximized);
    // A grid with no stored entry yields an empty list, which fails the size check, so it keeps
    // its designed widths.
    ForEachResizableGrid([this](const plat::TForm& form, plat::TDBGrid& grid) {
        const QStringList widths = layout_->value(ColumnsKey(form, grid)).toStringList();
        // Widths kept for another set of columns say nothing about these.
        if (widths.size() != grid.ColumnCount())
            return;
        // The size check above makes widths[c] valid for each column. Text that is not a number
        // converts to 0 and is skipped like any width not above zero: with "80", "x", "120" the
        // second column keeps its present width. Equal widths are skipped to spare a needless
        // resize.
        for (int c = 0; c < grid.ColumnCount(); ++c)
            if (const int w = widths[c].toInt(); w > 0 && w != grid.Columns(c).Width)
                grid.ResizeColumn(c, w);
    });
}

// The area is a child widget, destroyed later by the base class. Clearing the pointer first keeps
// windows_ from holding an area that is gone.
TMainWindow::~TMainWindow() {
    windows_.SetMdiArea(nullptr);
}

// The reply's operator wins, and the one sent in the request stands in when the reply has none.
// With an empty reply operator, "07" in the request and the name "Caixa", the label reads
// "Operador: 07 - Caixa"; without a name the dash is left out too.
void TMainWindow::ShowSession() {
    const auto& r = session_.Reply();
    QString op = Q(r.Operator.empty() ? session_.Request().Operator : r.Operator);
    if (!r.Name.empty())
        op += QStringLiteral(" - ") + Q(r.Name);
    operator_->setText(QStringLiteral("Operador: ") + op);
    database_->setText(QStringLiteral("Banco: ") + Q(session_.DatabaseName()));
}

QString TMainWindow::OperatorText() const {
    return operator_->text();
}
QString TMainWindow::DatabaseText() const {
    return database_->text();
}

void TMainWindow::ShowStatusText(const QString& text) {
    status_->setText(text);
    // setText merely schedules a paint for the event loop, which doesn't run during a long
    // blocking operation; repaint draws at once.
    status_->repaint();
}
QString TMainWindow::StatusText() const {
    return status_->text();
}

// opened turns true after IniProc has returned, so an exception on the way leaves it false.
// package_ is assigned once construction succeeds: a load that throws is tried again on the next
// call, while a failure in IniProc keeps the loaded package and the next call goes straight to
// IniProc.
bool TMainWindow::OpenModule() {
    bool opened = false;
    RunUserAction([&] {
        plat::Application().Dispatch([&] {
            if (!package_)
                package_ = std::make_unique<TPackage>(packagePath_);
            package_->IniProc();
            opened = true;
        });
    });
    // A screen opens as the operator left it: its column widths, maximized or not.
    RestoreScreens();
    // The restore and this refresh are not tied to opened, so they also run after a failed
    // opening, which may have left some screens open.
    TFormView::RefreshAll();
    return opened;
}

} // namespace shell
