// libFuzzer target for the project file reader: any bytes must end in nodes or in one of the
// reader's messages, never in a crash; what reads cleanly must write back and read the same.
#include "project/NodeStream.h"

#include <cstdint>
#include <cstdlib>

namespace {
bool SameTree(const std::vector<TStreamNode>& a, const std::vector<TStreamNode>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Name != b[i].Name || a[i].SqlText.has_value() != b[i].SqlText.has_value() ||
            !SameTree(a[i].Children, b[i].Children))
            return false;
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<TStreamNode> roots;
    try {
        ReadNodeStream(bytes, roots);
    } catch (const ENodeStreamError&) {
        return 0;
    }
    std::vector<TStreamNode> again;
    ReadNodeStream(WriteNodeStream(roots), again);
    if (!SameTree(roots, again))
        abort();
    return 0;
}
