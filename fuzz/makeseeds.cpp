// makeseeds: writes the seed corpora of the fuzz harnesses, and the inputs that once broke a
// parser (kept as regression inputs, replayed before every fuzz run), with the engine's own
// writers and the image and sound encoders. The archives, fonts, binary animations and walk
// meshes are made by the project's tools in the fuzz build itself.
//
//   makeseeds OUTPUT_FOLDER
//
// Writes OUTPUT_FOLDER/seeds/<target>/<name> and OUTPUT_FOLDER/regressions/<target>/<name>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/base64.h"
#include "files/encrypt.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "files/prefs.h"
#include "files/xmlnode.h"
#include "engine/platform.h"
#include "fuzzsupport.h"
#include "imagefiles.h"
#include "legacyprefs.h"
#include "oggtone.h"
#include "zxmlblock.h"
#include "online/qmhiscores.h"

namespace fs = std::filesystem;

namespace {
// Set once by main before a seed function runs; Put builds each output path from it.
fs::path gOut;

// Creates the target's folder on demand and opens the file in binary mode, so line endings and NUL
// bytes reach the disk unchanged. A file of the same name is replaced, so names must differ within
// one kind and target.
void Put(char const* kind, char const* target, char const* name, std::string const& bytes) {
    fs::path folder = gOut / kind / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

void Seed(char const* target, char const* name, std::string const& bytes) {
    Put("seeds", target, name, bytes);
}

void Regression(char const* target, char const* name, std::string const& bytes) {
    Put("regressions", target, name, bytes);
}

// A file that cannot be opened gives an empty string, as the stream iterator is then at its end
// from the start.
std::string ReadWhole(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Four bytes, lowest first, whatever the byte order of the host: 0x01020304 becomes 04 03 02 01.
// Appending char by char keeps the zero bytes.
std::string U32(uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

// Two bytes, lowest first; higher bits are dropped. 1000 (0x03e8) becomes e8 03. The braces choose
// the character-list constructor, so a zero byte is kept as content.
std::string U16(unsigned value) {
    return std::string{static_cast<char>(value), static_cast<char>(value >> 8)};
}

// A small document written by the engine's own writer.
std::string SampleDocument() {
    // The content holds an ampersand, angle brackets and a two-byte UTF-8 letter, so the writer
    // gets characters that have a meaning in markup as well as non-ASCII text. The declaration and
    // the comment are put in front by hand.
    TXmlNode root("settings");
    root.SetAttribute("version", 3);
    TXmlNode* child = root.CreateChild("volume");
    child->SetAttribute("music", "0.5");
    child->SetContent("7 & <more> caf\xc3\xa9");
    root.CreateChild("empty");
    return std::string("<?xml version=\"1.0\"?>\n<!-- comment -->\n") + root.AsString().c_str();
}

void XmlSeeds() {
    std::string document = SampleDocument();
    for (char const* target : {"xml", "xml_text"}) {
        Seed(target, "document.xml", document);
        Seed(target, "document.zxml", Zxml(document));
        // Packs the looser forms into one text: an unquoted attribute value, a ">" inside quotes,
        // empty elements with and without a space, decimal and named references, and a DOCTYPE and
        // processing instruction after the root has closed.
        Seed(target, "markup.xml", "<a x=1 y=\"2 > 3\"><b/><c /><d>&#233;&amp;&lt;&#8364;</d></a>"
                                   "<!DOCTYPE x><?pi?>");
    }
    // A hiscore reply claiming lengths far beyond the bytes sent.
    std::string invented = "ZXML" + U32(0x7f7f7f7f) + U32(0x7f7f7f7f) + "<hiscore/>";
    // Only 22 bytes long (tag, two length fields, ten bytes of text), while each length field
    // claims 2139062143.
    Regression("xml", "invented-lengths.zxml", invented);
    // A real stream of a few kilobytes that inflates to more than the 64 MB a document may have.
    Regression("xml", "text-over-limit.zxml",
               Zxml("<big>" + std::string(65u << 20, ' ') + "</big>"));
    // The xml_text harness overwrites the first length with the real one, here 22 - 12 = 10, so in
    // that target only the second length stays invented.
    Regression("xml_text", "invented-lengths.zxml", invented);
    // A value with no attribute name before its "=" once compared the missing name's bytes
    // through a null pointer.
    for (char const* target : {"xml", "xml_text", "anim"})
        Regression(target, "value-without-name.xml", "<a=&=>");
}

void FileSeeds() {
    // One leading byte, then lines ended by CR LF, LF and CR, and a last line with no ending. The
    // explicit length, 20, is that of the whole literal.
    Seed("memoryfile", "lines.txt", std::string("\x05one\r\ntwo\nthree\rfour", 20));
    Seed("memoryfile", "text.txt", std::string("\x81\r\n\r\nlast line without end", 25));
    // An empty memory file once passed a null buffer to memcpy.
    Regression("memoryfile", "empty", "");
    // Built from a count and a character because a "\0" literal would convert to an empty string
    // and repeat the case above.
    Regression("memoryfile", "selector-only", std::string(1, '\0'));

    // The labels are ones the stringtable harness looks up. Row b uses %2%, for which the harness
    // passes "%2%" as the second parameter, and row c names its own label, so both lead an
    // expansion back to itself.
    std::string table =
        "<?xml version=\"1.0\"?><Workbook><Worksheet><Table>"
        "<Row><Cell><Data ss:Type=\"String\">a</Data></Cell><Cell><Data>Hello %1%, %b% %%</Data></Cell></Row>"
        "<Row><Cell><Data>b</Data></Cell><Cell><Data>world &amp; %2%</Data></Cell></Row>"
        "<Row><Cell><Data>c</Data></Cell><Cell><Data>%c% loops</Data></Cell></Row>"
        "<Row><Cell><Data>FLASH_1</Data></Cell><Cell><Data>flash &#233;</Data></Cell></Row>"
        "</Table></Worksheet></Workbook>";
    Seed("stringtable", "table.xml", table);
    Seed("stringtable", "table.zxml", Zxml(table));

    Seed("base64", "text", "SGVsbG8sIHdvcmxkIQ==");
    Seed("base64", "short", "QUJD\nREU=");
    TEncrypt cipher(BuildEncryptionKey());
    std::string plain = "<store><value a=\"1\"/></store>";
    for (bool base64 : {false, true}) {
        auto n = static_cast<unsigned>(plain.size());
        // The call with a null buffer returns the size needed; the string is made that long and
        // the second call fills it. Both calls must get the same input and base64 flag, or the
        // size would not fit.
        std::string sealed(cipher.EncryptBinary(plain.data(), n, nullptr, 0, base64), '\0');
        cipher.EncryptBinary(plain.data(), n, sealed.data(), static_cast<unsigned>(sealed.size()),
                             base64);
        if (base64)
            sealed.pop_back();
        Seed("encrypt", base64 ? "sealed.b64" : "sealed.bin", sealed);
    }
}

// Files the engine writes in the working folder, taken back as seeds.
void StoreSeeds() {
    // FuzzSetUp has pointed this at the temporary working folder, so the stores written below stay
    // apart from the user's own files.
    str folder = TFile::mUserDir;
    fs::path prefsFile = fs::path(folder.c_str()) / "prefs.dat";
    fs::path hiscoreFile = fs::path(folder.c_str()) / "hiscore.dat";
    {
        // The inner scope destroys the object before prefs.dat is read back, so whatever it still
        // writes on destruction is in the seed.
        TPrefs prefs(true);
        prefs.SetStr("name", "Ann", -1, false);
        prefs.SetInt("volume", 7, 0, false);
        unsigned char blob[] = {0, 1, 2, 0xff};
        prefs.SetBinary("save", blob, sizeof blob, 1, true);
    }
    // One byte goes ahead of the file's own content: zero here and before the legacyFile seed, 1
    // before the plain text of legacy-keyless.dat.
    Seed("prefs", "chunks.dat", std::string(1, '\0') + ReadWhole(prefsFile));
    std::string store = "<><install qminstallkey=\"Unknown\"><global volume=\"5\"/>"
                        "<player name=\"Ann\"/></install></>";
    Seed("prefs", "legacy.dat", std::string(1, '\0') + legacyFile(store, legacyChecksum(store)));
    Seed("prefs", "legacy-keyless.dat",
         "\x01<><install qminstallkey=\"unknown\"><set name=\"Ann\" volume=\"7\"/><set/></install></>");
    // A key-value record whose key is empty, or lacks its NUL, once reached strnlen on null.
    TEncrypt cipher(BuildEncryptionKey());
    // Builds one record: four tag characters, the body's length, the body. A tag starting with U
    // keeps its payload as it is; others are encrypted, so USER stays plain while IKEY and KVPR
    // are sealed.
    auto chunk = [&](char const* tag, std::string const& payload) {
        std::string body = payload;
        if (tag[0] != 'U') {
            auto n = static_cast<unsigned>(payload.size());
            body.assign(cipher.EncryptBinary(payload.data(), n, nullptr, 0, false), '\0');
            cipher.EncryptBinary(payload.data(), n, body.data(), static_cast<unsigned>(body.size()),
                                 false);
        }
        // The length is taken from the body after encryption, since that is what follows in the
        // file; the plain payload's size may differ.
        return std::string(tag, 4) + U32(static_cast<uint32_t>(body.size())) + body;
    };
    // The count of 8 takes in the literal's own NUL after the seven letters of "unknown".
    std::string head = std::string(1, '\0') + chunk("IKEY", std::string("unknown", 8)) +
                       chunk("USER", U16(0));
    Regression("prefs", "empty-key.dat", head + chunk("KVPR", U16(0) + "value"));
    // The count of 2 covers "ab", and the value follows at once with no NUL between them.
    Regression("prefs", "key-without-nul.dat", head + chunk("KVPR", U16(2) + "abvalue"));
    Regression("prefs", "legacy-zxml.dat",
               "\x01<>ZXML" + U32(0x7f7f7f7f) + U32(0x7f7f7f7f) + "<install/>");

    {
        TQmHiscores service(true);
        // Name and mode are set before the scores because LogScore is given neither.
        service.SetProperty(TQmHiscores::kPlayerName, "Ann");
        service.SetProperty(TQmHiscores::kGameMode, "Easy");
        service.LogScore(50, true, "data & <more>", "<extra/>");
        service.LogScore(80, false, nullptr, nullptr);
        service.KeepMedal("star", TQmHiscores::kMedalPerGame, "x");
        service.SavePreferences();
    }
    Seed("hiscorefile", "hiscore.dat", std::string(1, '\0') + ReadWhole(hiscoreFile));
    Seed("hiscorefile", "plain.xml",
         "\x01<account player=\"Ann\" name=\"ann\" pass=\"pw\"/>"
         "<score name=\"Easy\"><row rank=\"1\" score=\"80\" submit=\"0\" name=\"Ann\" guid=\"g\"/></score>"
         "<medals user=\"Ann\"><medal medalname=\"star\" type=\"0\" mode=\"\" submit=\"1\"/></medals>");
    Regression("hiscorefile", "invented-lengths.xml",
               "\x01ZXML" + U32(0x7f7f7f7f) + U32(0x7f7f7f7f) + "<score/>");

    Seed("hiscorereply", "tables",
         "\x01<hiscore><tables><table table=\"t1\" name=\"All time\"/><other/></tables></hiscore>");
    Seed("hiscorereply", "scores",
         "\x01<hiscore><tables><table table=\"t1\" name=\"n\"/></tables><scores>"
         "<score name=\"Zed\" data=\"zd\" score=\"900\" rank=\"1\" anonymous=\"true\"/>"
         "<score name=\"Ann\" score=\"700\" rank=\"3\" account=\"true\"/></scores></hiscore>");
    Seed("hiscorereply", "submitted",
         "\x02<hiscore><score/><medals/><message>Busy</message><protocolError>x</protocolError></hiscore>");
    // The zero byte is added as a string of its own, as a literal starting with NUL would convert
    // to an empty string and lose the tag.
    Regression("hiscorereply", "invented-lengths",
               std::string(1, '\0') + "ZXML" + U32(0x7f7f7f7f) + U32(0x7f7f7f7f) + "<hiscore>");
}

void MediaSeeds() {
    // Colour depends on position alone: pixel (2, 1) is 80, 60, 128 with alpha 253. Red wraps past
    // column 6, so column 7 gives 280 - 256 = 24.
    auto stripes = [](int x, int y) { return TRgba{static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 60), 128, static_cast<unsigned char>(255 - x)}; };
    Seed("png", "rgb.png", WritePng(5, 3, stripes));
    Seed("png", "rgba.png", WritePng(3, 4, stripes, TPngOptions{PNG_COLOR_TYPE_RGB_ALPHA}));
    Seed("png", "palette.png", WritePng(4, 2, stripes, TPngOptions{PNG_COLOR_TYPE_PALETTE, 8, true}));
    Seed("png", "grey16.png", WritePng(2, 2, stripes, TPngOptions{PNG_COLOR_TYPE_GRAY, 16, false, 2.2}));
    Seed("jpeg", "colour.jpg", WriteJpeg(9, 5, stripes));
    Seed("jpeg", "grey.jpg", WriteJpeg(4, 4, stripes, true, 50));
    Seed("jp2", "rgb.j2k", WriteJ2k(5, 3, stripes));
    Seed("jp2", "rgba.jp2", WriteJ2k(3, 3, stripes, TJ2kOptions{4, 8, true}));
    Seed("jp2", "grey12.j2k", WriteJ2k(2, 4, stripes, TJ2kOptions{1, 12, false}));

    Seed("ogg", "mono.ogg", std::string(1, '\0') + EncodeOggTone(0.2, 8000, 1));
    Seed("ogg", "stereo-streamed.ogg", std::string(1, '\1') + EncodeOggTone(0.1, 11025, 2));
    SpeexToneSpec mono;
    mono.frames = 10;
    mono.waveSize = 3200;
    // No leading byte here, unlike the ogg seeds: the speex harness hands its whole input to the
    // decoder as the file.
    Seed("speex", "mono.spx", EncodeSpeexTone(mono));
    SpeexToneSpec stereo;
    stereo.channels = 2;
    stereo.rate = 16000;
    stereo.frames = 6;
    // Six frames at two to a packet make three packets, so the decoder meets packets holding more
    // than one frame.
    stereo.framesPerPacket = 2;
    Seed("speex", "stereo.spx", EncodeSpeexTone(stereo));

    // Three vertices and one triangle. Each vertex is eight 16-bit values rising by 125, so the
    // second starts at 1000 and the last value is 23 * 125 = 2875. With the three indices the file
    // is 4 + 4 + 48 + 6 = 62 bytes.
    std::string model = "TRIS" + U16(3) + U16(1);
    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 8; ++i)
            model += U16(static_cast<unsigned>((v * 8 + i) * 125));
    model += U16(0) + U16(1) + U16(2);
    Seed("model", "triangle.mesh", model);
}

void ScriptSeeds() {
    Seed("luadialect", "continue.lua",
         "for i = 1, 10 do\n  if i % 2 == 0 then continue end\n  x = (x or 0) + i\nend\n");
    // Puts the shifts beside concatenation and comparison, where the result depends on operator
    // precedence.
    Seed("luadialect", "shifts.lua", "local a = 1 << 4 .. '' local b = a >> 2 < 3\nprint(a, b)\n");
    // The L prefix stands before real strings twice, then appears inside a comment and a long
    // string, where it is ordinary text and must stay untouched.
    Seed("luadialect", "wide.lua", "s = L\"wide \\\"text\\\"\" .. L'single' -- L\"in a comment\"\n"
                                   "t = [[long L\"string\"]] u = 'plain'\n");
    Seed("luadialect", "plain.lua", "function f(a, ...) return #arg, a end\n");
    // The background list mixes a bare name, a table with a number and a blend value, and an empty
    // name; the actors carry functions as well as plain values.
    Seed("scene", "room.lua", R"(
scene_spec = {
  bg_image = { "quest/a.png", { "quest/b.png", 5, blend = 2 }, "" },
  ground = "room",
  actorlist = {
    { name = "HERO", command = function(self) self:SetMode(MODE.FOLLOWCLICKS) end },
    { name = "DOOR", halo = "strip", point_at_name = "door_label",
      on_click = function(by, door) clicked_by = by.name end },
    { name = "WALKER", anim = "walk.xml", x = 50, y = 60 },
  },
}
)");
    Seed("scene", "bare.lua", "scene_spec = { ground = \"strip\", bg_image = { \"quest/a.png\" } }\n"
                              "function on_enter() x = 1 end\n");
    Seed("particles", "simple.lua",
         "SetNumParticles(4) pScale:Init(2) pColor:Init(Color(1, 0, 0, 1))\n"
         "function Create() end\nfunction Update(s) Spawn(1) end\n");
    // pY is no built-in name here, so Allocate has to come before pY:Init. Unlike simple.lua, this
    // script defines neither Create nor Update.
    Seed("particles", "members.lua",
         "pY = Allocate(1) SetNumParticles(2) pPosition:Init(dLocus) pY:Init(dLocus[2])\n"
         "pScale:Init(pScale < Value(1))\nSetBlendMode(kBlendAdditiveAlpha)\n");
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: makeseeds OUTPUT_FOLDER\n");
        return 2;
    }
    // Must come before FuzzSetUp, which changes the current folder: a relative path resolved later
    // would land in the temporary folder that is deleted at exit.
    gOut = fs::absolute(argv[1]);
    // This program has its own main, so libFuzzer's hook does not make this call. The encryption
    // key and the user folder must be set before FileSeeds and StoreSeeds use them.
    FuzzSetUp();
    XmlSeeds();
    FileSeeds();
    StoreSeeds();
    MediaSeeds();
    ScriptSeeds();
    return 0;
}
