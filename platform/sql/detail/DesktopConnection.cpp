/*
 * Wraps the product's connection so that a database error raised by the calls defined here reaches
 * the screens with a Portuguese text. Each of them hands its work to Translated as a lambda, which
 * returns the result untouched or throws a new ESqlError worded by DesktopErrorText. State such as
 * the open transaction stays in the wrapped connection.
 */
#include "platform/sql/detail/DesktopConnection.h"

#include "platform/sql/SqlError.h"

namespace plat::detail {

namespace {

// Only ESqlError is caught; other exception types pass through unchanged. The codes, constraint
// and column are copied into the new error, so callers can still branch on them after the text is
// replaced.
template <class TWork> auto Translated(TWork&& work) {
    try {
        return work();
    } catch (const ESqlError& e) {
        throw ESqlError(DesktopErrorText(e), e.SqlState(), e.NativeCode(), e.Constraint(),
                        e.Column());
    }
}

} // namespace

std::string DesktopErrorText(const ESqlError& e) {
    // No default label, so compilers that check enum switches can point out a kind added later;
    // until handled, it would get the general text below.
    switch (e.Kind()) {
    case TSqlErrorKind::Denied:
        return "O banco de dados da empresa não permite a esta estação ler esses dados; peça ao "
               "administrador que atualize o banco de dados (zep-server migrate).";
    case TSqlErrorKind::Connection:
    case TSqlErrorKind::CommitUnknown:
        return "O banco de dados da empresa está inacessível.";
    case TSqlErrorKind::Busy:
        return "O banco de dados da empresa está ocupado; tente novamente.";
    case TSqlErrorKind::Timeout:
        return "O banco de dados da empresa não respondeu dentro do tempo limite.";
    case TSqlErrorKind::Unique:
    case TSqlErrorKind::ForeignKey:
    case TSqlErrorKind::Check:
    case TSqlErrorKind::NotNull:
    case TSqlErrorKind::InvalidText:
    case TSqlErrorKind::Other:
        break;
    }
    return "Falha do banco de dados da empresa ao ler os dados da tela.";
}

// Takes ownership; the pointer must not be null, since the calls forward through it without a
// check.
TDesktopConnection::TDesktopConnection(std::unique_ptr<TDbConnection> product)
    : product_(std::move(product)) {}

std::int64_t TDesktopConnection::Execute(std::string_view sql, const TParams& params) {
    return Translated([&] { return product_->Execute(sql, params); });
}

TResultSet TDesktopConnection::Query(std::string_view sql, const TParams& params,
                                     const std::vector<TFieldDef>& declared) {
    return Translated([&] { return product_->Query(sql, params, declared); });
}

std::int64_t TDesktopConnection::ExecuteValues(std::string_view sql,
                                               const std::vector<TValue>& values) {
    return Translated([&] { return product_->ExecuteValues(sql, values); });
}

// The row callback runs inside the translated call, so an ESqlError thrown by the callback itself
// is reworded too.
void TDesktopConnection::QueryEach(std::string_view sql, const std::vector<TValue>& values,
                                   const TRowFn& row) {
    Translated([&] { product_->QueryEach(sql, values, row); });
}

void TDesktopConnection::ExecScript(std::string_view sql) {
    Translated([&] { product_->ExecScript(sql); });
}

void TDesktopConnection::Begin() {
    Translated([&] { product_->Begin(); });
}

void TDesktopConnection::BeginImmediate() {
    Translated([&] { product_->BeginImmediate(); });
}

// A failed commit still leaves as an exception, which keeps a TTransaction open for its destructor
// to roll back.
void TDesktopConnection::Commit() {
    Translated([&] { product_->Commit(); });
}

} // namespace plat::detail
