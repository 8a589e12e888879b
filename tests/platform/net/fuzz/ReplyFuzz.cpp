// Feeds arbitrary bytes to the client as the reply to a call: it must end in a value, an
// ERemoteError or an ETransportError, never anything else.

#include "platform/net/RemoteError.h"
#include "platform/net/detail/Wire.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const plat::TCallRequest call{
        "GetItBem", {plat::TRemoteValue::FromText("01"), plat::TRemoteValue::FromText("TC")}, {1}};
    plat::detail::TPayload payload;
    payload.Assign(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        volatile auto kind = plat::detail::DecodeCallReply(payload, 1, call).Value.GetKind();
        (void)kind;
    } catch (const plat::ERemoteError&) {
    } catch (const plat::ETransportError&) {
    }
    return 0;
}
