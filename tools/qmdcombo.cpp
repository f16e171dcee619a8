// qmdcombo: writes a walk mesh (".dcombo") from a small text description.
//
//   qmdcombo INPUT.txt OUTPUT.dcombo
//
// The description, one record a line, "#" starts a comment:
//   version 1|2                      triangle chunk version (default 2; 1 has no depths)
//   v X Y [label=NAME ...]           a vertex (signed 16-bit coordinates) and its labels
//   t A B C [depth=D] [label=NAME]   a triangle of three vertex indices, counted from 0
// Triangles that carry the same label share one label record. The output is written to a
// temporary file beside the target and renamed over it once complete.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Kept close to its stored form: Encode writes the fields in this order, and the depth only for
// version 2.
struct Triangle {
    uint16_t v[3];
    // Position in Description::triangleLabels, or -1 for a triangle without a label.
    int16_t label;
    uint16_t depth;
};

// Parse fills this in input order and Encode writes it in the same order. A vertex or triangle has
// no stored number: its position in its vector is its index, so reordering either vector breaks
// the references to it.
struct Description {
    uint32_t version = 2;
    std::vector<std::pair<int16_t, int16_t>> vertices;
    // Each entry pairs a vertex index with one label, so a vertex with two labels has two entries.
    std::vector<std::pair<uint32_t, std::string>> vertexLabels;
    std::vector<Triangle> triangles;
    // The number is the index of the first triangle that carried the label; the entry's own
    // position is what Triangle::label holds.
    std::vector<std::pair<uint32_t, std::string>> triangleLabels;
};

// Collects the output in memory, low byte first whatever the host's byte order: U32(0x01020304)
// appends 04 03 02 01.
class Writer {
public:
    void U16(uint32_t v) { Byte(v); Byte(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    // Copies exactly four bytes, so a three-letter literal supplies its terminator as the fourth.
    void Tag(char const* t) { mBytes.append(t, 4); }
    // The length field has 16 bits, which is why the parsers refuse labels longer than 65535
    // bytes.
    void Pstring(std::string const& s) { U16(static_cast<uint32_t>(s.size())); mBytes += s; }
    std::string const& Bytes() const { return mBytes; }

private:
    void Byte(uint32_t v) { mBytes += static_cast<char>(v & 0xFF); }
    std::string mBytes;
};

// The result is false every time, so a caller can report and fail in one return or at the end of
// an || chain.
bool Fail(int line, std::string const& message) {
    std::fprintf(stderr, "qmdcombo: line %d: %s\n", line, message.c_str());
    return false;
}

bool ParseLong(std::string const& text, long min, long max, long& out) {
    try {
        size_t used = 0;
        out = std::stol(text, &used);
        // stol stops at the first character it cannot use, so "12x" gives used = 2 against a size
        // of 3 and is refused. Text without digits and values too big for a long throw, and end in
        // the catch.
        return used == text.size() && out >= min && out <= max;
    } catch (...) {
        return false;
    }
}

bool Option(std::string const& word, char const* key, std::string& value) {
    std::string prefix = std::string(key) + "=";
    // Searching backwards from position 0 can match only at the start of the word. "label="
    // matches with an empty value, which the callers refuse themselves.
    if (word.rfind(prefix, 0) != 0)
        return false;
    value = word.substr(prefix.size());
    return true;
}

bool ParseVertex(std::istringstream& in, int line, Description& d) {
    std::string xs, ys, word, label;
    long x = 0, y = 0;
    if (!(in >> xs >> ys) || !ParseLong(xs, -32768, 32767, x) || !ParseLong(ys, -32768, 32767, y))
        return Fail(line, "a vertex needs two coordinates from -32768 to 32767");
    // Taken before the vertex is appended, so it is the index the new vertex gets and its labels
    // refer to.
    uint32_t index = static_cast<uint32_t>(d.vertices.size());
    d.vertices.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y));
    while (in >> word) {
        if (!Option(word, "label", label) || label.empty() || label.size() > 65535)
            return Fail(line, "unknown vertex field '" + word + "'");
        d.vertexLabels.emplace_back(index, label);
    }
    return true;
}

bool ParseTriangle(std::istringstream& in, int line, Description& d,
                   std::map<std::string, int16_t>& labelIndex) {
    Triangle t{{0, 0, 0}, -1, 0};
    for (auto& v : t.v) {
        std::string word;
        long index = 0;
        // The upper bound is the last vertex read so far, so a triangle cannot refer forward; with
        // no vertices it is -1 and every index is refused.
        if (!(in >> word) || !ParseLong(word, 0, static_cast<long>(d.vertices.size()) - 1, index))
            return Fail(line, "a triangle needs three indices of vertices already given");
        v = static_cast<uint16_t>(index);
    }
    std::string word, value;
    while (in >> word) {
        long depth = 0;
        if (Option(word, "depth", value)) {
            if (!ParseLong(value, 0, 65535, depth))
                return Fail(line, "depth must be from 0 to 65535");
            t.depth = static_cast<uint16_t>(depth);
        } else if (Option(word, "label", value) && !value.empty() && value.size() <= 65535) {
            auto found = labelIndex.find(value);
            if (found == labelIndex.end()) {
                // Keeps label indices from 0 to 32766, within int16_t and apart from the -1 that
                // means no label.
                if (d.triangleLabels.size() >= 32767)
                    return Fail(line, "too many triangle labels");
                found = labelIndex.emplace(value, static_cast<int16_t>(d.triangleLabels.size())).first;
                // This triangle is appended only at the end, so the current size is its own index.
                // If triangles 0 and 3 both say label=door, one record holds 0 and both triangles
                // store the same label index.
                d.triangleLabels.emplace_back(static_cast<uint32_t>(d.triangles.size()), value);
            }
            t.label = found->second;
        } else {
            return Fail(line, "unknown triangle field '" + word + "'");
        }
    }
    d.triangles.push_back(t);
    return true;
}

bool Parse(std::istream& input, Description& d) {
    std::map<std::string, int16_t> labelIndex;
    std::string text;
    for (int line = 1; std::getline(input, text); ++line) {
        // Without a "#", find gives npos and substr keeps the whole line. The cut comes before any
        // parsing, so a label cannot contain "#".
        text = text.substr(0, text.find('#'));
        std::istringstream in(text);
        std::string kind;
        if (!(in >> kind))
            continue;
        bool ok = true;
        if (kind == "v") {
            // The limit keeps each vertex index within the 16 bits a triangle stores, 65535 at
            // most.
            ok = ParseVertex(in, line, d) &&
                 (d.vertices.size() <= 65536 || Fail(line, "more than 65536 vertices"));
        } else if (kind == "t") {
            ok = ParseTriangle(in, line, d, labelIndex);
        } else if (kind == "version") {
            long version = 0;
            std::string word;
            ok = (in >> word) && ParseLong(word, 1, 2, version);
            if (!ok)
                return Fail(line, "version must be 1 or 2");
            // The record may stand on any line and the last one counts, since the version is used
            // only when encoding. Depths are still checked under version 1 but not written.
            d.version = static_cast<uint32_t>(version);
        } else {
            ok = Fail(line, "unknown record '" + kind + "'");
        }
        if (!ok)
            return false;
    }
    return true;
}

std::string Encode(Description const& d) {
    Writer w;
    w.Tag("VERT");
    w.Tag("DBF");  // the three letters and the terminating zero byte
    w.U32(1);
    w.U32(static_cast<uint32_t>(d.vertices.size()));
    for (auto const& [x, y] : d.vertices) {
        // The cast keeps the two's complement bits: -2 becomes 0xFFFE, written FE FF.
        w.U16(static_cast<uint16_t>(x));
        w.U16(static_cast<uint16_t>(y));
    }
    w.U32(static_cast<uint32_t>(d.vertexLabels.size()));
    for (auto const& [index, label] : d.vertexLabels) {
        w.U32(index);
        w.Pstring(label);
    }
    w.Tag("MESH");
    w.Tag("DBF");
    w.U32(d.version);
    w.U32(static_cast<uint32_t>(d.triangles.size()));
    for (Triangle const& t : d.triangles) {
        for (uint16_t v : t.v)
            w.U16(v);
        // No label, -1, is written as 0xFFFF.
        w.U16(static_cast<uint16_t>(t.label));
        // A triangle takes 8 bytes in version 1 and 10 in version 2.
        if (d.version == 2)
            w.U16(t.depth);
    }
    w.U32(static_cast<uint32_t>(d.triangleLabels.size()));
    for (auto const& [index, label] : d.triangleLabels) {
        w.U32(index);
        w.Pstring(label);
    }
    return w.Bytes();
}

bool WriteReplacing(std::string const& path, std::string const& bytes) {
    std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename, as some systems refuse to rename an
        // open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out errors of buffered writes; a failed open or write also shows here,
        // because the stream stays in its failed state.
        if (!out.flush()) {
            std::filesystem::remove(temporary);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
        std::filesystem::remove(temporary);
    return !error;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qmdcombo INPUT.txt OUTPUT.dcombo\n");
        return 2;
    }
    std::ifstream input(argv[1]);
    if (!input) {
        std::fprintf(stderr, "qmdcombo: cannot read %s\n", argv[1]);
        return 1;
    }
    Description description;
    // Parse has already printed the reason. Nothing is written until the whole input is accepted,
    // so a bad description leaves an existing output file as it was.
    if (!Parse(input, description))
        return 1;
    if (!WriteReplacing(argv[2], Encode(description))) {
        std::fprintf(stderr, "qmdcombo: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
