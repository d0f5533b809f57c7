// The run-state images of a query tab: -1 none, 1 running, 2 finished, 3 finished with an error
// or cancelled, 4 executed and reading rows, 6 waiting in the run queue.
#pragma once

#include <QIcon>

QIcon TabImage(int imageIndex);
