// Shared helper of the Lua layer's tests: script files as memory resources of the file layer.
#pragma once

#include <map>
#include <string>

#include "files/file.h"

// Resource files the loader sees while the fixture lives.
class TMemoryScripts {
public:
    ~TMemoryScripts() {
        for (auto const& file : mFiles) TFile::AddMemoryFile(file.first.c_str(), nullptr, 0);
    }
    void Add(std::string const& name, std::string const& text) {
        std::string& kept = mFiles[name];
        kept = text;
        TFile::AddMemoryFile(name.c_str(), kept.data(), static_cast<unsigned int>(kept.size()));
    }

private:
    std::map<std::string, std::string> mFiles;
};
