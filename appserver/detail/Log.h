#pragma once
/// Structured log lines on standard error: one JSON object per event. Never given a password
/// or a token.

#include <string>
#include <utility>
#include <vector>

namespace zep::server::detail {

using TLogFields = std::vector<std::pair<std::string, std::string>>;

/// Writes {"event": event, field: value, ...}.
void LogEvent(const std::string& event, const TLogFields& fields);
/// Turns the log off (tests, benchmarks) or on again.
void SetLogEnabled(bool enabled);

} // namespace zep::server::detail
