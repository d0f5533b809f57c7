#include "ScriptCommands.h"

#include "oracle/OracleSession.h"
#include "oracle/ScriptLexer.h"
#include "oracle/ScriptSplitter.h"
#include "settings/AtomicFile.h"

#include <QFileInfo>

QString TResultMessage::Get() const
{
    QMutexLocker lock(&Mutex);
    return Message;
}

void TResultMessage::Set(const QString& message)
{
    QMutexLocker lock(&Mutex);
    Message = message;
}

namespace {

// The SQL*Plus commands the script component carries out, by the forms recognised here.
QString RecognisedKeyword(const QString& word)
{
    static const QStringList connect {"CONNECT", "CONNEC", "CONNE", "CONN", "CON"};
    static const QStringList disconnect {"DISCONNECT", "DISCONNEC", "DISCONNE", "DISCONN", "DISCON", "DISCO", "DISC"};
    static const QStringList accept {"ACCEPT", "ACCEP", "ACCE", "ACC"};
    static const QStringList column {"COLUMN", "COLUM", "COLU", "COL"};
    static const QStringList show {"SHOW", "SHO"};
    static const QStringList variable {"VARIABLE", "VARIABL", "VARIAB", "VARIA", "VARI", "VAR"};
    static const QStringList print {"PRINT", "PRIN", "PRI"};
    static const QStringList plain {"DEFINE", "PROMPT", "EXIT", "PAUSE", "QUIT", "REMARK", "REM", "SET", "UNDEFINE",
                                    "WHENEVER"};
    if (connect.contains(word))
        return "CONNECT";
    if (disconnect.contains(word))
        return "DISCONNECT";
    if (accept.contains(word))
        return "ACCEPT";
    if (column.contains(word))
        return "COLUMN";
    if (show.contains(word))
        return "SHOW";
    if (variable.contains(word))
        return "VARIABLE";
    if (print.contains(word))
        return "PRINT";
    return plain.contains(word) ? word : QString();
}

const QString SpoolBlank(18, ' ');

}

TScriptCommands::TScriptCommands(TOracleScript& script, TOracleSession* session, TResultMessage& resultMessage,
                                 const TSettings& settings)
    : Script(script), Session(session), ResultMessage(resultMessage), Settings(settings),
      SavedOutputOptions(script.OutputOptions)
{
}

TScriptCommands::~TScriptCommands()
{
    CloseSpool();
}

void TScriptCommands::Attach(bool asScript)
{
    AsScript = asScript;
    Script.AfterCommand = [this](TOracleScript& s) { ScriptAfterCommand(s); };
    Script.OnError = [this](TOracleScript& s) { ScriptError(s); };
    if (asScript) {
        Script.OnCommand = [this](TOracleScript& s) { ScriptCommand(s); };
        Script.OnOutput = [this](TOracleScript& s, const QString& line) { ScriptOutput(s, line); };
        Script.OnData = [this](TOracleScript& s, const QList<TOracleValue>& row) { ScriptData(s, row); };
    } else {
        Script.OnCommand = nullptr;
        Script.OnOutput = nullptr;
        Script.OnData = nullptr;
    }
}

void TScriptCommands::Detach()
{
    Script.OnCommand = nullptr;
    Script.AfterCommand = nullptr;
    Script.OnError = nullptr;
    Script.OnData = nullptr;
    Script.OnOutput = nullptr;
}

void TScriptCommands::CloseSpool()
{
    if (!SpoolFile.isOpen())
        return;
    if (!SpoolFile.flush())
        SpoolWriteFailed();
    SpoolFile.close();
}

void TScriptCommands::SpoolWriteFailed()
{
    // Reported once: the file is given up, so the message itself is not spooled.
    const QString message = "Tarnwick-012: Spool file " + NormalizePath(SpoolFile.fileName())
                            + " cannot be written: "
                            + (DiskIsFull(SpoolFile.fileName()) ? QStringLiteral("The disk is full.") : SpoolFile.errorString());
    SpoolFile.close();
    Script.ReportOsError(message);
}

void TScriptCommands::ScriptError(TOracleScript& script)
{
    // A cancel's own message stands; the error it provoked says nothing more.
    if (!Cancelled)
        ResultMessage.Set(script.ErrorText());
}

void TScriptCommands::ScriptCommand(TOracleScript& script)
{
    const QString text = script.CurrentText();
    if (Disconnected && !text.toUpper().contains("CON")) {
        Write(text);
        Write("^-----------------------");
        Write(" SP2-0640: Not connected");
        Write("------------------------");
        Write("SCRIPT EXECUTION STOPPED");
        Write("------------------------");
        ResultMessage.Set("SP2-0640: Not connected");
        script.SkipRemainingCommands();
        return;
    }
    CommandMarker = text.size() >= 26 ? text.mid(10, 12) : QString();
    if (CommandMarker == "TarnwickDesc") {
        DescribeFoundRows = false;
        EchoMarkedCommand(text);
        SavedOutputOptions = script.OutputOptions;
        script.OutputOptions |= TOracleScript::ooError;
        script.OutputOptions &= ~TOracleScript::TOutputOptions(TOracleScript::ooFeedback | TOracleScript::ooSQL);
    } else if (CommandMarker == "TarnwickErro" || CommandMarker == "TarnwickExec") {
        EchoMarkedCommand(text);
        SavedOutputOptions = script.OutputOptions;
        script.OutputOptions |= TOracleScript::ooError;
    }
    // Comment lines before an "@" command belong to it as well.
    // Read to its first character only: every command of a script, thousands of rows long
    // as it may be, passes here.
    if (FirstScriptCodeChar(text) == u'@' && !NestedScriptRan)
        RunNestedScript(RemoveScriptComments(text).trimmed());
}

void TScriptCommands::EchoMarkedCommand(const QString& text)
{
    if (!Settings.ShowSQLInScript)
        return;
    // The command as typed sits between the marker's hyphen and the comment's end.
    const QString typed = text.mid(23);
    Write(typed.left(typed.indexOf("*/") - 1));
}

QString TScriptCommands::ResolveFolder(const QString& typed, const QString& folderPart, const QString& base,
                                       QString& message) const
{
    if (IsAbsoluteTypedPath(typed)) {
        if (QFileInfo(folderPart).isDir())
            return folderPart;
    } else if (QFileInfo(base + folderPart).isDir()) {
        return base + folderPart;
    }
    message = "Directory " + folderPart + " not found.";
    return base;
}

void TScriptCommands::RunNestedScript(const QString& text)
{
    QString name = text.mid(text.startsWith("@@") ? 2 : 1).trimmed();
    if (name.endsWith(';'))
        name.chop(1);
    TTypedPath path = SplitTypedPath(name);
    if (path.File.isEmpty())
        path.File = "file.sql";
    NestedScriptMessage.clear();
    const QString folder = ResolveFolder(name, path.Folder, Settings.Folders.ScriptFolder(), NestedScriptMessage);

    NestedScriptRan = true;
    NestedScriptFailed = true;
    NestedScript = std::make_unique<TOracleScript>();
    NestedScript->SetSession(Session);
    NestedScript->OutputOptions = Script.OutputOptions;
    NestedScript->ColWidth = Script.ColWidth;

    QFile file(folder + path.File);
    if (!file.exists()) {
        if (NestedScriptMessage.isEmpty())
            NestedScriptMessage = "File " + path.File + " not found.";
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        NestedScriptMessage = "Open file aborted with the error: " + QString::number(int(file.error()));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        NestedScriptMessage = "Open file aborted with the error: " + QString::number(int(file.error()));
        return;
    }
    NestedScriptFailed = false;
    // The nested script sees the variables and settings of this one, and hands its own back.
    NestedScript->SetLines(ScriptTextLines(bytes));
    if (Settings.PrepareScript)
        Settings.PrepareScript(*NestedScript);
    Script.StartNested(*NestedScript);
    // Its own commands (EXEC, DESCRIBE, SPOOL, "@" in turn) are carried out as in this one; its
    // lines are written here once it ends.
    TScriptCommands nestedCommands(*NestedScript, Session, ResultMessage, Settings);
    nestedCommands.Attach(true);
    NestedScript->Execute();
    nestedCommands.CloseSpool();
    nestedCommands.Detach();
    Script.EndNested(*NestedScript);
}

void TScriptCommands::ScriptAfterCommand(TOracleScript& script)
{
    if (AsScript && Session->Connected()) {
        QString line;
        while (Session->ReadServerOutputLine(line))
            Write(line);
    }
    if (script.CommandKind(script.CommandIndex()) == TScriptCommandKind::Other)
        AfterOtherCommand(script.CommandWords(script.CommandIndex()), AsScript);
    EndMarkedCommand();
}

void TScriptCommands::AfterOtherCommand(const QStringList& words, bool asScript)
{
    QString keyword = words.isEmpty() ? QString() : words[0].toUpper();
    if (keyword.endsWith(';'))
        keyword.chop(1);
    if (asScript && keyword == "SPOOL") {
        if (words.size() < 2)
            Write("No output file specified.");
        Spool(words.value(1));
        return;
    }
    const QString recognised = RecognisedKeyword(keyword);
    if (recognised == "DISCONNECT")
        Disconnected = true;
    else if (recognised == "CONNECT")
        Disconnected = false;
    if (!recognised.isEmpty())
        return;

    const QString text = Script.CurrentText();
    if (NestedScriptRan) {
        NestedScriptRan = false;
        Write(RemoveScriptComments(text).trimmed());
        if (!NestedScriptMessage.isEmpty())
            Write(NestedScriptMessage);
        else
            for (const QString& line : NestedScript->Output)
                Write(line);
        NestedScript.reset();
        NestedScriptMessage.clear();
        if (NestedScriptFailed)
            Script.ReportOsError(QString());
        return;
    }
    // A command of comments alone says nothing; one after a comment line is shown from its
    // second line on.
    if (words.isEmpty())
        return;
    const qsizetype lineBreak = text.indexOf("\r\n");
    if (text.contains("--") && lineBreak >= 0)
        Write(text.mid(lineBreak + 2).prepend('\n'));
    else
        Write(text);
    Write("^-----------------");
    Write(" Statement Ignored");
    Write(SpoolBlank);
}

void TScriptCommands::Spool(const QString& argument)
{
    TTypedPath path = SplitTypedPath(argument);
    if (path.File.isEmpty())
        path.File = "spool.txt";
    QString message;
    const QString folder = ResolveFolder(argument, path.Folder, Settings.Folders.SpoolFolder(), message);
    if (!message.isEmpty())
        Write(message);
    if (argument.toUpper() == "OFF") {
        CloseSpool();
        return;
    }
    CloseSpool();
    SpoolFile.setFileName(folder + path.File);
    if (!SpoolFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        Script.ReportOsError("Tarnwick-004: Spool file " + NormalizePath(SpoolFile.fileName()) + " cannot be created: "
                             + SpoolFile.errorString());
        return;
    }
    Write("Output in file: " + NormalizePath(SpoolFile.fileName()));
    Write(SpoolBlank);
}

void TScriptCommands::EndMarkedCommand()
{
    if (CommandMarker == "TarnwickDesc") {
        Script.OutputOptions = SavedOutputOptions;
        if (!DescribeFoundRows)
            Write("ERROR: ORA-04043: object does not exist");
    } else if (CommandMarker == "TarnwickErro") {
        Script.OutputOptions = SavedOutputOptions;
        Write("Usage: DESCRIBE [schema.]object[@db_link]");
    } else if (CommandMarker == "TarnwickExec") {
        Script.OutputOptions = SavedOutputOptions;
    }
    CommandMarker.clear();
}

void TScriptCommands::ScriptOutput(TOracleScript& script, const QString& line)
{
    if (!OutputHandlerActive)
        return;
    if (Cancelled) {
        script.SkipRemainingCommands();
        ResultMessage.Set("Tarnwick-003: Row fetching canceled");
        OutputHandlerActive = false;
        return;
    }
    if (SpoolFile.isOpen() && !line.contains("Output in file: ")) {
        qsizetype end = line.size();
        if (script.Settings.TrimSpool)
            while (end > 0 && line[end - 1] == ' ')
                --end;
        QByteArray bytes = QStringView(line).left(end).toUtf8();
        bytes += '\n';
        if (SpoolFile.write(bytes) != bytes.size())
            SpoolWriteFailed();
    }
}

void TScriptCommands::ScriptData(TOracleScript& script, const QList<TOracleValue>& row)
{
    TOracleQuery* query = script.Query();
    if (script.CommandIndex() != HeaderCommandIndex || script.ResultNumber() != HeaderResult) {
        HeaderCommandIndex = script.CommandIndex();
        HeaderResult = script.ResultNumber();
        DataLayout = TScriptRowLayout(ScriptColumns(*query), script.ColWidth, script.Settings);
        if (DataLayout.ShowsHeader()) {
            Write(DataLayout.HeaderLine());
            Write(DataLayout.RulerLine());
        }
    }
    Write(DataLayout.RowLine(row));
    if (query->Eof())
        Write(QString());
    if (CommandMarker == "TarnwickDesc")
        DescribeFoundRows = true;
}
