// qmanim: converts an XML animation description into the binary animation file the engine
// also reads (".anm", version 2), keeping every frame, anchor and the script.
//   qmanim input.xml output.anm
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "animation/animationfile.h"
#include "files/file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: qmanim input.xml output.anm\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "qmanim: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TFile::AddMemoryFile(argv[1], xml.data(), static_cast<unsigned>(xml.size()));
    TAnimatedTextureData data;
    data.mFile = argv[1];
    bool read = TAnimationFile::ReadXml(argv[1], data);
    TFile::AddMemoryFile(argv[1], nullptr, 0);
    if (!read) {
        fprintf(stderr, "qmanim: %s is not a complete animation\n", argv[1]);
        return 1;
    }
    std::string anm = TAnimationFile::WriteAnm(data);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(anm.data(), std::streamsize(anm.size()));
    if (!out) {
        fprintf(stderr, "qmanim: cannot write %s\n", argv[2]);
        return 1;
    }
    printf("%s: %d frames\n", argv[2], data.mFrameCount);
    return 0;
}
