// A grid export run in steps between the window's events, like a sort: rows are written for at
// most 25 ms at a time, the progress is reported, and Stop abandons the export, leaving the
// target file as it was. A small export is complete before Start returns.
#pragma once

#include "execution/GridExport.h"

#include <QObject>
#include <QTimer>

#include <memory>

class TGridExportJob : public QObject
{
    Q_OBJECT

public:
    TGridExportJob(std::unique_ptr<TGridExportWriter> writer, int rowCount, QObject* parent = nullptr);

    void Start();
    void Stop();
    bool Running() const { return Writer != nullptr; }

signals:
    // While the export runs in steps: how far it got, 0 to 100.
    void Progress(int percent);
    // The export ended: written (an empty error), stopped, or failed with the error's text.
    void Ended(bool written, const QString& error);

private:
    void Continue();

    std::unique_ptr<TGridExportWriter> Writer;
    int RowCount;
    int Written = 0;
    QTimer StepTimer;
};
