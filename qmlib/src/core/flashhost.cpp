// TFlashHost: an inactive host, since no player can show movies here. An active host would set
// the window manager's drawing-disabled flag from Start until Stop or its destruction.
#include "flashhost.h"

#include "str.h"

class TFlashHostData {
public:
    explicit TFlashHostData(char const* file) : mFile(file ? file : "") {}
    str mFile;
    bool mActive = false;
};

TFlashHost::TFlashHost(char const* file) : mData(new TFlashHostData(file)) {}
TFlashHost::~TFlashHost() { delete mData; }

bool TFlashHost::Start(bool, bool, bool) { return mData->mActive; }
bool TFlashHost::IsPlaying() { return false; }
void TFlashHost::Stop() {}

char const* TFlashHost::GetFile() const { return mData->mFile.c_str(); }
bool TFlashHost::IsActive() const { return mData->mActive; }
