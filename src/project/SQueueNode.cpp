// Construction of session tree payloads.
#include "project/SQueueNode.h"

#include "project/BasicNodeData.h"

TSQueueNode::TSQueueNode(const QString& name, int imageIndex)
    : Name(name.left(MaxNodeNameLength))
    , ImageIndex(imageIndex)
{
}
