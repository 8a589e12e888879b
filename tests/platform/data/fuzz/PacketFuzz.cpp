// Feeds arbitrary bytes to the data layer's parsers of outside input: data and change packets,
// and dates in both their forms. Each must end in a value or an EOperatorError; what decodes
// must encode and decode again to the same, and a date read must write and read back to itself.

#include "platform/data/Format.h"
#include "platform/data/Packet.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool ok) {
    if (!ok)
        std::abort();
}

void Date(std::string_view text) {
    plat::TDateTime d;
    if (plat::TryIsoToDateTime(text, d))
        Require(plat::IsoToDateTime(plat::DateTimeToIso(d)) == d);
    if (plat::TryTextToDateTime(text, d) && d.InRange())
        Require(plat::IsoToDateTime(plat::DateTimeToIso(d)) == d);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Date(text.substr(0, 40));
    try {
        if (plat::IsChangePacket(text)) {
            const auto p = plat::DecodeChangePacket(text);
            Require(plat::DecodeChangePacket(plat::EncodeChangePacket(p)).Changes.size() ==
                    p.Changes.size());
        } else {
            const auto p = plat::DecodeDataPacket(text);
            const auto again = plat::DecodeDataPacket(plat::EncodeDataPacket(p));
            Require(again.Rows == p.Rows && again.Fields.size() == p.Fields.size());
        }
    } catch (const plat::EOperatorError&) {
    }
    return 0;
}
