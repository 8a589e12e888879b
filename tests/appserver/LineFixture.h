#pragma once
/// Operations of a chosen kind and situation, with their lines and entries, written straight into
/// a seeded database: the tests of especificação lines and accounting entries start from them
/// rather than from the demo's own operations.

#include "tests/appserver/TestServer.h"

#include <functional>
#include <ostream>
#include <string>

namespace zeptest {

/// An operation dated today, whose item has the operation's own number.
struct TFixtureOperation {
    std::string Number;
    std::string Asset;
    std::string Type = "000009"; ///< transfer; "000006" a revaluation
    std::string Situation = "1";
    std::string Closing = "C";
    std::string Company = "01";
};

void InsertOperation(zep::server::TDatabase& db, const TFixtureOperation& op);
void InsertEntry(zep::server::TDatabase& db, const std::string& number, const std::string& order,
                 const std::string& side, const std::string& account, const std::string& history,
                 double value);
/// An especificação line with a text value (empty: no value).
void InsertCharacteristicLine(zep::server::TDatabase& db, const std::string& number,
                              const std::string& code, const std::string& text = {},
                              const std::string& company = "01");

/// A single value of a query, as text ("" for NULL).
std::string QueryText(zep::server::TDatabase& db, const std::string& sql);
/// A count query's number.
int QueryCount(zep::server::TDatabase& db, const std::string& sql);

/// A refused write, prepared by its case (with what another operator did meanwhile) and run
/// by the test.
using TPrepared = std::function<void()>;

struct RefusalCase {
    const char* Name;
    std::function<TPrepared(TModuleClient&)> Prepare;
    std::string Message;
};

inline void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.Name;
}

} // namespace zeptest
