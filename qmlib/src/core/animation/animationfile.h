// TAnimationFile: reading animation files into an animation record (the XML description and
// the binary "ANIM" file, little-endian), and writing a record as a binary file of version 2.
// The animated texture reads through it; the animation converter tool writes through it.
#pragma once

#include <cstdint>
#include <string>

#include "animation/animatedtexture.h"
#include "foundation/str.h"

class TAnmReader;

class TAnimationFile {
public:
    static constexpr int32_t kAnmVersion = 2;

    // Messages name data.mFile. False when the file cannot be read as an animation.
    static bool ReadXml(str const& path, TAnimatedTextureData& data);
    static bool ReadAnm(str const& path, TAnimatedTextureData& data);
    // Shows frames 1 to frameCount once, 60 ms each, as the function DoAnim.
    static str DefaultScript(int32_t frameCount);
    static std::string WriteAnm(TAnimatedTextureData const& data);

private:
    static void ReadAnmFrames(TAnmReader& in, int32_t version, TAnimatedTextureData& data);
};
