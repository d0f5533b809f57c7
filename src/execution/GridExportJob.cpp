#include "GridExportJob.h"

#include "settings/AtomicFile.h"

#include <QElapsedTimer>

namespace {
constexpr int SliceMilliseconds = 25;
// Rows written between looks at the clock.
constexpr int RowsPerCheck = 256;
}

TGridExportJob::TGridExportJob(std::unique_ptr<TGridExportWriter> writer, int rowCount, QObject* parent)
    : QObject(parent), Writer(std::move(writer)), RowCount(rowCount)
{
    StepTimer.setSingleShot(true);
    StepTimer.setInterval(0);
    connect(&StepTimer, &QTimer::timeout, this, &TGridExportJob::Continue);
}

void TGridExportJob::Start()
{
    Continue();
}

void TGridExportJob::Stop()
{
    if (!Writer)
        return;
    StepTimer.stop();
    Writer.reset();
    emit Ended(false, QString());
}

void TGridExportJob::Continue()
{
    if (!Writer)
        return;
    QElapsedTimer slice;
    slice.start();
    try {
        while (Written < RowCount) {
            const int end = std::min(RowCount, Written + RowsPerCheck);
            for (; Written < end; ++Written)
                Writer->WriteRow(Written);
            if (slice.elapsed() >= SliceMilliseconds) {
                emit Progress(int(qint64(Written) * 100 / RowCount));
                StepTimer.start();
                return;
            }
        }
        Writer->Finish();
    } catch (const EFileError& error) {
        Writer.reset();
        emit Ended(false, error.Message());
        return;
    }
    Writer.reset();
    emit Ended(true, QString());
}
