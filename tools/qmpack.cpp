// qmpack: writes a packed resource archive ("QMPK", extension ".qmp") that the engine's file
// system reads at start-up.
//
//   qmpack ARCHIVE INPUT...
//
// An INPUT that is a folder adds every file below it, named by its path relative to that folder
// with "/" between the parts. NAME=FILE adds one file under the given entry name. A plain FILE
// adds it under its own file name. Later inputs of the same name replace earlier ones.
//
// Layout, little-endian: "QMPK", the entry count (int32), then per entry the name length
// (uint8), the name bytes, the offset of its data from the start of the file (int32) and the
// data's length (int32); the data follow the table in the same order.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    std::vector<char> data;
};

bool ReadWhole(fs::path const& path, std::vector<char>* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool AddFile(std::map<std::string, Entry>& entries, std::string const& name,
             fs::path const& path) {
    if (name.empty() || name.size() > 255) {
        fprintf(stderr, "qmpack: entry name of %s must be 1 to 255 bytes\n", path.c_str());
        return false;
    }
    Entry entry{name, {}};
    if (!ReadWhole(path, &entry.data)) {
        fprintf(stderr, "qmpack: cannot read %s\n", path.c_str());
        return false;
    }
    entries[name] = std::move(entry);
    return true;
}

bool AddFolder(std::map<std::string, Entry>& entries, fs::path const& folder) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        std::string name = it->path().lexically_relative(folder).generic_string();
        if (!AddFile(entries, name, it->path()))
            return false;
    }
    if (error) {
        fprintf(stderr, "qmpack: cannot list %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool AddInput(std::map<std::string, Entry>& entries, std::string const& input) {
    size_t equals = input.find('=');
    if (equals != std::string::npos)
        return AddFile(entries, input.substr(0, equals), input.substr(equals + 1));
    if (fs::is_directory(input))
        return AddFolder(entries, input);
    return AddFile(entries, fs::path(input).filename().string(), input);
}

void PutInt32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

bool BuildArchive(std::map<std::string, Entry> const& entries, std::string* out) {
    uint64_t tableSize = 8;
    for (auto const& [name, entry] : entries)
        tableSize += 1 + name.size() + 8;
    uint64_t offset = tableSize;
    *out = "QMPK";
    PutInt32(*out, static_cast<uint32_t>(entries.size()));
    for (auto const& [name, entry] : entries) {
        if (offset + entry.data.size() > INT32_MAX) {
            fprintf(stderr, "qmpack: archive would exceed 2 GB\n");
            return false;
        }
        *out += static_cast<char>(name.size());
        *out += name;
        PutInt32(*out, static_cast<uint32_t>(offset));
        PutInt32(*out, static_cast<uint32_t>(entry.data.size()));
        offset += entry.data.size();
    }
    for (auto const& [name, entry] : entries)
        out->append(entry.data.begin(), entry.data.end());
    return true;
}

// Writes a temporary file beside the archive and renames it over the archive.
bool WriteArchive(std::string const& path, std::string const& bytes) {
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fprintf(stderr, "qmpack: cannot write %s\n", temp.c_str());
            fs::remove(temp);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temp, path, error);
    if (error) {
        fprintf(stderr, "qmpack: cannot replace %s: %s\n", path.c_str(), error.message().c_str());
        fs::remove(temp);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: qmpack ARCHIVE INPUT...   (INPUT: FOLDER, FILE or NAME=FILE)\n");
        return 2;
    }
    std::map<std::string, Entry> entries;
    for (int i = 2; i < argc; ++i) {
        if (!AddInput(entries, argv[i]))
            return 1;
    }
    std::string bytes;
    if (!BuildArchive(entries, &bytes) || !WriteArchive(argv[1], bytes))
        return 1;
    return 0;
}
