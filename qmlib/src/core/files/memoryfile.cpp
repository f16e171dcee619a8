// TMemoryFile: reading a registered memory block.
#include "files/memoryfile.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The map keeps only the block's address and size as text, so a block at address 4096 of 12 bytes
// becomes "&4096,12". The bytes are not copied and must stay in place while the name is registered
// or open.
void TMemoryFile::AddFile(std::map<str, str>& resourceMap, str name, void* data,
                          unsigned int size) {
    // TranslateResource looks names up in lower case, so a key kept in mixed case would not be
    // found.
    name.downcase();
    if (!data) {
        resourceMap.erase(name);
        return;
    }
    resourceMap[name] = str::getFormatted("&%" PRIuPTR ",%u", reinterpret_cast<uintptr_t>(data),
                                          size);
}

bool TMemoryFile::Open(str location, eFileMode mode) {
    // Resetting first means a refused open leaves no block behind, and Read then returns 0.
    Close();
    mMode = mode;
    if (mode >= kFileWrite)
        return false;
    uintptr_t address = 0;
    unsigned int size = 0;
    if (sscanf(location.c_str(), "&%" SCNuPTR ",%u", &address, &size) != 2 || address == 0)
        return false;
    mData = reinterpret_cast<unsigned char const*>(address);
    mSize = size;
    mPosition = 0;
    return true;
}

void TMemoryFile::Close() {
    mData = nullptr;
    mPosition = 0;
    mSize = 0;
}

void TMemoryFile::Unget() {
    if (mPosition > 0)
        --mPosition;
}

int TMemoryFile::Seek(long offset, eFileSeek origin) {
    bool clamped;
    // An out-of-range target still returns 0: in a 10-byte block, seeking to -3 from the start
    // lands at 10.
    mPosition = EntrySeekTarget(mPosition, mSize, offset, origin, &clamped);
    return 0;
}

unsigned long TMemoryFile::Read(void* buffer, unsigned long count) {
    // An empty block or a count of 0 copies nothing (and memcpy must not see a null buffer).
    if (!mData || count == 0)
        return 0;
    // Seeks are clamped to the size, so this unsigned subtraction cannot wrap.
    unsigned long remaining = mSize - mPosition;
    if (count > remaining)
        count = remaining;
    auto out = static_cast<unsigned char*>(buffer);
    if (mMode != kFileReadText) {
        memcpy(out, mData + mPosition, count);
        mPosition += count;
        return count;
    }
    unsigned long stored = 0;
    // Dropped CR bytes advance the position but not the stored count: from "a\r\nb", a count of 2
    // stores "a\n" and leaves the position at 3.
    while (stored < count && mPosition < mSize) {
        unsigned char byte = mData[mPosition++];
        if (byte != '\r')
            out[stored++] = byte;
    }
    return stored;
}
