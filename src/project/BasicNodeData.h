// Payload of one query tree node: the query's name, its SQL text and the tab showing it.
#pragma once

#include <QString>

#include <optional>

struct TBasicNodeData
{
    // The name is cut to 255 characters; TabId starts at 0, no open tab.
    TBasicNodeData(const QString& name, int imageIndex);

    QString Name;
    int ImageIndex = 0;          // the image last shown for the node
    std::optional<QString> SqlText; // none: an empty query
    int TabId = 0;               // -1 or 0: no open tab
};

inline constexpr int MaxNodeNameLength = 255;
