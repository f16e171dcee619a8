// TImagePrefetch: decodes PNG pictures on a thread of its own ahead of their first use, so that
// a picture the start needs is ready by the time it is loaded: loading an image file
// (TTextureData::LoadFile) takes the decoded picture from the prefetch instead of decoding the
// file again. One prefetch is open at a time, for as long as its object lives; what nobody took
// is freed with it. A picture the prefetch could not decode is decoded again by its loader, which
// reports the failure as it would have without the prefetch.
#pragma once

#include <memory>
#include <vector>

#include "foundation/str.h"

// A decoded picture as the PNG decoder makes it (see imagedecoders.h); its buffer belongs to the
// receiver, who frees it with EzPngFreeImage.
struct TPrefetchedImage {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, side = 0, hasAlpha = 0;
};

class TImagePrefetchData;

class TImagePrefetch {
public:
    // Starts decoding the files, resource names as the loader names them ("gfx/title.png"), in
    // order. Does nothing while another prefetch is open.
    explicit TImagePrefetch(std::vector<str> files);
    // Waits for the decoding thread and frees what was not taken.
    ~TImagePrefetch();
    TImagePrefetch(TImagePrefetch const&) = delete;
    TImagePrefetch& operator=(TImagePrefetch const&) = delete;

    // The open prefetch's picture of the file, once, waiting while it is being decoded; false
    // when no prefetch is open, the file was not asked for or was taken already, or it did not
    // decode.
    static bool Take(str const& file, TPrefetchedImage& image);

private:
    std::unique_ptr<TImagePrefetchData> mData;
};
