// Test images made in memory by the image libraries themselves (PNG, JPEG, JPEG-2000) and
// offered to the file layer as memory resources while the holder lives.
#pragma once

#include <cstdio>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/file.h"

// A pixel as r, g, b, a.
struct TRgba {
    // Samples are 8 bits here whatever depth a writer produces; the writers shift or widen them.
    // The field order matters, since Solid and the tests fill the struct by position.
    unsigned char r, g, b, a;
};
using TPixelFunction = std::function<TRgba(int x, int y)>;

// Each field has a default, so a caller may give just the leading ones: {PNG_COLOR_TYPE_RGB_ALPHA}
// still means 8 bits, no tRNS and no gAMA chunk.
struct TPngOptions {
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool transparency = false;  // a tRNS chunk: palette entry 0, or grey / colour value 0
    double gamma = 0;           // a gAMA chunk when not 0
};

// Describes the image first, then sends one packed row at a time through libpng, which appends the
// encoded bytes to the string. In a palette image the blue sample picks the entry: above 128 gives
// blue (1), anything else red (0).
inline std::string WritePng(int w, int h, TPixelFunction pixel, TPngOptions const& o = {}) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands back the address of the string as its io pointer, so the string has to outlive
    // the write struct. The flush callback is empty because nothing is buffered outside the
    // string.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        [](png_structp) {});
    // The header goes first: the palette and transparency calls below depend on the colour type
    // and depth recorded in info.
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), o.bitDepth, o.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (o.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
        png_set_PLTE(png, info, palette, 2);
        if (o.transparency) {
            // A tRNS chunk may be shorter than the palette. This one byte makes entry 0 fully
            // transparent, and entry 1, which has none, stays opaque.
            png_byte alpha[1] = {0};
            png_set_tRNS(png, info, alpha, 1, nullptr);
        }
    } else if (o.transparency) {
        png_color_16 zero = {};
        png_set_tRNS(png, info, nullptr, 0, &zero);
    }
    if (o.gamma != 0) png_set_gAMA(png, info, o.gamma);
    png_write_info(png, info);
    int channels = o.colourType == PNG_COLOR_TYPE_RGB         ? 3
                   : o.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                   : o.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                               : 1;
    int bytesPerSample = o.bitDepth == 16 ? 2 : 1;
    // Sized for at least one whole byte per sample. Packed rows below 8 bits fill just the start
    // of it.
    std::vector<unsigned char> row(size_t(w) * channels * bytesPerSample + 8);
    for (int y = 0; y < h; ++y) {
        // The buffer serves every row and packed samples are ORed into it, so bits left from the
        // row before would mix with the new ones.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x) {
            TRgba p = pixel(x, y);
            unsigned char values[4] = {p.r, p.g, p.b, p.a};
            // The second channel of grey with alpha is the alpha, which has to replace the green
            // sample put there.
            if (o.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) values[1] = p.a;
            if (o.colourType == PNG_COLOR_TYPE_PALETTE) values[0] = p.b > 128 ? 1 : 0;
            if (o.bitDepth < 8) {
                // Grey or palette samples below 8 bits: value taken from the high bits of r.
                int perByte = 8 / o.bitDepth;
                // A palette index is used as it is, while grey keeps its top bits: r = 200 at 2
                // bits is 200 >> 6 = 3.
                int v = o.colourType == PNG_COLOR_TYPE_PALETTE ? values[0] : (p.r >> (8 - o.bitDepth));
                // PNG packs the leftmost pixel into the highest bits. At 2 bits, x = 5 falls in
                // byte 1 with shift 8 - 2 * 2 = 4, so the value 3 sets 0x30.
                row[size_t(x / perByte)] |= png_byte(v << (8 - o.bitDepth * (x % perByte + 1)));
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                if (bytesPerSample == 2) {
                    // PNG stores 16-bit samples high byte first. The sample 20 becomes 0x147f, and
                    // dropping the low byte gives 20 again.
                    row[size_t(x * channels + c) * 2] = values[c];
                    row[size_t(x * channels + c) * 2 + 1] = 0x7f;
                } else {
                    row[size_t(x * channels + c)] = values[c];
                }
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Grey images take the red sample alone. JPEG is lossy even at quality 95, so compare decoded
// pixels with a tolerance.
inline std::string WriteJpeg(int w, int h, TPixelFunction pixel, bool grey = false, int quality = 95) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the compressor is created, because creation
    // already reports its errors through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the output itself and enlarges it as needed;
    // releasing it falls to this function.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults are derived from the input colour space, so that is set before. The quality
    // comes after, as the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = int(cinfo.next_scanline);
        for (int x = 0; x < w; ++x) {
            TRgba p = pixel(x, y);
            if (grey) {
                row[size_t(x)] = p.r;
            } else {
                row[size_t(x) * 3] = p.r, row[size_t(x) * 3 + 1] = p.g, row[size_t(x) * 3 + 2] = p.b;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer and size are final only once jpeg_finish_compress has flushed the last bytes.
    // Destroying the compressor does not release the buffer, hence the free after the copy.
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

struct TJ2kOptions {
    int components = 3;  // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
    int precision = 8;
    bool jp2 = false;  // a JP2 file rather than a bare code stream
};

// Samples are the 8-bit values in the top bits of the precision, the bits below all set.
inline std::string WriteJ2k(int w, int h, TPixelFunction pixel, TJ2kOptions const& o = {}) {
    std::vector<opj_image_cmptparm_t> parms(size_t(o.components));
    for (auto& p : parms) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(w);
        p.h = OPJ_UINT32(h);
        p.prec = OPJ_UINT32(o.precision);
        p.sgnd = 0;
    }
    OPJ_COLOR_SPACE space = o.components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    opj_image_t* image = opj_image_create(OPJ_UINT32(o.components), parms.data(), space);
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(w);
    image->y1 = OPJ_UINT32(h);
    // The last component is marked as alpha so that a reader can tell it from a colour; the
    // component count alone does not say so.
    if (o.components == 2 || o.components == 4) image->comps[o.components - 1].alpha = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TRgba p = pixel(x, y);
            unsigned char values[4] = {p.r, p.g, p.b, p.a};
            if (o.components == 2) values[1] = p.a;
            for (int c = 0; c < o.components; ++c) {
                // At 12 bits the sample 20 becomes (20 << 4) | 15 = 335; at 4 bits 200 becomes 200
                // >> 4 = 12; at 8 bits nothing changes.
                int low = o.precision > 8 ? (1 << (o.precision - 8)) - 1 : 0;
                int v = o.precision >= 8 ? (values[c] << (o.precision - 8)) | low : values[c] >> (8 - o.precision);
                image->comps[c].data[size_t(y) * w + x] = v;
            }
        }
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    cp.tcp_rates[0] = 0;  // lossless
    cp.cp_disto_alloc = 1;
    // The reversible transform, together with rate 0 above, lets the samples come back exactly.
    cp.irreversible = 0;
    // One resolution means no halving of the sides, which suits images only a few pixels wide.
    cp.numresolution = 1;
    opj_codec_t* codec = opj_create_compress(o.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &cp, image);
    // The position is kept apart from the length because the encoder can go back, for instance to
    // fill in a box length, and then overwrite bytes already written.
    struct TOut {
        std::string bytes;
        size_t pos = 0;
    } out;
    opj_stream_t* stream = opj_stream_create(65536, OPJ_FALSE);
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, [](void* buf, OPJ_SIZE_T n, void* user) -> OPJ_SIZE_T {
        auto* o = static_cast<TOut*>(user);
        if (o->bytes.size() < o->pos + n) o->bytes.resize(o->pos + n);
        std::memcpy(&o->bytes[o->pos], buf, n);
        o->pos += n;
        return n;
    });
    // Skipping past the end extends the string with zero bytes, so its length covers the gap.
    opj_stream_set_skip_function(stream, [](OPJ_OFF_T n, void* user) -> OPJ_OFF_T {
        auto* o = static_cast<TOut*>(user);
        o->pos += size_t(n);
        if (o->bytes.size() < o->pos) o->bytes.resize(o->pos);
        return n;
    });
    // Seeking just moves the position. A write that follows enlarges the string if it reaches
    // beyond the end.
    opj_stream_set_seek_function(stream, [](OPJ_OFF_T n, void* user) -> OPJ_BOOL {
        static_cast<TOut*>(user)->pos = size_t(n);
        return OPJ_TRUE;
    });
    // Each step runs only if the one before succeeded. The handles are released either way, and a
    // failure gives an empty string.
    bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? out.bytes : std::string();
}

// Files the file layer sees as resources while the holder lives.
class TMemoryImages {
public:
    // Withdraws every name while its bytes still exist, since mFiles is destroyed after this body.
    ~TMemoryImages() {
        for (auto const& file : mFiles) TFile::AddMemoryFile(file.first.c_str(), nullptr, 0);
    }
    // Adding a name again replaces its bytes and registers them anew, because the assignment may
    // move the buffer or change its length. Tests use this to change a file between two loads.
    void Add(std::string const& name, std::string const& bytes) {
        std::string& kept = mFiles[name];
        kept = bytes;
        TFile::AddMemoryFile(name.c_str(), kept.data(), static_cast<unsigned>(kept.size()));
    }
    // The name is withdrawn before its bytes are erased.
    void Remove(std::string const& name) {
        TFile::AddMemoryFile(name.c_str(), nullptr, 0);
        mFiles.erase(name);
    }

private:
    // Owns the registered bytes. Map nodes stay where they are when others are added or erased, so
    // the data pointers of the other files remain valid.
    std::map<std::string, std::string> mFiles;
};

inline TRgba Solid(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) { return {r, g, b, a}; }
