#pragma once
/// The in-memory client dataset: a dataset that is loaded from and saved to packets.

#include "platform/data/DataSet.h"

#include <string>
#include <string_view>

namespace plat {

class TClientDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;

    /// Replaces the whole content with a data packet and empties the change log.
    void SetData(std::string_view packet);
    /// The same; a text with room to spare past its end (a packet as the transport receives it)
    /// is read where it is, without a copy.
    void SetData(const std::string& packet);
    void SetData(const char* packet) { SetData(std::string_view(packet)); }
    /// The posted records as a data packet.
    std::string Data() const;
    /// The change log as a change packet.
    std::string Delta() const;
};

} // namespace plat
