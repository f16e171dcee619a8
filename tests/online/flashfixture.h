// Stand-ins for the movie host's tests: a private temporary folder that TMPDIR points at, a
// movie player that records what the host asks of it, and a window manager on a renderer that
// counts its frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/flashplayer.h"
#include "recordingframerenderer.h"
#include "savedenvironmentvariable.h"
#include "tempfolder.h"
#include "foundation/tasklist.h"
#include "windows/windowmanager.h"
#include "windows/windowmanagerhost.h"

// What the host asked of its players; shared by every player the factory made.
struct TPlayerRecord {
    bool canOpen = true;
    int made = 0;
    int opened = 0;
    int closed = 0;
    int refreshes = 0;
    std::string failure;   // why the player can show the page no more
    bool showing = true;   // its movie player shows frames
    std::string location = "about:blank";
    std::vector<std::pair<std::string, std::string>> pages;  // html, base address
};

class TFakePlayer : public TFlashPlayer {
public:
    explicit TFakePlayer(TPlayerRecord* record) : mRecord(record) { ++record->made; }
    bool Open() override {
        if (mRecord->canOpen) ++mRecord->opened;
        return mRecord->canOpen;
    }
    void LoadPage(str const& html, str const& baseURL) override {
        mRecord->pages.emplace_back(html.c_str(), baseURL.c_str());
    }
    str GetLocation() override { return str(mRecord->location.c_str()); }
    void Refresh() override { ++mRecord->refreshes; }
    str GetFailure() override { return str(mRecord->failure.c_str()); }
    bool IsShowing() override { return mRecord->showing; }
    void Close() override { ++mRecord->closed; }

private:
    TPlayerRecord* mRecord;
};

class TQuietHost : public TWindowManagerHost {
public:
    bool IsForeground() override { return true; }
    bool GetDisplayReady() override { return true; }
    void RunPlatformTasks(TTask::ETaskContext) override {}
    // Kept, never run, and destroyed with the host (a window script is one).
    void AdoptPlatformTask(TTask* task) override { tasks.AdoptTask(task); }
    void Exit(int) override {}
    TTaskList tasks;
};

// Movie files are memory resources (as in an archive) or files on disk; temporary files go to
// the test's own folder.
class FlashTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A whole movie of one frame.
    static std::string TinyMovie();
    void AddFile(std::string const& name, std::string const& bytes = TinyMovie());
    // A movie file on disk under a resource name; its path.
    std::string AddDiskFile(std::string const& name, std::string const& bytes = TinyMovie());
    void UseFakePlayer();
    // The folder that holds the host's temporary files (their common parent).
    static std::string FolderOf(str const& file);

    TempFolder temp{"qmflash-test-"};
    TempFolder disk{"qmflash-disk-"};
    std::vector<std::string> diskNames;
    std::optional<SavedEnvironmentVariable> savedTmpDir;
    TRecordingFrameRenderer renderer;
    TQuietHost host;
    TPlayerRecord player;
    std::unique_ptr<TWindowManager> manager;
    std::map<std::string, std::string> files;
};
