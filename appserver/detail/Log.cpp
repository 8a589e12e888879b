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

} // namespace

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
        w.String(value);
    }
    w.Char('}');
    Logger().info(line);
}

void SetLogEnabled(bool e) {
    enabled = e;
}

} // namespace zep::server::detail
