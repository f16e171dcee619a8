// Hiscore server replies: a server on 127.0.0.1 answers each request with the input, and the
// service reads it as the reply to a category list, a score list or a score submission (the
// first byte chooses). Nothing leaves the machine.
#include <climits>
#include <mutex>
#include <string>

#include "engine/platform.h"
#include "fuzzsupport.h"
#include "online/qmhiscores.h"
#include "testhttpserver.h"

namespace {
std::mutex gReplyLock;
std::string gReply;

TestHttpServer& Server() {
    static TestHttpServer server(INT_MAX, [](TestHttpServer::Request const&) {
        std::lock_guard<std::mutex> lock(gReplyLock);
        return TestHttpServer::Reply{gReply};
    });
    return server;
}

// Polls until the request ends; the bound keeps a stalled transfer from hanging the run.
void Finish(TQmHiscores& service) {
    char message[128];
    bool accepted = false;
    for (int i = 0; i < 20000; ++i)
        if (service.GetServerRequestStatus(message, sizeof message, &accepted) !=
            TQmHiscores::kRequestPending)
            return;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    [[maybe_unused]] static bool serving = [] {
        TPlatform::SetConfig(TQmHiscores::kServerAddressKey, Server().url().c_str());
        return true;
    }();
    unsigned char selector = TakeSelector(data, size);
    {
        std::lock_guard<std::mutex> lock(gReplyLock);
        gReply.assign(reinterpret_cast<char const*>(data), size);
    }
    TQmHiscores service(false);
    service.SetProperty(TQmHiscores::kPlayerName, "Ann");
    service.SetProperty(TQmHiscores::kGameMode, "Easy");
    switch (selector % 3) {
        case 0:
            service.RequestCategoryInformation();
            Finish(service);
            break;
        case 1:
            service.RequestCategoryInformation();
            Finish(service);
            service.RequestScores(0);
            Finish(service);
            for (int i = 0; i < service.GetScoreCount(false) && i < 32; ++i) {
                int rank, score;
                bool anonymous;
                char name[32], gameData[32];
                service.GetScore(false, i, &rank, name, sizeof name, &anonymous, &score, gameData,
                                 sizeof gameData);
            }
            break;
        default:
            service.LogScore(100, true, "data");
            service.KeepMedal("gold", TQmHiscores::kMedalPerGame, "x");
            if (service.SubmitData("ann", "secret", false, TQmHiscores::kSubmitScoreAndMedals))
                Finish(service);
            break;
    }
    return 0;
}
