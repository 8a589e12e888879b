#pragma once
/// Structured log lines on standard error: one JSON object per event. Never given a password
/// or a token. Every value is cut to kMaxLogValue bytes, so what a client sends cannot make a
/// line (or the log) as large as it likes.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zep::server::detail {

using TLogFields = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::size_t kMaxLogValue = 200;

/// The operator field of a refused login as it may be logged: its first two characters and its
/// length. Someone may have typed the password there.
std::string MaskedOperator(const std::string& typed);

/// Writes {"event": event, field: value, ...}.
void LogEvent(const std::string& event, const TLogFields& fields);
/// Turns the log off (tests, benchmarks) or on again.
void SetLogEnabled(bool enabled);

} // namespace zep::server::detail
