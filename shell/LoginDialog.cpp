/*
 * Builds the login form from an initial request and, on confirmation, hands what was typed to the
 * caller's handler. The dialog closes as accepted only when the handler returns; an incomplete
 * form or an EOperatorError leads to a message and another try. Request and reply are stored
 * together on success, so the caller should read them after acceptance.
 */
#include "shell/LoginDialog.h"

#include "platform/data/Value.h"
#include "shell/detail/QtMapping.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

using detail::Q;
using detail::U8;

TLoginDialog::TLoginDialog(const TLoginRequest& initial, TLoginHandler handler, QWidget* parent)
    : QDialog(parent), handler_(std::move(handler)), request_(initial) {
    setWindowTitle(QStringLiteral("Entrada no sistema"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto field = [&](const char* name, const std::string& text) {
        auto* e = new QLineEdit(Q(text), this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    operator_ = field("edtOperador", initial.Operator);
    password_ = field("edtSenha", initial.Password);
    password_->setEchoMode(QLineEdit::Password);
    host_ = field("edtServidor", initial.Server.Host);
    // A port of zero or less leaves the box blank. The validator limits typing but does not stop
    // an empty box from being submitted, so accept() checks again.
    port_ = field("edtPorta", initial.Server.Port > 0 ? std::to_string(initial.Server.Port) : "");
    port_->setValidator(new QIntValidator(1, 65535, port_));
    database_ = field("edtBanco", initial.Database);
    form->addRow(QStringLiteral("Operador:"), operator_);
    form->addRow(QStringLiteral("Senha:"), password_);
    form->addRow(QStringLiteral("Servidor:"), host_);
    form->addRow(QStringLiteral("Porta:"), port_);
    form->addRow(QStringLiteral("Banco de dados:"), database_);
    column->addLayout(form);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("lblErro"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00000"));
    error_->hide();
    column->addWidget(error_);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("Entrar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnEntrar"));
    // As the default button, it is pressed by Enter from the input boxes.
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TLoginDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TLoginDialog::reject);
    column->addWidget(buttons);

    (initial.Operator.empty() ? operator_ : password_)->setFocus();
}

QString TLoginDialog::Error() const {
    // isVisible is also false while the dialog itself is not on screen, so a message set before it
    // opens reads as empty until then.
    return error_->isVisible() ? error_->text() : QString();
}

void TLoginDialog::LockOperator() {
    // Read-only rather than cleared or removed: accept() still takes the operator from this box.
    operator_->setReadOnly(true);
}

void TLoginDialog::ShowError(const QString& why) {
    error_->setText(why);
    error_->show();
}

void TLoginDialog::accept() {
    // Starts from a copy, so server settings without a box here keep their initial values and a
    // refused try leaves request_ untouched.
    TLoginRequest r = request_;
    r.Operator = U8(operator_->text().trimmed());
    // Unlike the other texts, the password is not trimmed, as spaces may belong to it.
    r.Password = U8(password_->text());
    r.Server.Host = U8(host_->text().trimmed());
    r.Server.Port = port_->text().toInt();
    r.Database = U8(database_->text().trimmed());
    auto refuse = [this](const QString& why) {
        ShowError(why);
        password_->clear();
        password_->setFocus();
    };
    // An empty port box converts to 0 and is refused here, as is an operator of spaces only.
    // Password and database may be empty; judging them is left to the handler.
    if (r.Operator.empty() || r.Server.Host.empty() || r.Server.Port <= 0) {
        refuse(QStringLiteral("Informe o operador, o servidor e a porta."));
        return;
    }
    try {
        // If the handler throws, reply_ is not assigned and the dialog stays open.
        reply_ = handler_(r);
    } catch (const plat::EOperatorError& e) {
        refuse(Q(e.what()));
        return;
    }
    request_ = r;
    error_->hide();
    QDialog::accept();
}

} // namespace shell
