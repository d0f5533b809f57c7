#include "OracleClient.h"

#include <atomic>

namespace {
std::atomic<int> LoadCount{0};
}

bool TOracleClient::LoadLibrary()
{
    ++LoadCount;
    return true;
}

void TOracleClient::ReleaseLibrary()
{
    if (LoadCount > 0)
        --LoadCount;
}

bool TOracleClient::Loaded()
{
    return LoadCount > 0;
}
