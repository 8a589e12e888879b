// Feeds arbitrary bytes to the server as one request payload: it must always answer with one
// well-formed reply frame, whatever it was sent.

#include "platform/net/detail/Dispatcher.h"
#include "tests/platform/net/TestHandler.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plat::test::TTestHandler handler;
    const plat::detail::TDispatcher dispatcher(handler, 1 << 20);
    plat::detail::TPayload payload;
    payload.Assign(std::string_view(reinterpret_cast<const char*>(data), size));
    plat::detail::TConnectionState state;
    state.Bound = size % 2 == 0; // both before and after module.open
    state.Server = plat::test::kModule;
    const std::string reply = dispatcher.Handle(payload, state);
    const auto* h = reinterpret_cast<const unsigned char*>(reply.data());
    if (reply.size() < 4 || plat::detail::ReadFrameLength(h) != reply.size() - 4)
        std::abort();
    return 0;
}
