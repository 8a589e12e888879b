#include "platform/data/ClientDataSet.h"

#include "platform/data/Packet.h"

namespace plat {

void TClientDataSet::SetData(std::string_view packet) { LoadDataPacket(*this, packet); }

std::string TClientDataSet::Data() const { return EncodeDataPacket(*this); }

std::string TClientDataSet::Delta() const { return EncodeChangePacket(*this); }

} // namespace plat
