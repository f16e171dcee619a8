// The data-source factory: a registered extension decides the builder; a name without one is
// probed with every registered extension in turn.
#include "sound/sounddatasource.h"

#include "files/file.h"

std::map<str, TSoundDataSourceBuilder*> TSoundDataSourceFactory::mBuilderMap;

void TSoundDataSourceFactory::Register(str extension, TSoundDataSourceBuilder* builder) {
    mBuilderMap[extension] = builder;
}

std::shared_ptr<TSoundDataSource> TSoundDataSourceFactory::Create(str name, bool stream) {
    unsigned dot = name.find('.', str::kFindBackwards);
    if (dot != str::npos) {
        auto found = mBuilderMap.find(name.substr(dot + 1));
        if (found != mBuilderMap.end()) return found->second->Create(name, stream);
    }
    // The builder is given the bare name: it appends its own extension when that does not open.
    for (auto const& [extension, builder] : mBuilderMap)
        if (TFile::Exists(name + "." + extension)) return builder->Create(name, stream);
    return nullptr;
}
