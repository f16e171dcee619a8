// The JPEG-2000 decoder: OpenJPEG reading a JP2 file or a bare code stream (told apart by the
// first bytes) through a TFile, components scaled to 8 bits and padded out to the square buffer.
#include <openjpeg.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "files/file.h"
#include "graphics/imagedecoders.h"

namespace {

constexpr OPJ_SIZE_T kStreamBufferSize = 65536;
unsigned char const kJp2Signature[12] = {0, 0, 0, 0x0c, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a};
unsigned char const kCodeStreamSignature[4] = {0xff, 0x4f, 0xff, 0x51};

// OpenJPEG takes -1 as the end of the stream, so a read of zero bytes is turned into that.
OPJ_SIZE_T jp2_read(void* buffer, OPJ_SIZE_T count, void* file) {
    unsigned long got = static_cast<TFile*>(file)->Read(buffer, count);
    return got == 0 ? OPJ_SIZE_T(-1) : OPJ_SIZE_T(got);
}

// Reports the distance actually moved, measured with Tell, or -1 when the seek fails.
OPJ_OFF_T jp2_skip(OPJ_OFF_T count, void* file) {
    auto* f = static_cast<TFile*>(file);
    long before = f->Tell();
    if (f->Seek(long(count), kSeekCurrent) != 0) return -1;
    return OPJ_OFF_T(f->Tell() - before);
}

OPJ_BOOL jp2_seek(OPJ_OFF_T offset, void* file) {
    return static_cast<TFile*>(file)->Seek(long(offset), kSeekStart) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

// The handler's user pointer is the file name that Decode registered, not the TFile. Trailing
// newlines of the library's messages are stripped so that the reason stays on one line.
void ReportError(char const* message, void* file) {
    std::string text = message ? message : "";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    ReportImageDecodeFailure("EzJp2LoadImage: cannot decode %s: %s", static_cast<char const*>(file), text.c_str());
}

// Swallows warnings and notes, so that they do not replace the reason an error has reported.
void Quiet(char const*, void*) {}

// The codec for the file's first bytes, or -1 when they are neither signature.
int DetectCodec(TFile& file) {
    unsigned char head[12] = {};
    unsigned long got = file.Read(head, sizeof head);
    // Rewinds, because the decoder must see the signature again from the first byte.
    file.Seek(0, kSeekStart);
    if (got >= 12 && std::memcmp(head, kJp2Signature, 12) == 0) return OPJ_CODEC_JP2;
    if (got >= 4 && std::memcmp(head, kCodeStreamSignature, 4) == 0) return OPJ_CODEC_J2K;
    return -1;
}

// The size between two image corners, limited to what an int holds.
int Extent(OPJ_UINT32 from, OPJ_UINT32 to) {
    // The corners are unsigned, so reversed ones would wrap to a huge size: from 10 to 4 gives 0
    // here.
    OPJ_UINT32 size = to > from ? to - from : 0;
    return size > OPJ_UINT32(INT_MAX) ? INT_MAX : int(size);
}

// Returns an image the caller must release with opj_image_destroy, or null. The file must be open
// and at its start, and has to outlive the call only, as the stream is destroyed before returning.
opj_image_t* Decode(TFile& file, OPJ_CODEC_FORMAT codec, char const* name) {
    opj_stream_t* stream = opj_stream_create(kStreamBufferSize, OPJ_TRUE);
    // No release function is given, so destroying the stream leaves the caller's file alone.
    opj_stream_set_user_data(stream, &file, nullptr);
    opj_stream_set_user_data_length(stream, file.Size());
    opj_stream_set_read_function(stream, jp2_read);
    opj_stream_set_skip_function(stream, jp2_skip);
    opj_stream_set_seek_function(stream, jp2_seek);
    opj_codec_t* decoder = opj_create_decompress(codec);
    opj_set_error_handler(decoder, ReportError, const_cast<char*>(name));
    opj_set_warning_handler(decoder, Quiet, nullptr);
    opj_set_info_handler(decoder, Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* image = nullptr;
    // Each step runs only if the one before succeeded. The size check sits between the header and
    // opj_decode, so an oversized image is refused before its pixels are decoded.
    bool ok = opj_setup_decoder(decoder, &parameters) && opj_read_header(stream, decoder, &image) &&
              ImageSizeAllowed("EzJp2LoadImage", name, Extent(image->x0, image->x1), Extent(image->y0, image->y1)) &&
              opj_decode(decoder, stream, image) && opj_end_decompress(decoder, stream);
    opj_destroy_codec(decoder);
    opj_stream_destroy(stream);
    if (!ok) {
        // The image may still be null here, when the header could not be read; opj_image_destroy
        // accepts that.
        opj_image_destroy(image);
        return nullptr;
    }
    return image;
}

// One component scaled to 8 bits at image pixel (x, y); subsampled components are sampled at
// their own resolution.
unsigned char Sample(opj_image_comp_t const& comp, int x, int y) {
    // A component with dx = 2 holds one sample for every two image columns, so x = 5 reads column
    // 2. A step of zero counts as 1 to avoid a division by zero.
    unsigned cx = unsigned(x) / (comp.dx ? comp.dx : 1), cy = unsigned(y) / (comp.dy ? comp.dy : 1);
    // The clamp keeps the index inside the component's data when it has fewer samples than the
    // image size calls for.
    if (cx >= comp.w) cx = comp.w - 1;
    if (cy >= comp.h) cy = comp.h - 1;
    int value = comp.data[size_t(cy) * comp.w + cx];
    // Moves signed samples up to start at zero: with 8 bits, -128 becomes 0 and 127 becomes 255.
    if (comp.sgnd) value += 1 << (comp.prec - 1);
    // Shifts to 8 bits: a 12-bit 4095 becomes 4095 >> 4 = 255, and a 4-bit 9 becomes 9 << 4 = 144.
    value = comp.prec <= 8 ? value << (8 - comp.prec) : value >> (comp.prec - 8);
    return static_cast<unsigned char>(value & 0xff);
}

// The conditions Sample relies on: a size of at least one keeps its clamps from wrapping below
// zero, and a precision of 1 to 31 keeps its shifts within an int. Check a component with this
// before passing it to FillChannel.
bool Readable(opj_image_comp_t const* comp) {
    return comp && comp->data && comp->w > 0 && comp->h > 0 && comp->prec >= 1 && comp->prec <= 31;
}

// Writes byte `channel` of every image pixel from the component, then continues each row to the
// right with its last pixel and each lower row with the last image row.
void FillChannel(unsigned char* buffer, int width, int height, int side, int channel,
                 opj_image_comp_t const& comp) {
    // Width and height must be at least 1, since the padding copies from the last column and the
    // last row. For a 5 x 3 image with side 8, columns 5 to 7 repeat column 4 and rows 3 to 7
    // repeat row 2.
    for (int y = 0; y < height; ++y) {
        unsigned char* row = buffer + size_t(y) * side * 4;
        for (int x = 0; x < width; ++x) row[size_t(x) * 4 + channel] = Sample(comp, x, y);
        for (int x = width; x < side; ++x) row[size_t(x) * 4 + channel] = row[size_t(width - 1) * 4 + channel];
    }
    // Runs after the image rows are padded to the right, so copying the full row above also fills
    // the bottom right corner.
    for (int y = height; y < side; ++y) {
        unsigned char* row = buffer + size_t(y) * side * 4;
        unsigned char const* above = row - size_t(side) * 4;
        for (int x = 0; x < side; ++x) row[size_t(x) * 4 + channel] = above[size_t(x) * 4 + channel];
    }
}

// Covers the whole square, padding included.
void SetChannel(unsigned char* buffer, int side, int channel, unsigned char value) {
    size_t count = size_t(side) * side;
    for (size_t i = 0; i < count; ++i) buffer[i * 4 + channel] = value;
}

// The alpha component: the one marked as opacity, else the one after the colour components.
opj_image_comp_t const* AlphaComponent(opj_image_t const& image, unsigned colourCount) {
    for (unsigned i = 0; i < image.numcomps; ++i)
        if (image.comps[i].alpha) return &image.comps[i];
    // With one colour component the candidate is component 1, with three it is component 3. Null
    // means the image has no further component.
    return image.numcomps > colourCount ? &image.comps[colourCount] : nullptr;
}

// Fills all four bytes of every pixel in the square. Missing or unreadable colour data gives zeros
// rather than a failure, so the caller gets a picture in any case.
void Convert(opj_image_t const& image, unsigned char* buffer, int width, int height, int side, int* hasAlpha) {
    // Two components are therefore read as luminance and alpha, even if the file names another
    // colour space.
    bool grey = image.color_space == OPJ_CLRSPC_GRAY || image.numcomps < 3;
    unsigned colourCount = grey ? 1 : 3;
    opj_image_comp_t const* alpha = AlphaComponent(image, colourCount);
    if (grey) {
        opj_image_comp_t const* luminance = image.numcomps > 0 ? &image.comps[0] : nullptr;
        if (Readable(luminance)) {
            // The same luminance goes into blue, green and red, which gives a neutral grey.
            for (int channel = 0; channel < 3; ++channel) FillChannel(buffer, width, height, side, channel, *luminance);
            SetChannel(buffer, side, 3, 255);
        } else {
            // Clears alpha as well, so without a readable alpha component the picture is fully
            // transparent.
            std::memset(buffer, 0, size_t(side) * side * 4);
        }
    } else {
        for (int channel = 0; channel < 3; ++channel) {
            // Components come as red, green, blue while the buffer starts with blue, so channel 0
            // reads component 2.
            opj_image_comp_t const& comp = image.comps[2 - channel];  // blue, green, red
            if (Readable(&comp))
                FillChannel(buffer, width, height, side, channel, comp);
            else
                SetChannel(buffer, side, channel, 0);
        }
        SetChannel(buffer, side, 3, 255);
    }
    *hasAlpha = Readable(alpha) && alpha != &image.comps[0] ? 1 : 0;
    // Must come last, as it overwrites the opaque 255 set above. Component 0 is ruled out as alpha
    // because it already serves as luminance or red.
    if (*hasAlpha) FillChannel(buffer, width, height, side, 3, *alpha);
}

}  // namespace

bool EzJp2LoadImage(char const* file, unsigned char** pixels, int* width, int* height, int* side,
                    int* hasAlpha) {
    *pixels = nullptr;
    TFile handle;
    // These two cases return without a reason of their own, unlike the failures below.
    if (!file || !handle.Open(file, kFileRead)) return false;
    int codec = DetectCodec(handle);
    if (codec < 0) {
        ReportImageDecodeFailure("EzJp2LoadImage: %s is not a JPEG-2000 file", file);
        return false;
    }
    opj_image_t* image = Decode(handle, OPJ_CODEC_FORMAT(codec), file);
    if (!image) return false;
    *width = Extent(image->x0, image->x1);
    *height = Extent(image->y0, image->y1);
    *side = ImageBufferSide(*width, *height);
    // An empty image and a failed allocation both end as a null buffer and share one failure path.
    // Plain new would throw and skip the release of the image.
    unsigned char* buffer = *width > 0 && *height > 0 ? new (std::nothrow) unsigned char[size_t(*side) * *side * 4] : nullptr;
    if (!buffer) {
        ReportImageDecodeFailure("EzJp2LoadImage: cannot decode %s: no room for %d x %d pixels", file, *width,
                                 *height);
        opj_image_destroy(image);
        return false;
    }
    Convert(*image, buffer, *width, *height, *side, hasAlpha);
    // The pixels have been copied into the buffer, so the library's image is no longer needed.
    opj_image_destroy(image);
    *pixels = buffer;
    return true;
}

// Matches the new[] in EzJp2LoadImage; a buffer from another decoder must not come here.
void EzJp2FreeImage(unsigned char* pixels) { delete[] pixels; }
