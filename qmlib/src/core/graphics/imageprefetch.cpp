// The picture prefetch: one thread decodes the files in order into slots that the loader takes.
#include "graphics/imageprefetch.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "graphics/imagedecoders.h"

namespace {

// A slot starts as kWaiting, the decoding thread moves it to kDecoded or kFailed, and Take ends it
// as kTaken.
enum class ESlotState { kWaiting, kDecoded, kFailed, kTaken };

struct TSlot {
    str file;
    ESlotState state = ESlotState::kWaiting;
    TPrefetchedImage image;
};

}  // namespace

// What the decoding thread and the takers share. The lock guards the contents of the slots; the
// vector itself must not grow or shrink once the thread runs, because Take keeps a reference to a
// slot while it waits.
class TImagePrefetchData {
public:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<TSlot> slots;
    std::thread decoder;

    void DecodeAll();
    bool Take(str const& file, TPrefetchedImage& image);
    void FreeUntaken();
};

namespace {

// The open prefetch; guarded by gOpenLock so that a loader on any thread finds it whole.
std::mutex gOpenLock;
TImagePrefetchData* gOpen = nullptr;

}  // namespace

void TImagePrefetchData::DecodeAll() {
    for (size_t i = 0;; ++i) {
        str file;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (i == slots.size()) return;
            file = slots[i].file;
        }
        // Decoding runs without the lock, so a picture that is already finished can be taken while
        // a later one is still being decoded.
        TPrefetchedImage image;
        unsigned long background = 0;
        bool const decoded = EzPngLoadImage(file.c_str(), &image.pixels, &image.width, &image.height, &image.side,
                                            &background, &image.hasAlpha);
        {
            std::lock_guard<std::mutex> guard(lock);
            slots[i].image = image;
            slots[i].state = decoded ? ESlotState::kDecoded : ESlotState::kFailed;
        }
        // Wakes a waiting taker after a failure too; otherwise it would wait forever for a picture
        // that cannot come.
        changed.notify_all();
    }
}

bool TImagePrefetchData::Take(str const& file, TPrefetchedImage& image) {
    std::unique_lock<std::mutex> guard(lock);
    for (TSlot& slot : slots) {
        // Taken slots are passed over, so a file listed twice can be taken twice, once from each
        // slot.
        if (slot.file != file || slot.state == ESlotState::kTaken) continue;
        // The wait releases the lock, which the decoding thread needs to store its result.
        changed.wait(guard, [&slot] { return slot.state != ESlotState::kWaiting; });
        bool const decoded = slot.state == ESlotState::kDecoded;
        if (decoded) image = slot.image;
        // Clearing the slot hands the buffer to the receiver and keeps FreeUntaken from freeing it
        // a second time.
        slot.image = TPrefetchedImage();
        slot.state = ESlotState::kTaken;
        return decoded;
    }
    return false;
}

// Takes no lock, so it may run only after the decoding thread has been joined and gOpen cleared.
void TImagePrefetchData::FreeUntaken() {
    for (TSlot& slot : slots) {
        if (slot.image.pixels) EzPngFreeImage(slot.image.pixels);
        slot.image = TPrefetchedImage();
    }
}

TImagePrefetch::TImagePrefetch(std::vector<str> files) {
    std::lock_guard<std::mutex> guard(gOpenLock);
    // With another prefetch open or no files, mData stays null and the destructor has nothing to
    // do.
    if (gOpen || files.empty()) return;
    mData = std::make_unique<TImagePrefetchData>();
    for (str& file : files) {
        mData->slots.emplace_back();
        mData->slots.back().file = std::move(file);
    }
    try {
        // The slots are complete before the thread starts, as DecodeAll stops at the size it
        // finds.
        mData->decoder = std::thread([data = mData.get()] { data->DecodeAll(); });
    } catch (std::system_error const&) {
        mData.reset();  // no thread: every picture is decoded by its loader
        return;
    }
    gOpen = mData.get();
}

TImagePrefetch::~TImagePrefetch() {
    if (!mData) return;
    {
        std::lock_guard<std::mutex> guard(gOpenLock);
        // Closing comes first: once gOpen is null no new Take can reach the data. A Take already
        // under way holds gOpenLock, so this waits for it to finish.
        gOpen = nullptr;
    }
    // DecodeAll has no early exit, so this waits until every listed file has been decoded.
    mData->decoder.join();
    mData->FreeUntaken();
}

bool TImagePrefetch::Take(str const& file, TPrefetchedImage& image) {
    // Held through the whole wait for a picture, so takers go one at a time and the data cannot be
    // destroyed under them. The order is gOpenLock first, then the data's own lock.
    std::lock_guard<std::mutex> guard(gOpenLock);
    return gOpen && gOpen->Take(file, image);
}
