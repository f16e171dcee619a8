// One environment variable's value, put back (or unset again) when the saver goes, so a test
// can change the variable for its own run only.
#pragma once

#include <cstdlib>
#include <string>

class SavedEnvironmentVariable {
public:
    explicit SavedEnvironmentVariable(char const* name) : mName(name) {
        char const* value = getenv(name);
        mWasSet = value != nullptr;
        if (mWasSet) mValue = value;
    }
    ~SavedEnvironmentVariable() {
        if (mWasSet) setenv(mName, mValue.c_str(), 1);
        else unsetenv(mName);
    }
    SavedEnvironmentVariable(SavedEnvironmentVariable const&) = delete;
    SavedEnvironmentVariable& operator=(SavedEnvironmentVariable const&) = delete;

private:
    char const* mName;
    std::string mValue;
    bool mWasSet = false;
};
