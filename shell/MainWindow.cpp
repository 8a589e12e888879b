#include "shell/MainWindow.h"

#include "platform/forms/Application.h"
#include "shell/FormView.h"
#include "shell/FormWindows.h"
#include "shell/Package.h"
#include "shell/Session.h"
#include "shell/UserAction.h"
#include "shell/detail/QtMapping.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

namespace shell {

using detail::Q;

TMainWindow::TMainWindow(TShellSession& session, TFormWindows& windows, std::string packagePath,
                         QWidget* parent)
    : QMainWindow(parent), session_(session), windows_(windows),
      packagePath_(std::move(packagePath)) {
    setWindowTitle(QStringLiteral("Zep — Patrimônio"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    // A screen larger than the window stays reachable.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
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
    QMenu* window = menuBar()->addMenu(QStringLiteral("&Janela"));
    connect(window->addAction(QStringLiteral("&Cascata")), &QAction::triggered, mdi_,
            &QMdiArea::cascadeSubWindows);
    connect(window->addAction(QStringLiteral("&Lado a lado")), &QAction::triggered, mdi_,
            &QMdiArea::tileSubWindows);

    operator_ = new QLabel(this);
    database_ = new QLabel(this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatusText"));
    statusBar()->addWidget(operator_, 1);
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(database_);
    ShowSession();
    resize(1100, 800);
}

TMainWindow::~TMainWindow() {
    windows_.SetMdiArea(nullptr);
}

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
    status_->repaint();
}
QString TMainWindow::StatusText() const {
    return status_->text();
}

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
    TFormView::RefreshAll();
    return opened;
}

} // namespace shell
