// TSoundDataSource: a sound file as 16-bit signed little-endian PCM, channels interleaved,
// readable at any byte position. TSoundDataSourceFactory picks the builder for a file by its
// extension, or by probing the registered extensions when the name has none.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/str.h"

class TSoundDataSource {
public:
    virtual ~TSoundDataSource() = default;
    // Up to length bytes of PCM from byte position; fewer only at the end of the data.
    virtual unsigned Read(void* buffer, unsigned position, unsigned length) = 0;
    virtual uint64_t GetRawLength() = 0;
    // Frames per second.
    virtual int GetBitRate() = 0;
    virtual int GetChannels() = 0;
    virtual double GetSeconds() = 0;
};

class TSoundDataSourceBuilder {
public:
    virtual ~TSoundDataSourceBuilder() = default;
    // A new source for the file, or null. With stream the file is decoded while it is read.
    virtual std::shared_ptr<TSoundDataSource> Create(str name, bool stream) = 0;
};

class TSoundDataSourceFactory {
public:
    // Maps an extension (without the dot) to a builder, replacing an earlier entry.
    static void Register(str extension, TSoundDataSourceBuilder* builder);
    static std::shared_ptr<TSoundDataSource> Create(str name, bool stream);

    static std::map<str, TSoundDataSourceBuilder*> mBuilderMap;
};
