/*
 * Runs the server's SQL on one PostgreSQL connection through libpq. Statements with parameters
 * pass through Prepared, which numbers the placeholders and caches the server-side statement by
 * its SQL text, then TParams, which turns the values into texts; Cell turns result texts back into
 * values. Check maps failures to the EDbError kinds callers act on. The connection, the statement
 * cache, the deadline and the transaction flag are shared by the methods without a lock, so an
 * object serves one thread at a time.
 */
#include "appserver/detail/Drivers.h"

#include "platform/data/Format.h"

#include <libpq-fe.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <exception>
#include <unordered_map>

namespace zep::server::detail {
namespace {

using plat::TValue;
using TKind = EDbError::TKind;

// Type oids of the built-in types we read (pg_type.h).
constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700,
              kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184;

// Null gives "", which is what libpq returns for an error field the server did not send.
// PostgreSQL folds unquoted names to lower case, so constraint and column names are raised to one
// spelling here.
std::string Upper(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

/// '?' placeholders become $1, $2, ...; quoted texts and identifiers are left alone.
std::string Numbered(std::string_view sql) {
    // For example, "A = '?' AND B = ?" becomes "A = '?' AND B = $1". A doubled quote inside a text
    // closes and reopens it at once, so the state stays right.
    std::string out;
    out.reserve(sql.size() + 16);
    char quote = 0;
    int n = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

// Frees a result on every way out of a scope, exceptions included; PQclear accepts null.
struct TResult {
    PGresult* r;
    ~TResult() { PQclear(r); }
};

class TPostgresDatabase final : public TDatabase {
public:
    explicit TPostgresDatabase(const TDbSettings& s) {
        conn_ = PQconnectdb(s.ConnInfo.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message is copied before PQfinish frees the memory it lives in, and the
            // connection is closed here because a constructor that throws gets no destructor call.
            std::string msg = PQerrorMessage(conn_);
            PQfinish(conn_);
            conn_ = nullptr;
            throw EDbError(TKind::Connection, "Não foi possível conectar ao PostgreSQL: " + msg);
        }
        // libpq prints notices to standard error by default, where they would mix with the JSON
        // log lines.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        // The deadline of a call is checked before each statement; the statement timeout bounds
        // the one statement running when it passes.
        ExecScript("SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; "
                   "SET TimeZone = 'UTC'; SET statement_timeout = " +
                   std::to_string(std::max(0, s.StatementTimeoutMs)));
    }
    ~TPostgresDatabase() override { PQfinish(conn_); }

    TProduct Product() const override { return TProduct::PostgreSQL; }

    // PQexec takes several statements in one string, which a prepared statement cannot, but no
    // parameters.
    void ExecScript(std::string_view sql) override {
        CheckDeadline();
        TResult res{PQexec(conn_, std::string(sql).c_str())};
        Check(res.r, "script");
    }

    // The same row object is passed to fn for each row, so fn must copy what it keeps. It must not
    // run another statement on this database either, as the connection is still delivering this
    // result.
    void QueryEach(std::string_view sql, const std::vector<TValue>& params,
                   const std::function<void(const TRow&)>& fn) override {
        // Rows arrive one at a time (single-row mode), so a large result is never held whole.
        CheckDeadline();
        const std::string& name = Prepared(sql);
        TParams p(params);
        // A failed send yields no result, so Check gets null and takes the message from the
        // connection.
        if (!PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(params.size()),
                                 p.Values.data(), nullptr, nullptr, 0))
            Check(nullptr, std::string(sql));
        // Takes effect only between the send and the first PQgetResult.
        PQsetSingleRowMode(conn_);
        std::exception_ptr failure;
        std::vector<Oid> types;
        TRow row;
        // The loop must run until PQgetResult returns null, or the connection stays busy and
        // cannot take the next statement. An exception from fn or from Check is therefore held in
        // failure and rethrown once the reply has been drained.
        while (PGresult* r = PQgetResult(conn_)) {
            TResult res{r};
            const auto st = PQresultStatus(r);
            if (failure || st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK)
                continue; // the rest of the reply is read and dropped
            try {
                if (st != PGRES_SINGLE_TUPLE)
                    Check(r, std::string(sql));
                // Column types are the same for the whole result, so they are read from the first
                // row only.
                if (types.empty()) {
                    for (int c = 0; c < PQnfields(r); ++c)
                        types.push_back(PQftype(r, c));
                    row.resize(types.size());
                }
                for (std::size_t c = 0; c < types.size(); ++c)
                    row[c] = Cell(r, 0, static_cast<int>(c), types[c]);
                fn(row);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }

    std::int64_t Exec(std::string_view sql, const std::vector<TValue>& params) override {
        TResult res{Run(sql, params)};
        // PQcmdTuples gives an empty text for a statement that has no row count; that counts as 0.
        const char* n = PQcmdTuples(res.r);
        return n && *n ? std::atoll(n) : 0;
    }

    void InsertRows(std::string_view table, const std::vector<std::string>& columns,
                    const std::vector<TRow>& rows) override {
        // PostgreSQL allows 65535 parameters per statement; one statement per few hundred rows
        // costs one round trip where a statement per row costs hundreds.
        const std::size_t width = columns.empty() ? 1 : columns.size();
        // With 12 columns the limit is 500 rows; with 200 columns it is 60000 / 200 = 300. 1200
        // rows of 12 columns go as 500, 500 and 200, which makes two statement texts to prepare,
        // not three. Without a surrounding transaction each statement commits on its own.
        const std::size_t perStatement =
            std::max<std::size_t>(1, std::min<std::size_t>(500, 60000 / width));
        std::vector<TValue> params;
        for (std::size_t start = 0; start < rows.size(); start += perStatement) {
            const std::size_t count = std::min(perStatement, rows.size() - start);
            std::string sql = "INSERT INTO " + std::string(table) + " (";
            for (std::size_t i = 0; i < columns.size(); ++i)
                sql += (i ? ", " : "") + columns[i];
            sql += ") VALUES ";
            params.clear();
            for (std::size_t r = 0; r < count; ++r) {
                sql += r ? ", (" : "(";
                for (std::size_t i = 0; i < columns.size(); ++i)
                    sql += i ? ", ?" : "?";
                sql += ')';
                // Each row must hold exactly one value per column, since the placeholders are
                // counted from the columns and the values from the rows.
                const TRow& row = rows[start + r];
                params.insert(params.end(), row.begin(), row.end());
            }
            Exec(sql, params);
        }
    }

    void Begin(bool) override {
        // A transaction left open, whether by this object's flag or by libpq's own status, is
        // rolled back before the new one starts.
        if (inTx_ || PQtransactionStatus(conn_) != PQTRANS_IDLE)
            Rollback();
        ExecScript("BEGIN");
        inTx_ = true;
    }
    void Commit() override {
        inTx_ = false;
        ExecScript("COMMIT");
    }
    // Calls PQexec directly because ExecScript throws on a failure or a passed deadline, which
    // would end the program in a noexcept function. It goes by libpq's status and not by inTx_, so
    // it also ends a transaction whose COMMIT was never sent.
    void Rollback() noexcept override {
        inTx_ = false;
        if (PQtransactionStatus(conn_) == PQTRANS_ACTIVE) {
            // A statement still running (after a client-side failure): cancel it first.
            if (PGcancel* c = PQgetCancel(conn_)) {
                char buf[256];
                PQcancel(c, buf, sizeof buf);
                PQfreeCancel(c);
            }
            // Even a cancelled statement has results to read; until they are gone the connection
            // stays active and would not take the ROLLBACK.
            while (PGresult* r = PQgetResult(conn_))
                PQclear(r);
        }
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "ROLLBACK"));
    }
    bool InTransaction() const override { return inTx_; }

    // An empty value removes the limit.
    void SetDeadline(std::optional<std::chrono::steady_clock::time_point> d) override {
        deadline_ = d;
    }

private:
    void CheckDeadline() const {
        if (deadline_ && std::chrono::steady_clock::now() > *deadline_)
            throw EDbError(TKind::Timeout, "deadline passed before the statement");
    }

    /// Parameters as the texts libpq sends; NULL for empty values.
    struct TParams {
        // Values points into Texts, so both are sized up front: growing Texts later could move its
        // strings and leave the pointers dangling. The object must outlive the libpq call that
        // reads Values.
        explicit TParams(const std::vector<TValue>& params)
            : Texts(params.size()), Values(params.size()) {
            for (std::size_t i = 0; i < params.size(); ++i) {
                const TValue& v = params[i];
                switch (v.kind()) {
                case TValue::Kind::Null:
                    Values[i] = nullptr;
                    // Goes on with the next parameter, past the assignment below the switch, which
                    // would turn the null into an empty text.
                    continue;
                case TValue::Kind::Text:
                    Texts[i] = v.Text();
                    break;
                case TValue::Kind::Float: {
                    char buf[32];
                    // Writes the shortest text that reads back as the same double, such as 0.1 for
                    // 0.1, whatever the locale.
                    auto res = std::to_chars(buf, buf + sizeof buf, v.Float());
                    Texts[i].assign(buf, res.ptr);
                    break;
                }
                case TValue::Kind::DateTime:
                    Texts[i] = plat::DateTimeToIso(v.DateTime());
                    break;
                }
                Values[i] = Texts[i].c_str();
            }
        }
        std::vector<std::string> Texts;
        std::vector<const char*> Values;
    };

    // The caller owns the result returned; on failure it is freed here.
    PGresult* Run(std::string_view sql, const std::vector<TValue>& params) {
        CheckDeadline();
        const std::string& name = Prepared(sql);
        TParams p(params);
        PGresult* r = PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()),
                                     p.Values.data(), nullptr, nullptr, 0);
        try {
            Check(r, std::string(sql));
        } catch (...) {
            PQclear(r);
            throw;
        }
        return r;
    }

    const std::string& Prepared(std::string_view sql) {
        std::string key(sql);
        if (auto it = prepared_.find(key); it != prepared_.end())
            return it->second;
        // The first text is named zs1, the second zs2. Names do not collide because entries leave
        // the map only all together, when the session that knew them is gone.
        std::string name = "zs" + std::to_string(prepared_.size() + 1);
        // No parameter types are given, so the server infers each from its place in the statement.
        // A failed prepare throws before anything is cached.
        TResult res{PQprepare(conn_, name.c_str(), Numbered(sql).c_str(), 0, nullptr)};
        Check(res.r, key);
        return prepared_.emplace(std::move(key), std::move(name)).first->second;
    }

    // Does not free r, which stays with the caller. A one-row result of single-row mode is not
    // among the accepted states, so QueryEach tests for it first.
    void Check(PGresult* r, const std::string& context) {
        const auto st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY)
            return;
        // Built before PQreset, which replaces the connection's error text.
        const std::string msg =
            context + ": " + (r ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
        if (PQstatus(conn_) != CONNECTION_OK) {
            PQreset(conn_);
            // Prepared statements end with their session, so the cached names would be unknown to
            // the new one.
            prepared_.clear();
            throw EDbError(TKind::Connection, msg);
        }
        const std::string state = r ? Upper(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : "";
        const std::string constraint =
            r ? Upper(PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME)) : "";
        const std::string column = r ? Upper(PQresultErrorField(r, PG_DIAG_COLUMN_NAME)) : "";
        if (state == "23505")
            throw EDbError(TKind::Unique, msg, constraint);
        if (state == "23503")
            throw EDbError(TKind::ForeignKey, msg, constraint);
        if (state == "23514")
            throw EDbError(TKind::Check, msg, constraint);
        // A not-null violation is reported with its column, unlike the other constraint errors.
        if (state == "23502")
            throw EDbError(TKind::NotNull, msg, constraint, column);
        // Query cancelled, which is how the server reports a statement that ran past
        // statement_timeout.
        if (state == "57014")
            throw EDbError(TKind::Timeout, msg);
        // Deadlock, serialization failure and lock not available: a clash with other transactions
        // and not a fault of the statement.
        if (state == "40P01" || state == "40001" || state == "55P03")
            throw EDbError(TKind::Busy, msg);
        throw EDbError(TKind::Other, msg);
    }

    static TValue Cell(PGresult* r, int row, int col, Oid type) {
        if (PQgetisnull(r, row, col))
            return TValue();
        const char* s = PQgetvalue(r, row, col);
        const std::size_t n = static_cast<std::size_t>(PQgetlength(r, row, col));
        switch (type) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kFloat4:
        case kFloat8:
        case kNumeric: {
            // Numeric and int8 become doubles too, so whole numbers are exact only up to 2^53.
            double d = 0;
            std::from_chars(s, s + n, d);
            return TValue(d);
        }
        case kDate:
        case kTimestamp:
        case kTimestampTz: {
            // "yyyy-mm-dd hh:mm:ss[.ffffff]": milliseconds are all the date-time keeps.
            std::string text(s, n);
            // "2024-05-06 07:08:09.123456" is cut to end in ".123"; a shorter fraction or none is
            // left as it is.
            if (const auto dot = text.find('.'); dot != std::string::npos && text.size() > dot + 4)
                text.resize(dot + 4);
            return TValue(plat::IsoToDateTime(text));
        }
        default:
            return TValue(std::string_view(s, n));
        }
    }

    PGconn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    // What this object began; PQtransactionStatus tells what the connection is really in, and the
    // two can differ after a failure.
    bool inTx_ = false;
};

} // namespace

std::unique_ptr<TDatabase> OpenPostgres(const TDbSettings& settings) {
    return std::make_unique<TPostgresDatabase>(settings);
}

} // namespace zep::server::detail
