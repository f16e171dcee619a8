// The game's entry. Until the engine entry exists this only reports the engine's build.
#include <cstdio>

#include "str.h"

int main(int argc, char** argv) {
    str banner = str::getFormatted("tinderloft: engine foundation built (%d argument%s)", argc - 1,
                                   argc == 2 ? "" : "s");
    fprintf(stderr, "%s\n", banner.c_str());
    return 0;
}
