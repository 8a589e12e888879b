#pragma once
/// The desktop's connection to the company database: the product's connection, with every
/// failure told to the operator in Portuguese.

#include "platform/sql/Connection.h"

#include <memory>

namespace plat::detail {

/// Forwards every call to the product's connection. An ESqlError keeps its codes, but its text,
/// which the products write in English ("permission denied for table bemativo"), becomes the
/// operator's message for its kind: the screens show it as it is.
class TDesktopConnection : public TDbConnection {
public:
    explicit TDesktopConnection(std::unique_ptr<TDbConnection> product);

    TDbProduct Product() const override { return product_->Product(); }
    std::int64_t Execute(std::string_view sql, const TParams& params) override;
    TResultSet Query(std::string_view sql, const TParams& params,
                     const std::vector<TFieldDef>& declared) override;
    std::int64_t ExecuteValues(std::string_view sql, const std::vector<TValue>& values) override;
    void QueryEach(std::string_view sql, const std::vector<TValue>& values,
                   const TRowFn& row) override;
    void ExecScript(std::string_view sql) override;
    void Begin() override;
    void BeginImmediate() override;
    void Commit() override;
    void Rollback() override { product_->Rollback(); }
    bool InTransaction() const override { return product_->InTransaction(); }
    void SetBusyTimeout(int milliseconds) override { product_->SetBusyTimeout(milliseconds); }
    void SetDeadline(TDeadline deadline) override { product_->SetDeadline(deadline); }

private:
    std::unique_ptr<TDbConnection> product_;
};

/// The operator's message for a failure of the desktop's connection.
std::string DesktopErrorText(const ESqlError& e);

} // namespace plat::detail
