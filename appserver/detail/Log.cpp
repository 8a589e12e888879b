#include "appserver/detail/Log.h"

#include "platform/data/JsonWriter.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zep::server::detail {
namespace {

std::atomic<bool> enabled{true};

// One write per line, without a lock: every worker logs its calls, and a lock shared by all of
// them would line them up behind each other. A line is far below what a pipe writes whole, and
// writes to a file do not overlap.
void WriteLine(std::string& line) {
    line += '\n';
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // nowhere to log to: the call goes on
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// At most kMaxLogValue bytes, cut before a UTF-8 continuation byte so the line stays valid.
std::string_view Cut(const std::string& value, bool& cut) {
    cut = value.size() > kMaxLogValue;
    if (!cut)
        return value;
    std::size_t n = kMaxLogValue;
    while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
        --n;
    return std::string_view(value).substr(0, n);
}

} // namespace

std::string MaskedOperator(const std::string& typed) {
    std::size_t n = 0;
    for (int chars = 0; n < typed.size() && chars < 2; ++chars)
        do
            ++n;
        while (n < typed.size() && (static_cast<unsigned char>(typed[n]) & 0xC0) == 0x80);
    return typed.substr(0, n) + "***(" + std::to_string(typed.size()) + ")";
}

void LogEvent(const std::string& event, const TLogFields& fields) {
    if (!enabled)
        return;
    std::string line;
    plat::TJsonWriter w(line);
    w.Raw("{\"time\":");
    w.String(plat::DateTimeToIso(plat::TClock::Now()));
    w.Raw(",\"event\":");
    w.String(event);
    for (const auto& [key, value] : fields) {
        w.Char(',');
        w.String(key);
        w.Char(':');
        bool cut = false;
        const std::string_view shown = Cut(value, cut);
        w.String(cut ? std::string(shown) + "…" : std::string(shown));
    }
    w.Char('}');
    WriteLine(line);
}

void SetLogEnabled(bool e) {
    enabled = e;
}

} // namespace zep::server::detail
