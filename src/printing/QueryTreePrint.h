// Printing the query tree as the user sees it: the project's name as a heading, then every
// shown node (children of expanded nodes) indented by its depth, over as many pages as needed.
#pragma once

#include <QString>

class QPrinter;
class TTree;

// False when the printer could not be started.
bool PrintQueryTree(const TTree& tree, const QString& heading, QPrinter& printer);
