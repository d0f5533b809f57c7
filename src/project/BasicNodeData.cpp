#include "BasicNodeData.h"

TBasicNodeData::TBasicNodeData(const QString& name, int imageIndex)
    : Name(name.left(MaxNodeNameLength)), ImageIndex(imageIndex)
{
}
