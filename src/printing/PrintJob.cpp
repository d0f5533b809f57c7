// A printer of its own for each print job, made from the choices of the dialogs' printer.
#include "printing/PrintJob.h"

#include <QPrinter>

std::unique_ptr<QPrinter> PrinterForJob(const QPrinter& choices)
{
    auto job = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (choices.outputFormat() == QPrinter::PdfFormat) {
        job->setOutputFormat(QPrinter::PdfFormat);
        job->setOutputFileName(choices.outputFileName());
    } else {
        job->setPrinterName(choices.printerName());
    }
    job->setPageLayout(choices.pageLayout());
    job->setFullPage(choices.fullPage());
    job->setCopyCount(choices.copyCount());
    job->setCollateCopies(choices.collateCopies());
    job->setColorMode(choices.colorMode());
    job->setDuplex(choices.duplex());
    job->setPrintRange(choices.printRange());
    job->setFromTo(choices.fromPage(), choices.toPage());
    job->setDocName(choices.docName());
    return job;
}
