/*
 * Lists temporary folders with TDirectorySearch and compares names and folder flags with those
 * expected. Entries drains a search into a map, so the order in which the file system gives the
 * names does not matter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "linux/directorysearch.h"
#include "tempfolder.h"

namespace {

std::map<std::string, bool> Entries(char const* path, bool withFolders) {
    std::map<std::string, bool> found;
    TDirectorySearch search(path);
    str name;
    bool isFolder = false;
    while (search.GetNextFile(&name, withFolders ? &isFolder : nullptr))
        found[name.c_str()] = withFolders ? isFolder : false;
    EXPECT_FALSE(search.GetNextFile(&name, &isFolder));  // stays at the end
    return found;
}

TEST(DirectorySearch, FilesAndFoldersButNeverDotEntries) {
    TempFolder dir;
    dir.Write("a.png", "x");
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory_symlink(dir / "sub", dir / "link");
    using Found = std::map<std::string, bool>;
    EXPECT_EQ(Entries(dir.path().c_str(), true),
              (Found{{"a.png", false}, {"sub", true}, {"link", true}}));
    // Without a flag pointer the search passes over folders, the link to one included.
    EXPECT_EQ(Entries(dir.path().c_str(), false), (Found{{"a.png", false}}));
}

TEST(DirectorySearch, MissingFolderIsEmpty) {
    TempFolder dir;
    EXPECT_TRUE(Entries((dir / "missing").c_str(), true).empty());
    // Nothing was written to this folder, so a dot entry would show here.
    EXPECT_TRUE(Entries(dir.path().c_str(), true).empty());
}

}  // namespace
