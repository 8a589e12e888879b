#include "appserver/detail/Log.h"

#include "platform/data/JsonWriter.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>

namespace zep::server::detail {
namespace {

std::atomic<bool> enabled{true};

spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = std::make_shared<spdlog::logger>(
            "zep-server", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        l->set_pattern("%v");
        return l;
    }();
    return *logger;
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
    Logger().info(line);
}

void SetLogEnabled(bool e) {
    enabled = e;
}

} // namespace zep::server::detail
