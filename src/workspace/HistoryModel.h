// The rows of the History panel: the recorded runs, newest first, narrowed to those whose text
// and session hold every word of the search, and to one session and one outcome when chosen.
#pragma once

#include "execution/RunRecorder.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class THistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Records given newest first, as the history file reads them.
    void SetEntries(std::vector<TRunRecord> newestFirst);
    // A run recorded since; one already held (by its id) is ignored.
    void AddEntry(const TRunRecord& record);
    void RemoveEntry(qint64 id);
    void SetSearchText(const QString& text);
    // Empty: every session.
    void SetSessionFilter(const QString& session);
    enum class TOutcome { Any, Succeeded, Failed, Cancelled };
    void SetOutcomeFilter(TOutcome outcome);
    // The sessions of the entries held, in alphabetical order.
    QStringList Sessions() const;

    const TRunRecord& Entry(int row) const { return Entries[size_t(Shown[size_t(row)])]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool Matches(size_t entry) const;
    void CollectShown(); // inside a reset
    void Refilter();

    std::vector<TRunRecord> Entries; // oldest first, so a new run is appended
    std::vector<QString> Haystacks;  // per entry: its text and session, lower case
    std::vector<int> Shown;          // indexes into Entries, newest first
    QStringList Words;
    QString Session;
    TOutcome Outcome = TOutcome::Any;
};
