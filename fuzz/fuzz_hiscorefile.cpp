// "user:hiscore.dat": the first byte chooses between the file itself (checksum, deciphering,
// then its XML) and its deciphered XML text handed straight to the three readers. The scores,
// medals and account read are then queried.
#include <string>

#include "fuzzsupport.h"
#include "online/qmhiscores.h"

namespace {
// Puts the input into a TQmHiscores by one of two ways and then reads everything back through
// Query. The low bit of the selector byte decides: set, the rest goes as text to the three
// parsers; clear, it becomes the saved file. Query checks no values, so a run fails only by
// crashing or by a sanitizer report.
void Query(TQmHiscores& service) {
    for (char const* mode : {"Easy", "Hard", ""}) {
        service.SetProperty(TQmHiscores::kGameMode, mode);
        int count = service.GetScoreCount(true);
        // The cap of 32 bounds the work when the input yields a very large count.
        for (int i = 0; i < count && i < 32; ++i) {
            int rank, score;
            bool anonymous;
            char name[32], gameData[32];
            service.GetScore(true, i, &rank, name, sizeof name, &anonymous, &score, gameData,
                             sizeof gameData);
        }
        int score, rank;
        char gameData[32];
        service.GetUserBestScore(TQmHiscores::kBestLocal, &score, &rank, gameData, sizeof gameData);
        service.GetUserBestScore(TQmHiscores::kBestUnsubmitted, &score, &rank, gameData,
                                 sizeof gameData);
    }
    int medals = service.GetNumMedalsEarned();
    service.GetNumMedalsToSubmit();
    for (int i = 0; i < medals && i < 32; ++i) {
        str name, mode, gameData;
        TQmHiscores::EMedalType type;
        service.GetEarnedMedalInfo(i, &name, &type, &mode, &gameData);
    }
    str account, password;
    service.GetRememberedUserInfo(&account, &password);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    unsigned char selector = TakeSelector(data, size);
    if (selector & 1) {
        TQmHiscores service(false);
        service.SetProperty(TQmHiscores::kPlayerName, "Ann");
        // The copy supplies the ending NUL that c_str() promises; the parsers get a bare pointer,
        // so a NUL byte inside the input ends the text for them.
        std::string text(reinterpret_cast<char const*>(data), size);
        service.ParseRememberedUserPreferences(text.c_str());
        service.ParseSavedLocalScores(text.c_str());
        service.ParseSavedMedals(text.c_str());
        Query(service);
        return 0;
    }
    // Registered before the service is made, so the file is already there whenever the service
    // first looks for it.
    TFuzzResource file("user:hiscore.dat", data, size);
    TQmHiscores service(false);
    service.SetProperty(TQmHiscores::kPlayerName, "Ann");
    Query(service);
    return 0;
}
