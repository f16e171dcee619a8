// TStringTable: loading spreadsheet rows and expanding the % forms of a text.
#include "files/stringtable.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "foundation/debug.h"
#include "files/file.h"
#include "foundation/platformbase.h"
#include "files/xmltoken.h"

namespace {
// Turns spreadsheet XML into a map from label to text and expands the % forms when a text is
// looked up. A load reads the file whole, inflates it if it begins with "ZXML", then scans for
// rows, whose first two data cells become label and text. Later rows replace earlier ones with the
// same label, so the order of merges decides which text wins. A lookup runs Expand, which hands
// each reference in the stored text to Resolve; one that fails turns the whole result into
// "#####".
constexpr char kMissing[] = "#####";
constexpr char kZxmlMagic[] = "ZXML";
constexpr unsigned long kZxmlHeader = 12;
// A compressed table claiming more than this is damaged; real tables are far smaller.
constexpr unsigned long kMaxInflated = 64ul << 20;

// Each byte is widened before its shift, and the host's byte order does not matter: 10 02 00 00
// (hexadecimal) gives 0x210, or 528.
uint32_t readLittleEndian(unsigned char const* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool readWholeFile(str const& name, std::vector<unsigned char>* out) {
    TFile file;
    if (!file.Open(name, kFileRead)) return false;
    out->resize(file.Size());
    // Trims the buffer to the bytes really read, should the read come up short.
    out->resize(file.Read(out->data(), out->size()));
    return true;
}

bool isCompressed(std::vector<unsigned char> const& data) {
    return data.size() >= 4 && std::memcmp(data.data(), kZxmlMagic, 4) == 0;
}

// The header is the mark, the packed length at offset 4 and the plain length at 8; the zlib data
// follows at 12. The caller's buffer is replaced only after success.
bool inflateZxml(std::vector<unsigned char>* data) {
    if (data->size() < kZxmlHeader) return false;
    unsigned long packed = readLittleEndian(data->data() + 4);
    unsigned long plain = readLittleEndian(data->data() + 8);
    // The header check above keeps the subtraction from wrapping: a 100-byte file allows at most
    // 88 packed bytes. The plain length is limited before it sizes an allocation.
    if (packed > data->size() - kZxmlHeader || plain > kMaxInflated) return false;
    std::vector<unsigned char> text(plain);
    uLongf length = plain;
    if (uncompress(text.data(), &length, data->data() + kZxmlHeader, packed) != Z_OK) return false;
    text.resize(length);
    data->swap(text);
    return true;
}

// The value of a cell: entities and numeric references decoded as the XML reader does.
str cellValue(std::string_view raw) {
    str value(raw.data(), raw.size());
    int length = static_cast<int>(value.length());
    bool entityFirst = false;
    removeXMLEscapeChars(value, &length, &entityFirst);
    return value;
}

bool isAllDigits(str const& text) {
    for (unsigned int i = 0; i < text.length(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return text.length() > 0;
}

// The parameter number of a digit reference, saturated so that long numbers stay out of range.
unsigned long parameterNumber(str const& digits) {
    unsigned long n = 0;
    for (unsigned int i = 0; i < digits.length() && n <= 0xffffffffu; ++i)
        n = n * 10 + static_cast<unsigned long>(digits[i] - '0');
    return n;
}

void appendStr(std::string* out, str const& text) { out->append(text.c_str(), text.length()); }
}  // namespace

bool TStringTable::LoadStringTable(str resourceName) {
    // Cleared before the file is read, so a failed load leaves the table empty.
    mEntries.clear();
    return MergeStringTable(resourceName);
}

bool TStringTable::MergeStringTable(str resourceName) {
    std::vector<unsigned char> data;
    if (!readWholeFile(resourceName, &data)) return false;
    if (isCompressed(data) && !inflateZxml(&data)) {
        WriteDbg("String table %s: damaged compressed data, nothing merged", resourceName.c_str());
        return false;
    }
    MergeRows(reinterpret_cast<char const*>(data.data()), data.size());
    return true;
}

void TStringTable::MergeRows(char const* text, unsigned long n) {
    std::string_view all(text, n);
    constexpr std::string_view kRow = "<Row", kData = "<Data";
    size_t row = all.find(kRow);
    while (row != std::string_view::npos) {
        size_t next = all.find(kRow, row + kRow.size());
        // A row's body stops at the next "<Row", so a row with one cell cannot take its text from
        // the row after it.
        std::string_view body = all.substr(row, next == std::string_view::npos ? next : next - row);
        str cells[2];
        int found = 0;
        for (size_t pos = 0; found < 2;) {
            size_t data = body.find(kData, pos);
            if (data == std::string_view::npos) break;
            size_t open = body.find('>', data);
            if (open == std::string_view::npos) break;
            // The value ends at the next "<" of any kind, or at the end of the body when there is
            // none.
            size_t end = body.find('<', open + 1);
            if (end == std::string_view::npos) end = body.size();
            cells[found++] = cellValue(body.substr(open + 1, end - open - 1));
            pos = end;
        }
        // A row with a single cell stores its label with an empty text; a row without cells is
        // skipped.
        if (found > 0) mEntries[cells[0]] = cells[1];
        row = next;
    }
}

// The count passed is 5 whatever the caller gave, so a reference to an omitted parameter expands
// to nothing, while %6% fails the lookup.
str TStringTable::GetString(str label, str p1, str p2, str p3, str p4, str p5) {
    str params[5] = {p1, p2, p3, p4, p5};
    return GetString(label, 5, params);
}

str TStringTable::GetString(str label, unsigned int count, str* params) {
    auto entry = mEntries.find(label);
    if (entry == mEntries.end()) return Missing(label);
    str result;
    // Null params count as none, so a numbered reference fails instead of reading through the null
    // pointer.
    if (!Expand(label, entry->second, params ? count : 0, params, &result)) return Missing(label);
    // Masking comes after expansion, so inserted parameters are masked too; spaces stay, and "Play
    // now" becomes "xxxx xxx".
    if (TPlatformBase::IsEnabled("stringtest")) {
        std::string masked(result.c_str(), result.length());
        for (char& c : masked)
            if (c != ' ') c = 'x';
        result = str(masked.c_str());
    }
    return result;
}

// Makes one pass and never rescans what it inserts, so labels that refer to each other cannot
// loop. "%1% of %2%" with 3 and 10 gives "3 of 10". *out is set only on success.
bool TStringTable::Expand(str const& label, str const& text, unsigned int count, str const* params,
                          str* out) {
    std::string result;
    char const* t = text.c_str();
    unsigned int n = text.length();
    for (unsigned int i = 0; i < n;) {
        if (t[i] != '%') {
            result += t[i++];
            continue;
        }
        // A percent sign pairs with the next one wherever that is: in "5% to 9%" the reference is
        // " to 9". A literal sign with another after it must be written "%%".
        char const* close = static_cast<char const*>(std::memchr(t + i + 1, '%', n - i - 1));
        if (!close) {
            // A lone "%" stays a plain percent sign.
            WriteDbg("Non-matched percent (%%) escape found in string %s, '%s'", label.c_str(), t);
            result += t[i++];
            continue;
        }
        unsigned int end = static_cast<unsigned int>(close - t);
        str reference(t + i + 1, end - i - 1);
        if (reference.empty())
            result += '%';
        else {
            str piece;
            if (!Resolve(reference, count, params, &piece)) return false;
            appendStr(&result, piece);
        }
        i = end + 1;
    }
    *out = str(result.c_str());
    return true;
}

bool TStringTable::Resolve(str const& reference, unsigned int count, str const* params, str* out) {
    // Digits are tested first, so a label made only of digits cannot be reached by reference.
    if (isAllDigits(reference)) {
        unsigned long number = parameterNumber(reference);
        // Parameters count from 1, and the check must precede the index: with a count of 5, %0%
        // and %6% both fail.
        if (number < 1 || number > count) return false;
        *out = ParameterValue(params[number - 1]);
        return true;
    }
    auto entry = mEntries.find(reference);
    if (entry == mEntries.end()) return false;
    *out = entry->second;
    return true;
}

// Callers pass a translated word as "%label%"; "%%" stands for a percent sign. Any other value,
// "%x" included, is the caller's own text and goes in as it stands.
str TStringTable::ParameterValue(str const& value) const {
    if (value.length() < 2 || value[0] != '%') return value;
    if (value == "%%") return str("%");
    // With "%%" handled above, three characters are the least that hold a label: "%OK%" looks up
    // "OK", and an unknown label leaves the value unchanged.
    if (value.length() < 3 || value[value.length() - 1] != '%') return value;
    auto entry = mEntries.find(str(value.c_str() + 1, value.length() - 2));
    return entry == mEntries.end() ? value : entry->second;
}

str TStringTable::Missing(str const& label) {
    if (!mQuiet) WriteDbg(" ##### : Missing string for label '%s'", label.c_str());
    return kMissing;
}

void TStringTable::GetFlashStrings(std::list<str>& out) {
    size_t before = out.size();
    for (auto const& entry : mEntries)
        if (entry.first.find(str("FLASH_")) == 0) out.push_back(entry.first);
    // Compares sizes because the caller's list may already hold entries, which must not suppress
    // the second search.
    if (out.size() != before) return;
    for (auto const& entry : mEntries) {
        int a = 0, b = 0;
        // Both numbers must be read, at most two characters each; text after them is not checked,
        // so "flash1_02b" matches too.
        if (std::sscanf(entry.first.c_str(), "flash%2d_%2d", &a, &b) == 2) out.push_back(entry.first);
    }
}

namespace {
void mergeFolderTables(TStringTable& table, str const& prefix) {
    str name;
    while (TFile::GetNextFile(prefix, &name, false)) {
        // The name is tested without its prefix, but the merge below needs the full resource name.
        str rest = name.substr(prefix.length());
        if (rest.find(str("string")) == 0 && rest.find(str(".xml")) != str::npos)
            table.MergeStringTable(name);
    }
}
}  // namespace

// The main table must come first, since its load clears the map. The folders are merged even when
// it fails, and "common:" texts replace "user:" texts of the same label.
bool LoadStartupStringTables(TStringTable& table) {
    bool loaded = table.LoadStringTable("strings.xml");
    mergeFolderTables(table, "user:");
    mergeFolderTables(table, "common:");
    return loaded;
}
