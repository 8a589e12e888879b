#include "platform/data/JsonCheck.h"

#include <simdjson.h>

#include <memory>

namespace plat {
namespace {

// One per thread: it keeps its buffers between texts, and the server reads on several worker
// threads at once.
std::unique_ptr<simdjson::dom::parser>& CheckerSlot() {
    thread_local auto parser = std::make_unique<simdjson::dom::parser>();
    return parser;
}

} // namespace

bool IsValidJson(std::string_view text, std::size_t capacity) {
    const bool padded = capacity >= text.size() + simdjson::SIMDJSON_PADDING;
    return !CheckerSlot()->parse(text.data(), text.size(), !padded).error();
}

bool IsJsonObject(std::string_view text) {
    auto doc = CheckerSlot()->parse(text.data(), text.size(), true);
    return !doc.error() && doc.value_unsafe().is_object();
}

void ReleaseJsonCheckMemory() {
    constexpr std::size_t kKeep = 1024 * 1024;
    // Replaced whole: a parser keeps its document's buffers even when asked to shrink.
    if (CheckerSlot()->capacity() > kKeep)
        CheckerSlot() = std::make_unique<simdjson::dom::parser>();
}

} // namespace plat
