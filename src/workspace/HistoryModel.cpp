// The History panel's rows and their search.
#include "HistoryModel.h"

#include "execution/HistoryText.h"

#include <QLocale>

#include <algorithm>

namespace {
enum TColumn { colStarted, colSession, colQuery, colElapsed, colRows, colOutcome, colStatement, ColumnCount };
}

void THistoryModel::SetEntries(std::vector<TRunRecord> newestFirst)
{
    beginResetModel();
    std::reverse(newestFirst.begin(), newestFirst.end());
    Entries = std::move(newestFirst);
    Haystacks.clear();
    Haystacks.reserve(Entries.size());
    for (const TRunRecord& record : Entries)
        Haystacks.push_back((record.Text + '\n' + record.Session).toLower());
    CollectShown();
    endResetModel();
}

void THistoryModel::AddEntry(const TRunRecord& record)
{
    if (!Entries.empty() && record.Id <= Entries.back().Id)
        return;
    Entries.push_back(record);
    Haystacks.push_back((record.Text + '\n' + record.Session).toLower());
    if (!Matches(Entries.size() - 1))
        return;
    beginInsertRows(QModelIndex(), 0, 0);
    Shown.insert(Shown.begin(), int(Entries.size() - 1));
    endInsertRows();
}

void THistoryModel::RemoveEntry(qint64 id)
{
    const auto found = std::find_if(Entries.begin(), Entries.end(), [id](const TRunRecord& r) { return r.Id == id; });
    if (found == Entries.end())
        return;
    beginResetModel();
    const auto at = found - Entries.begin();
    Entries.erase(found);
    Haystacks.erase(Haystacks.begin() + at);
    CollectShown();
    endResetModel();
}

void THistoryModel::SetSearchText(const QString& text)
{
    const QStringList words = SearchWords(text);
    if (words == Words)
        return;
    // Typing on narrows what is shown: each word of before is still within a word of now, so
    // only the entries shown need a look.
    bool narrower = words.size() >= Words.size();
    for (qsizetype i = 0; narrower && i < Words.size(); ++i)
        narrower = words[i].contains(Words[i]);
    Words = words;
    if (!narrower) {
        Refilter();
        return;
    }
    beginResetModel();
    std::erase_if(Shown, [this](int entry) { return !Matches(size_t(entry)); });
    endResetModel();
}

void THistoryModel::SetSessionFilter(const QString& session)
{
    if (session == Session)
        return;
    Session = session;
    Refilter();
}

void THistoryModel::SetOutcomeFilter(TOutcome outcome)
{
    if (outcome == Outcome)
        return;
    Outcome = outcome;
    Refilter();
}

QStringList THistoryModel::Sessions() const
{
    QStringList sessions;
    for (const TRunRecord& record : Entries)
        sessions << record.Session;
    sessions.removeDuplicates();
    sessions.sort(Qt::CaseInsensitive);
    return sessions;
}

bool THistoryModel::Matches(size_t entry) const
{
    const TRunRecord& record = Entries[entry];
    if (!Session.isEmpty() && record.Session != Session)
        return false;
    const bool cancelled = record.Error == QLatin1String("Cancelled");
    switch (Outcome) {
    case TOutcome::Any: break;
    case TOutcome::Succeeded: if (!record.Error.isEmpty()) return false; break;
    case TOutcome::Failed: if (record.Error.isEmpty() || cancelled) return false; break;
    case TOutcome::Cancelled: if (!cancelled) return false; break;
    }
    return ContainsAllWords(Haystacks[entry], Words);
}

void THistoryModel::CollectShown()
{
    Shown.clear();
    for (size_t i = Entries.size(); i-- > 0;)
        if (Matches(i))
            Shown.push_back(int(i));
}

void THistoryModel::Refilter()
{
    beginResetModel();
    CollectShown();
    endResetModel();
}

int THistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Shown.size());
}

int THistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant THistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const TRunRecord& record = Entry(index.row());
    if (role == Qt::ToolTipRole)
        return index.column() == colOutcome ? QVariant(record.Error) : QVariant(record.Text);
    switch (index.column()) {
    case colStarted: return record.Started.toString("yyyy-MM-dd HH:mm:ss");
    case colSession: return record.Session;
    case colQuery: return record.QueryName;
    case colElapsed: return QLocale().toString(double(record.ElapsedMs) / 1000.0, 'f', 3);
    case colRows: return record.Rows;
    case colOutcome: return record.Error.isEmpty() ? QStringLiteral("ok") : record.Error;
    case colStatement: return record.Text.simplified().left(300);
    default: return {};
    }
}

QVariant THistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[ColumnCount] = {"Started", "Session", "Query", "Seconds", "Rows", "Outcome", "Statement"};
    return section >= 0 && section < ColumnCount ? QVariant(QString(titles[section])) : QVariant();
}
