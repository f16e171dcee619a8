// A private temporary folder for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder {
public:
    // The folder is "/tmp/<prefix>" followed by six random characters.
    explicit TempFolder(std::string const& prefix = "qmtest-") {
        std::string pattern = "/tmp/" + prefix + "XXXXXX";
        if (mkdtemp(pattern.data())) mPath = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    // Whether the folder could be made; the path is empty when not.
    bool made() const { return !mPath.empty(); }
    std::string const& path() const { return mPath; }
    std::string operator/(std::string const& name) const { return mPath + "/" + name; }

    void Write(std::string const& name, std::string const& text) const {
        std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
        std::ofstream(*this / name) << text;
    }

private:
    std::string mPath;
};
