// DFileBase: a sequential binary reader with little- and big-endian integer readers.
// DFileTFile reads through the engine's resource file TFile; the walk-mesh loader uses it.
#pragma once

#include <cstdint>

#include "files/file.h"
#include "foundation/str.h"

class DFileBase {
public:
    enum FMODE { kRead = 0, kWrite = 1 };

    virtual ~DFileBase() = default;

    virtual bool Open(char const* name, FMODE mode) = 0;
    virtual bool Read(void* buffer, unsigned long count) = 0;
    virtual bool Write(void const* buffer, unsigned long count) = 0;
    virtual void Flush() = 0;
    virtual long long Tell() const = 0;
    virtual long long Size() const = 0;
    virtual bool SetLength(long long length) = 0;
    virtual bool Seek(long long position) = 0;
    virtual bool SeekForward(long long delta) = 0;
    virtual bool AtEnd() const = 0;
    virtual void Close() = 0;

    // Bytes missing at the end of the file read as zero.
    uint16_t Get16LH();
    uint32_t Get32LH();
    uint32_t Get32HL();
    // An unsigned 16-bit little-endian length followed by that many bytes.
    str GetPstring();

    str const& GetName() const { return name; }
    bool IsOpen() const { return isOpen; }

protected:
    str name;
    FMODE mode = kRead;
    bool isOpen = false;
};

class DFileTFile : public DFileBase {
public:
    DFileTFile() = default;
    ~DFileTFile() override;

    // Opens for reading whatever the mode; a failure is logged.
    bool Open(char const* name, FMODE mode) override;
    bool Read(void* buffer, unsigned long count) override;
    bool Write(void const* buffer, unsigned long count) override;
    void Flush() override {}
    long long Tell() const override;
    long long Size() const override;
    // Moves to the position; the file is not truncated.
    bool SetLength(long long length) override;
    bool Seek(long long position) override;
    bool SeekForward(long long delta) override;
    bool AtEnd() const override;
    void Close() override;

private:
    // TFile's queries are not const; the reader's position queries are.
    mutable TFile mFile;
};
