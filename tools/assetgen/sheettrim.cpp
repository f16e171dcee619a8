// Trimming a rendered animation sheet into a packed one (sheettrim.h).
#include "assetgen/sheettrim.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "assetgen/canvas.h"

namespace assetgen {

namespace {

// The value of name="..." in a tag; false when the tag has none.
bool ReadAttribute(std::string const& tag, std::string const& name, int& value) {
    std::string const key = " " + name + "=\"";
    size_t at = tag.find(key);
    if (at == std::string::npos) return false;
    value = std::atoi(tag.c_str() + at + key.size());
    return true;
}

void WriteAttribute(std::string& tag, std::string const& name, int value) {
    std::string const key = " " + name + "=\"";
    size_t at = tag.find(key);
    if (at == std::string::npos) return;
    size_t from = at + key.size(), to = tag.find('"', from);
    tag.replace(from, to - from, std::to_string(value));
}

struct Cell {
    int x, y, w, h;
    bool operator<(Cell const& o) const { return std::tie(x, y, w, h) < std::tie(o.x, o.y, o.w, o.h); }
};

// Where a cell's texels go: its part that is not wholly clear, grown by a clear texel on every
// side (so a frame drawn scaled blends its edge into clear texels as before), relative to the
// cell, and where that part lies in the packed sheet.
struct Cut {
    int left = 0, top = 0, w = 1, h = 1;
    int packedX = 0, packedY = 0;
};

Cut CutOf(Canvas const& sheet, Cell const& cell) {
    int minX = cell.w, minY = cell.h, maxX = -1, maxY = -1;
    for (int y = 0; y < cell.h; ++y)
        for (int x = 0; x < cell.w; ++x)
            if (sheet.At(cell.x + x, cell.y + y).a != 0) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    Cut cut;
    if (maxX < 0) return cut;  // a wholly clear frame keeps one clear texel
    cut.left = minX - 1, cut.top = minY - 1;
    cut.w = maxX - minX + 3, cut.h = maxY - minY + 3;
    return cut;
}

// Rows of cuts, tallest first, a clear texel between neighbours; returns the width the rows
// take and their height.
std::pair<int, int> Pack(std::vector<Cut*>& cuts, int width) {
    std::stable_sort(cuts.begin(), cuts.end(), [](Cut const* a, Cut const* b) { return a->h > b->h; });
    int x = 0, y = 0, rowHeight = 0, usedWidth = 0;
    for (Cut* cut : cuts) {
        if (x > 0 && x + cut->w > width) y += rowHeight + 1, x = 0, rowHeight = 0;
        cut->packedX = x, cut->packedY = y;
        usedWidth = std::max(usedWidth, x + cut->w);
        x += cut->w + 1;
        rowHeight = std::max(rowHeight, cut->h);
    }
    return {usedWidth, y + rowHeight};
}

void Copy(Canvas const& from, Cell const& cell, Cut const& cut, Canvas& to) {
    for (int y = 0; y < cut.h; ++y)
        for (int x = 0; x < cut.w; ++x) {
            int const cx = cut.left + x, cy = cut.top + y;
            if (cx < 0 || cy < 0 || cx >= cell.w || cy >= cell.h) continue;  // the margin past the cell stays clear
            to.Plot(cut.packedX + x, cut.packedY + y, from.At(cell.x + cx, cell.y + cy));
        }
}

bool ReadText(std::filesystem::path const& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return bool(in) || in.eof();
}

bool WriteWhole(std::filesystem::path const& path, std::string const& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

}  // namespace

bool TrimSheet(std::filesystem::path const& picture, std::filesystem::path const& description, std::string& problem) {
    Canvas sheet(1, 1);
    std::string xml;
    if (!sheet.LoadPng(picture) || !ReadText(description, xml) || xml.empty()) {
        problem = "cannot read " + picture.string() + " or " + description.string();
        return false;
    }
    // The frames' tags, where they lie in the text, and the cells they show.
    std::vector<std::pair<size_t, size_t>> tags;
    std::map<Cell, Cut> cuts;
    for (size_t at = xml.find("<frame "); at != std::string::npos; at = xml.find("<frame ", at + 1)) {
        size_t const end = xml.find("/>", at);
        if (end == std::string::npos) break;
        std::string const tag = xml.substr(at, end - at);
        Cell cell{};
        if (!ReadAttribute(tag, "x", cell.x) || !ReadAttribute(tag, "y", cell.y) || !ReadAttribute(tag, "w", cell.w) ||
            !ReadAttribute(tag, "h", cell.h) || cell.x < 0 || cell.y < 0 || cell.w <= 0 || cell.h <= 0 ||
            cell.x + cell.w > sheet.W() || cell.y + cell.h > sheet.H()) {
            problem = description.string() + ": a frame lies outside its sheet";
            return false;
        }
        tags.emplace_back(at, end);
        cuts.emplace(cell, Cut());
    }
    std::vector<Cut*> order;
    for (auto& [cell, cut] : cuts) {
        cut = CutOf(sheet, cell);
        order.push_back(&cut);
    }
    // The narrowest rows that waste least: every width up to the old sheet's is tried.
    int bestWidth = sheet.W();
    long bestArea = -1;
    for (int width = sheet.W(); width >= 64; width -= 2) {
        auto [usedWidth, height] = Pack(order, width);
        if (usedWidth > width) break;  // a cut wider than the rows
        long const area = long(usedWidth) * height;
        if (bestArea < 0 || area < bestArea) bestArea = area, bestWidth = width;
    }
    auto [usedWidth, height] = Pack(order, bestWidth);
    Canvas packed(std::max(usedWidth, 1), std::max(height, 1));
    for (auto const& [cell, cut] : cuts) Copy(sheet, cell, cut, packed);

    // The tags are rewritten from the last, so the places of the earlier ones hold.
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) {
        std::string text = xml.substr(tag->first, tag->second - tag->first);
        Cell cell{};
        int regX = 0, regY = 0;
        ReadAttribute(text, "x", cell.x), ReadAttribute(text, "y", cell.y);
        ReadAttribute(text, "w", cell.w), ReadAttribute(text, "h", cell.h);
        ReadAttribute(text, "regx", regX), ReadAttribute(text, "regy", regY);
        Cut const& cut = cuts[cell];
        WriteAttribute(text, "x", cut.packedX), WriteAttribute(text, "y", cut.packedY);
        WriteAttribute(text, "w", cut.w), WriteAttribute(text, "h", cut.h);
        WriteAttribute(text, "regx", regX - cut.left), WriteAttribute(text, "regy", regY - cut.top);
        xml.replace(tag->first, tag->second - tag->first, text);
    }
    size_t const img = xml.find("<img ");
    if (img != std::string::npos) {
        size_t const end = xml.find("/>", img);
        std::string text = xml.substr(img, end - img);
        WriteAttribute(text, "w", packed.W()), WriteAttribute(text, "h", packed.H());
        xml.replace(img, end - img, text);
    }

    // Both are written beside their files first, so a failure leaves the old pair whole.
    std::filesystem::path const newPicture = picture.string() + ".tmp", newDescription = description.string() + ".tmp";
    std::error_code error;
    if (!packed.SavePng(newPicture) || !WriteWhole(newDescription, xml)) {
        std::filesystem::remove(newPicture, error);
        std::filesystem::remove(newDescription, error);
        problem = "cannot write " + picture.string() + " or " + description.string();
        return false;
    }
    std::filesystem::rename(newPicture, picture, error);
    if (!error) std::filesystem::rename(newDescription, description, error);
    if (error) {
        problem = "cannot replace " + picture.string() + " or " + description.string();
        return false;
    }
    return true;
}

}  // namespace assetgen
