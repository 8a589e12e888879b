#pragma once
// What a test of the accounting-transfer screen sets up around it: the scripted interaction
// port, the login values, a recording transport for the screen's connection (each connect's
// host and port kept), and cleanup of the application and the unit's created flag.

#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "library/Oribal.h"
#include "platform/data/Format.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedInteraction.h"
#include "platform/net/RecordingTransport.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TScreenTestEnv {
    TScreenTestEnv() {
        Login("srv-a", 7001);
        TfrmTransfContabil::SetTransportFactory([this](const plat::TTransportSettings& s) {
            if (FailNextConnect) {
                FailNextConnect = false;
                throw std::runtime_error("socket layer failed");
            }
            Connects.emplace_back(s.Host, s.Port);
            return Transport.Factory()(s);
        });
        // Moving through the list and starting an item ask the server for the operation's item,
        // its patrimony code and the item's number; these tests look at other things, so the
        // answers are empty packets and a fixed number.
        const plat::TCallReply empty{plat::TRemoteValue::FromPacket(R"({"fields":[],"rows":[]})"),
                                     {}};
        Transport.Always("GetItBem", empty);
        Transport.Always("GetCdPatrBem", empty);
        Transport.Always("PrxItCapaOperaBem",
                         plat::TCallReply{plat::TRemoteValue::FromText("0000000001"), {}});
    }
    ~TScreenTestEnv() {
        plat::Application().Reset();
        Cli_zep00700::boIdCriado = false;
        TfrmTransfContabil::SetTransportFactory(nullptr);
        plat::TClock::Reset();
    }

    void Login(std::string host, int port) {
        Oribal::TLoginValues v;
        v.Host = std::move(host);
        v.Port = port;
        v.Operador = "OPER01";
        v.NomeOperador = "Operador Um";
        v.Session = "sessao-" + v.Host;
        Oribal::SetLogin(v);
    }

    /// The transfer screens the application knows.
    static std::vector<TfrmTransfContabil*> Screens() {
        std::vector<TfrmTransfContabil*> out;
        for (plat::TForm* f : plat::Application().Forms())
            if (auto* s = dynamic_cast<TfrmTransfContabil*>(f))
                out.push_back(s);
        return out;
    }

    plat::TScriptedInteraction Port;
    plat::TRecordingTransport Transport;
    std::vector<std::pair<std::string, int>> Connects;
    /// Makes the next connect fail with an error the connection does not expect.
    bool FailNextConnect = false;
};
