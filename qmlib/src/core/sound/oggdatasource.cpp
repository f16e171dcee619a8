// The Ogg Vorbis source over vorbisfile, with its file and memory read callbacks.
#include "sound/oggdatasource.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "sound/memdatasource.h"
#include "foundation/platformbase.h"
#include "files/qmfile.h"
#include "sound/soundmutex.h"

// Decodes Ogg Vorbis sounds to 16-bit PCM through vorbisfile, which fetches its bytes through
// callbacks. The builder opens a source over the open file when streaming, or over a heap copy of
// the file's bytes, and may then replace the latter with a fully decoded copy. Read runs under the
// sound mutex and keeps the decoder in step with the byte position asked for. Once opened, the
// decoder owns its file or memory and releases it through the close callback.
TOggDataSourceBuilder gOggBuilder;

namespace {

// Sounds loaded for memory that are shorter than this are decoded whole at load.
constexpr double kDecodeAtLoadSeconds = 2.0;

ov_callbacks const kFileCallbacks = {qm_read_func, qm_seek_func, qm_close_func, qm_tell_func};
ov_callbacks const kMemoryCallbacks = {TOggMem::ogg_mem_read, TOggMem::ogg_mem_seek,
                                       TOggMem::ogg_mem_close, TOggMem::ogg_mem_tell};

// Takes over the file and closes it. The caller receives a heap object that must be released with
// ogg_mem_close.
TOggMem* ReadWholeFile(TFile* file) {
    qm_seek(file, 0, kSeekEnd);
    long size = qm_tell(file);
    qm_seek(file, 0, kSeekStart);
    auto* mem = new TOggMem;
    mem->mSize = size > 0 ? static_cast<int>(size) : 0;
    mem->mBlock = new unsigned char[mem->mSize > 0 ? mem->mSize : 1];
    // The size becomes the count actually read, so after a short read the callbacks stop at the
    // last byte that was filled.
    mem->mSize = static_cast<int>(qm_read(file, mem->mBlock, mem->mSize));
    qm_close(file);
    return mem;
}

}  // namespace

// The factory keeps only a pointer, so the builder is a global that outlives every look-up.
void TOggDataSource::Register() { TSoundDataSourceFactory::Register("ogg", &gOggBuilder); }

std::shared_ptr<TSoundDataSource> TOggDataSourceBuilder::Create(str name, bool stream) {
    auto source = std::make_shared<TOggDataSource>();
    if (!source->InitFromFile(name, stream)) return nullptr;
    if (stream) return source;
    bool keepUncompressed = atoi(TPlatformBase::GetConfig(TPlatformBase::kKeepOGGUncompressed, "").c_str());
    // With the setting off, a 1.5 second sound goes on to be decoded whole, while one of 2.0
    // seconds stays compressed in memory. A nonzero setting has every length decoded.
    if (source->GetSeconds() >= kDecodeAtLoadSeconds && !keepUncompressed) return source;
    return TMemDataSource::Decode(source);
}

bool TOggDataSource::InitFromFile(str name, bool stream) {
    mFile = static_cast<OggVorbis_File*>(calloc(1, sizeof(OggVorbis_File)));
    TFile* file = qm_open(name.c_str(), kFileRead);
    if (!file) file = qm_open((name + ".ogg").c_str(), kFileRead);
    if (!file || !OpenDecoder(file, stream)) {
        // Plain free is enough here: ov_open_callbacks clears the structure itself when it fails.
        // The null pointer then makes Read and the destructor do nothing.
        free(mFile);
        mFile = nullptr;
        return false;
    }
    vorbis_info* info = ov_info(mFile, -1);
    mRate = static_cast<int>(info->rate);
    mChannels = info->channels;
    mSeconds = ov_time_total(mFile, -1);
    ogg_int64_t frames = ov_pcm_total(mFile, -1);
    // Two bytes per sample: one second of stereo at 44100 Hz is 44100 * 2 * 2 = 176400 bytes. An
    // unknown total, which vorbisfile reports as negative, gives 0.
    mRawLength = frames > 0 ? static_cast<uint64_t>(frames) * mChannels * 2 : 0;
    ov_pcm_seek(mFile, 0);
    mPosition = 0;
    return true;
}

// On failure the data source is not the decoder's, so it is freed here.
bool TOggDataSource::OpenDecoder(TFile* file, bool stream) {
    int result;
    if (stream) {
        result = ov_open_callbacks(file, mFile, nullptr, 0, kFileCallbacks);
        if (result < 0) qm_close(file);
    } else {
        TOggMem* mem = ReadWholeFile(file);
        result = ov_open_callbacks(mem, mFile, nullptr, 0, kMemoryCallbacks);
        if (result < 0) TOggMem::ogg_mem_close(mem);
    }
    if (result < 0) WriteDbg("OGG file could not be opened");
    return result >= 0;
}

TOggDataSource::~TOggDataSource() {
    if (!mFile) return;
    // ov_clear also runs the close callback, which releases the file or memory block. The
    // structure itself came from calloc and is freed separately.
    ov_clear(mFile);
    free(mFile);
}

unsigned TOggDataSource::Read(void* buffer, unsigned position, unsigned length) {
    TLockSoundMutex lock;
    if (!mFile) return 0;
    // Only a jump costs a seek, since mPosition follows the decoder through sequential reads. The
    // byte offset is turned into a frame: in stereo, 4000 / 4 gives frame 1000. A read of length 0
    // still moves the decoder.
    if (position != mPosition) {
        mPosition = position;
        ov_pcm_seek(mFile, position / (2 * mChannels));
    }
    if (length == 0) return 0;
    char* out = static_cast<char*>(buffer);
    unsigned delivered = 0;
    while (delivered < length) {
        int section = 0;
        // Asks for little-endian, 16-bit, signed samples. One call may deliver less than
        // requested, hence the loop.
        long got = ov_read(mFile, out + delivered, static_cast<int>(length - delivered), 0, 2, 1,
                           &section);
        // A hole in the data is skipped; any other error ends the data here.
        if (got == OV_HOLE) continue;
        if (got <= 0) break;
        delivered += static_cast<unsigned>(got);
    }
    mPosition += delivered;
    return delivered;
}

size_t qm_read_func(void* ptr, size_t size, size_t count, void* file) {
    if (size == 0) return 0;
    auto* handle = static_cast<TFile*>(file);
    unsigned long n = qm_read(handle, ptr, size * count);
    // Steps back over an incomplete item so that the next read starts with it: 10 bytes read as
    // 4-byte items count as 2, and the file moves back by 2.
    if (n % size) handle->Seek(-static_cast<long>(n % size), kSeekCurrent);
    return n / size;
}

int qm_seek_func(void* file, int64_t offset, int whence) {
    eFileSeek origin = kSeekStart;
    if (whence == SEEK_CUR) origin = kSeekCurrent;
    else if (whence == SEEK_END) origin = kSeekEnd;
    static_cast<TFile*>(file)->Seek(static_cast<int32_t>(offset), origin);
    return 0;
}

int qm_close_func(void* file) {
    qm_close(static_cast<TFile*>(file));
    return 0;
}

long qm_tell_func(void* file) { return static_cast<TFile*>(file)->Tell(); }

size_t TOggMem::ogg_mem_read(void* ptr, size_t size, size_t count, void* mem) {
    auto* self = static_cast<TOggMem*>(mem);
    size_t left = static_cast<size_t>(self->mSize - self->mPosition);
    size_t n = size * count;
    if (n > left) n = left;
    memcpy(ptr, self->mBlock + self->mPosition, n);
    self->mPosition += static_cast<int>(n);
    return n;
}

int TOggMem::ogg_mem_seek(void* mem, int64_t offset, int whence) {
    auto* self = static_cast<TOggMem*>(mem);
    int32_t delta = static_cast<int32_t>(offset);
    long long target;
    if (whence == SEEK_SET) target = delta;
    else if (whence == SEEK_END) target = static_cast<long long>(self->mSize) + delta;
    else if (whence == SEEK_CUR) target = static_cast<long long>(self->mPosition) + delta;
    else return -1;
    // Clamping to 0..mSize keeps the remaining count in ogg_mem_read from going negative. In a
    // block of 100 bytes, a seek to 5 past the end lands on 100.
    if (target < 0) target = 0;
    if (target > self->mSize) target = self->mSize;
    self->mPosition = static_cast<int>(target);
    return 0;
}

int TOggMem::ogg_mem_close(void* mem) {
    auto* self = static_cast<TOggMem*>(mem);
    delete[] self->mBlock;
    delete self;
    return 0;
}

long TOggMem::ogg_mem_tell(void* mem) { return static_cast<TOggMem*>(mem)->mPosition; }
