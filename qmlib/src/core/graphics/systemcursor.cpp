// Builds the built-in arrow cursor as a PNG file (RGBA, 8 bits a channel) with zlib.
#include "graphics/systemcursor.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "graphics/texture.h"

namespace {

// '#' outline, '.' fill, ' ' transparent; the tip at (1, 1).
char const* const kArrow[] = {
    "                ",
    " #              ",
    " ##             ",
    " #.#            ",
    " #..#           ",
    " #...#          ",
    " #....#         ",
    " #.....#        ",
    " #......#       ",
    " #.......#      ",
    " #........#     ",
    " #.....#####    ",
    " #..#..#        ",
    " #.# #..#       ",
    " ##  #..#       ",
    " #    #..#      ",
    "      #..#      ",
    "       ##       ",
};
// The height follows from the number of rows, 18, but the width must be kept equal to the length
// of the strings by hand, since the loops index each row up to it.
constexpr int kWidth = 16;
constexpr int kHeight = sizeof kArrow / sizeof kArrow[0];

void PutBigEndian(std::vector<unsigned char>& out, uint32_t value) {
    // PNG stores integers with the high byte first: 16 becomes 0, 0, 0, 16.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void PutChunk(std::vector<unsigned char>& out, char const* type, std::vector<unsigned char> const& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so it starts after the length
    // field.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

// With Alpha this maps '.' to opaque white, '#' to opaque black and ' ' to black with alpha 0.
unsigned char Grey(char c) { return c == '.' ? 255 : 0; }
unsigned char Alpha(char c) { return c == ' ' ? 0 : 255; }

std::vector<unsigned char> Pixels() {
    std::vector<unsigned char> raw;
    for (int y = 0; y < kHeight; ++y) {
        // Each row starts with its filter byte, so the raw data is 18 * (1 + 16 * 4) = 1170 bytes.
        raw.push_back(0);  // no filter
        for (int x = 0; x < kWidth; ++x) {
            char c = kArrow[y][x];
            raw.insert(raw.end(), {Grey(c), Grey(c), Grey(c), Alpha(c)});
        }
    }
    return raw;
}

std::vector<unsigned char> BuildPng() {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    PutBigEndian(header, kWidth);
    PutBigEndian(header, kHeight);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    std::vector<unsigned char> raw = Pixels();
    // The size goes in as the buffer's capacity, the worst case for this input, and comes back
    // from compress2 as the length really used; the resize below cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
    packed.resize(size);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace

std::vector<unsigned char> const& qmSystemCursorPng() {
    // The first call builds the file, and the language makes concurrent first calls wait for it. A
    // failed compression would be kept too, as an empty vector.
    static std::vector<unsigned char> const png = BuildPng();
    return png;
}

int qmSystemCursorWidth() { return kWidth; }
int qmSystemCursorHeight() { return kHeight; }

std::vector<uint32_t> qmSystemCursorPixels() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            char c = kArrow[y][x];
            uint32_t grey = Grey(c);
            // Alpha is widened before the shift, because 255 << 24 does not fit a signed int. '.'
            // gives 0xFFFFFFFF, '#' 0xFF000000 and ' ' 0.
            pixels.push_back(uint32_t(Alpha(c)) << 24 | grey << 16 | grey << 8 | grey);
        }
    }
    return pixels;
}

std::shared_ptr<TTexture> qmSystemCursorTexture() {
    std::shared_ptr<TTexture> texture = TTexture::Create(kWidth, kHeight, true);
    TColor32* target = nullptr;
    unsigned pitch = 0;
    if (!texture || !texture->Lock(&target, &pitch)) return {};
    std::vector<uint32_t> pixels = qmSystemCursorPixels();
    // The surface's pitch, in pixels, can exceed the image width, so source and target rows are
    // indexed separately.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) target[y * pitch + x] = TColor32(pixels[y * kWidth + x]);
    texture->Unlock();
    return texture;
}
