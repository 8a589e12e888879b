#pragma once
/// A connection to the remote data module over a recording transport that answers every method
/// of the module with an empty reply, so tests see exactly what a call sent.

#include "platform/net/RecordingTransport.h"
#include "server/ServerContract.h"

#include <string>

namespace zeptest {

struct TRecordingModule {
    TRecordingModule() {
        for (const auto& m : zep::ServerMethods())
            recorder.Always(std::string(m.Name), plat::TCallReply{});
        conn.SetServerName(std::string(zep::kServerName));
        conn.SetTransportFactory(recorder.Factory());
    }

    plat::TRecordingTransport recorder;
    plat::TNetConnection conn;
};

} // namespace zeptest
