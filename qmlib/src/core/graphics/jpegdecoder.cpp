// The JPEG decoder: libjpeg reading through the engine's file layer. The library's fatal errors
// jump back into the loader, which then fails; the library never ends the process.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "graphics/imagedecoders.h"
#include "files/qmfile.h"

namespace {

constexpr size_t kInputBufferSize = 4096;
constexpr long kMemoryLimit = 16777216;

// The library knows only the jpeg_source_mgr and hands back a pointer to it, so pub must stay the
// first member for the casts to hold.
struct TFileSource {
    jpeg_source_mgr pub;
    TFile* file;
    JOCTET* buffer;
    // Tells an empty file, which is an error, from one that ends early, which is a warning.
    bool startOfFile;
};

void init_source_tfile(j_decompress_ptr cinfo) {
    reinterpret_cast<TFileSource*>(cinfo->src)->startOfFile = true;
}

// At the end of the data an end-of-image marker is supplied, so a file cut short decodes what it has.
boolean fill_input_buffer_tfile(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<TFileSource*>(cinfo->src);
    size_t count = qm_read(src->file, src->buffer, kInputBufferSize);
    if (count == 0) {
        // ERREXIT does not return: it ends in JumpBack, so the marker below is supplied only after
        // some data has been read.
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = JOCTET(0xFF);
        src->buffer[1] = JOCTET(JPEG_EOI);
        count = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = count;
    src->startOfFile = false;
    // TRUE says that data is available; this source never suspends the decoder.
    return TRUE;
}

void skip_input_data_tfile(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    // Drops whole buffers until the rest lies in the current one. With 100 bytes buffered,
    // skipping 5000 leaves 4900, then 804 after a full refill of 4096, and the next refill is
    // entered at 804. Past the end each refill still gives 2 bytes, so the loop ends.
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        fill_input_buffer_tfile(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

// Nothing to release: the loader closes the file, and the buffer belongs to the library's pool.
void term_source_tfile(j_decompress_ptr) {}

// As with the source, pub comes first so that cinfo->err can be cast back to the whole structure.
struct TJumpingErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char const* file;
};

// The library requires that error_exit does not return. The message is formatted before the jump,
// because the landing code destroys the decompressor it is read from.
void JumpBack(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<TJumpingErrorManager*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    errors->pub.format_message(cinfo, message);
    ReportImageDecodeFailure("EzJpegLoadImage: cannot decode %s: %s", errors->file, message);
    longjmp(errors->jump, 1);
}

// Records the text and returns, so decoding goes on after a warning.
void ReportWarning(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<TJumpingErrorManager*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    errors->pub.format_message(cinfo, message);
    ReportImageDecodeFailure("EzJpegLoadImage: %s: %s", errors->file, message);
}

}  // namespace

void jpeg_stdio_src_tfile(j_decompress_ptr cinfo, TFile* handle) {
    // Both blocks come from the permanent pool, so jpeg_destroy_decompress frees them. A second
    // call on the same object reuses them.
    if (!cinfo->src) {
        cinfo->src = static_cast<jpeg_source_mgr*>(
            (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, sizeof(TFileSource)));
        auto* src = reinterpret_cast<TFileSource*>(cinfo->src);
        src->buffer = static_cast<JOCTET*>(
            (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, kInputBufferSize));
    }
    auto* src = reinterpret_cast<TFileSource*>(cinfo->src);
    src->pub.init_source = init_source_tfile;
    src->pub.fill_input_buffer = fill_input_buffer_tfile;
    src->pub.skip_input_data = skip_input_data_tfile;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = term_source_tfile;
    src->file = handle;
    // An empty buffer makes the library call fill_input_buffer before it reads its first byte.
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

// No object with a destructor lives in this frame: a library error jumps back over it. The
// library writes blue, green, red, 255 itself (its extended output colour space).
bool EzJpegLoadImage(char const* file, unsigned char** pixels, int* width, int* height, int* side) {
    *pixels = nullptr;
    if (!file) return false;
    TFile* handle = qm_open(file, kFileRead);
    if (!handle) return false;
    jpeg_decompress_struct cinfo;
    TJumpingErrorManager errors;
    // The error manager is installed before the decompressor is created, since creating it can
    // already report an error.
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpBack;
    errors.pub.output_message = ReportWarning;
    errors.file = file;
    // Volatile because it changes between setjmp and a possible longjmp; otherwise its value after
    // the jump would be indeterminate and the delete below could get a stale pointer.
    unsigned char* volatile buffer = nullptr;
    // Every failure from here on lands in this block, which releases all that has been acquired.
    // The buffer may still be null, which delete[] accepts.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete[] buffer;
        qm_close(handle);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Bounds the library's own working memory; the pixel buffer below is allocated outside it.
    cinfo.mem->max_memory_to_use = kMemoryLimit;
    jpeg_stdio_src_tfile(&cinfo, handle);
    jpeg_read_header(&cinfo, TRUE);
    // Has to stand between the two calls: jpeg_read_header sets a default colour space, and
    // jpeg_start_decompress fixes the one to use.
    cinfo.out_color_space = JCS_EXT_BGRA;
    *width = int(cinfo.image_width);
    *height = int(cinfo.image_height);
    // The refusal has already been reported, so this jumps straight to the cleanup without
    // replacing the reason.
    if (!ImageSizeAllowed("EzJpegLoadImage", file, *width, *height)) longjmp(errors.jump, 1);
    *side = ImageBufferSide(*width, *height);
    size_t stride = size_t(*side) * 4;
    buffer = new (std::nothrow) unsigned char[size_t(*side) * stride];
    if (!buffer) ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    // Rows are written only as far as the image reaches, so the rest of the square keeps these
    // zeros.
    std::memset(buffer, 0, size_t(*side) * stride);
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows are a full side apart, not an image width: for a 100 x 60 image the side is 128 and
        // the stride 512, of which each scanline fills 400 bytes.
        JSAMPROW row = buffer + size_t(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // May still report an error and jump, so the buffer is handed to the caller only after this.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    qm_close(handle);
    *pixels = buffer;
    return true;
}

// Matches the new[] in EzJpegLoadImage.
void EzJpegFreeImage(unsigned char* pixels) { delete[] pixels; }
