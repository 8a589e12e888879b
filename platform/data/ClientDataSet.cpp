/*
 * Fills the dataset from a packet and writes its records or its change log out as one, leaving the
 * coding to the packet functions.
 */
#include "platform/data/ClientDataSet.h"

#include "platform/data/Packet.h"

namespace plat {

void TClientDataSet::SetData(std::string_view packet) {
    LoadDataPacket(*this, packet);
}

void TClientDataSet::SetData(const std::string& packet) {
    LoadDataPacket(*this, packet, packet.capacity());
}

std::string TClientDataSet::Data() const {
    return EncodeDataPacket(*this);
}

std::string TClientDataSet::Delta() const {
    return EncodeChangePacket(*this);
}

} // namespace plat
