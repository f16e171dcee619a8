/* The XML peer of the side-by-side comparison: libxml2 parsing the document the engine's
   BM_XmlParseLarge parses (built the same way), tree freed each time like the engine's.
   Prints "xml MB_per_s=<rate>". Built by tools/bench-compare; not part of the project. */
#include <libxml/parser.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(void) {
    size_t cap = 8u << 20, len = 0;
    char* text = malloc(cap);
    len += (size_t)sprintf(text + len, "<?xml version=\"1.0\"?>\n<root>\n");
    for (int i = 0; i < 60000; ++i)
        len += (size_t)sprintf(text + len,
                               "  <item name=\"entry %d\" value=\"%d\">some words of text &amp; a "
                               "reference &#233;</item>\n",
                               i, i * 7);
    len += (size_t)sprintf(text + len, "</root>\n");
    xmlInitParser();
    int runs = 0;
    double start = Now(), elapsed = 0;
    do {
        xmlDocPtr doc = xmlReadMemory(text, (int)len, "bench.xml", NULL, 0);
        if (!doc) {
            fprintf(stderr, "libxml2 refused the document\n");
            return 1;
        }
        xmlFreeDoc(doc);
        ++runs;
        elapsed = Now() - start;
    } while (elapsed < 1.0 || runs < 3);
    printf("xml MB_per_s=%.3f\n", (double)len * runs / elapsed / 1e6);
    xmlCleanupParser();
    free(text);
    return 0;
}
