// Benchmarks of the XML reader and writer on a generated settings-like document.
#include <benchmark/benchmark.h>

#include <string>

#include "files/xmlnode.h"

// Times TXmlNode on generated text. The parse benchmarks build their text once, outside the loop,
// and make a fresh node on each pass, so destroying the tree is timed along with parsing.
// BM_XmlWrite turns this round: it parses once and times only the conversion back to text.
static std::string MakeDocument(int items) {
    std::string text = "<?xml version=\"1.0\"?>\n<root>\n";
    for (int i = 0; i < items; ++i) {
        // Item 3 becomes value=21 with no quotes, so this text needs a reader that accepts bare
        // attribute values; MakeLargeDocument quotes them.
        text += "  <item name=\"entry " + std::to_string(i) + "\" value=" + std::to_string(i * 7) +
                ">some words of text &amp; a reference &#233;</item>\n";
    }
    return text + "</root>\n";
}

static void BM_XmlParse(benchmark::State& state) {
    std::string text = MakeDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TXmlNode doc;
        doc.ParseString(text.c_str());
        // Using the result keeps the compiler from dropping the work that produced it.
        benchmark::DoNotOptimize(doc.GetChild("root"));
    }
    // Bytes summed over all passes, from which the library works out a rate per second.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XmlParse)->Arg(10)->Arg(1000);

// A well-formed document of about 5 MB, the same one the peer comparison gives libxml2; rated
// by wall time, as the peer is.
static std::string MakeLargeDocument() {
    std::string text = "<?xml version=\"1.0\"?>\n<root>\n";
    // An item takes about 92 bytes, so 60000 of them come to some 5.5 million.
    for (int i = 0; i < 60000; ++i) {
        text += "  <item name=\"entry " + std::to_string(i) + "\" value=\"" + std::to_string(i * 7) +
                "\">some words of text &amp; a reference &#233;</item>\n";
    }
    return text + "</root>\n";
}

static void BM_XmlParseLarge(benchmark::State& state) {
    std::string text = MakeLargeDocument();
    for (auto _ : state) {
        TXmlNode doc;
        // Passes the length along, where BM_XmlParse hands over only a NUL-terminated pointer.
        doc.ParseString(text.data(), text.size());
        benchmark::DoNotOptimize(doc.GetChild("root"));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_XmlParseLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_XmlWrite(benchmark::State& state) {
    TXmlNode doc;
    doc.ParseString(MakeDocument(static_cast<int>(state.range(0))).c_str());
    TXmlNode* root = doc.GetChild("root");
    for (auto _ : state) {
        str text = root->AsString();
        benchmark::DoNotOptimize(text.c_str());
    }
}
BENCHMARK(BM_XmlWrite)->Arg(10)->Arg(1000);

static void BM_XmlLongContent(benchmark::State& state) {
    std::string text = "<a>";
    // Five bytes a word: the argument 10000 gives a single run of 50000 characters without markup,
    // so the cost of gathering one node's content stands out.
    for (int i = 0; i < state.range(0); ++i)
        text += "word ";
    text += "</a>";
    for (auto _ : state) {
        TXmlNode doc;
        doc.ParseString(text.c_str());
        benchmark::DoNotOptimize(doc.GetChild("a"));
    }
}
BENCHMARK(BM_XmlLongContent)->Arg(10000);
