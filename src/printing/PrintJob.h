// A printer of its own for each print job. The printer the dialogs set up only keeps the user's
// choices; a job that fails part-way can leave its printer active, which would refuse every
// later change (the file name of the next print among them), so no job prints on it.
#pragma once

#include <memory>

class QPrinter;

// A new printer with the choices of the given one: printer or PDF file, page layout, copies,
// range, colour and duplex.
std::unique_ptr<QPrinter> PrinterForJob(const QPrinter& choices);
