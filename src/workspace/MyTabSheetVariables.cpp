// The tab's "&" substitution variables: the names the text to run uses, collected into
// DefineList and the bind variables panel, and their values kept in step with the script
// component, which does the substitution itself.
#include "MyTabSheet.h"

#include "oracle/OracleScript.h"
#include "workspace/BindFrame.h"
#include "workspace/DescribeExecRewrite.h"

namespace {

QString LineName(const QString& line)
{
    return line.left(line.indexOf('='));
}

}

bool TMyTabSheet::HasDefineLine(const QString& name) const
{
    for (const QString& line : DefineList)
        if (LineName(line) == name)
            return true;
    return false;
}

void TMyTabSheet::CollectCommandVariables(const QString& commandText)
{
    QString text = StripLineComments(commandText);
    for (qsizetype at = text.indexOf('&'); at >= 0; at = text.indexOf('&')) {
        text = text.mid(at + 1);
        const int length = VariableNameLength(text);
        const QString name = text.left(length);
        text = text.mid(length);
        if (name.isEmpty() || HasDefineLine(name))
            continue;
        if (const std::optional<QString> typed = BindFrame->TypedValue(name)) {
            DefineList << name + "=" + *typed;
            Script->SetVariable(name, *typed);
        } else {
            DefineList << name + "=" + Script->GetVariable(name);
        }
    }
    BindFrame->ShowList(DefineList);
}

bool TMyTabSheet::CollectVariables()
{
    DefineList.clear();
    bool found = false;
    for (int index = 0; index < Script->CommandCount(); ++index) {
        const QString text = Script->CommandText(index);
        if (!text.contains('&') || Script->CommandKind(index) == TScriptCommandKind::Other)
            continue;
        CollectCommandVariables(text);
        found = true;
    }
    BindFrame->ShowList(DefineList);
    return found && !DefineList.isEmpty();
}

void TMyTabSheet::PushVariableValues()
{
    for (const QString& line : DefineList) {
        const qsizetype equals = line.indexOf('=');
        Script->SetVariable(line.left(equals), equals < 0 ? QString() : line.mid(equals + 1));
    }
}

void TMyTabSheet::RefreshVariableValues()
{
    for (QString& line : DefineList) {
        const QString name = LineName(line);
        line = name + "=" + Script->GetVariable(name);
    }
    BindFrame->ShowList(DefineList);
}

void TMyTabSheet::ClearVariableValues()
{
    for (QString& line : DefineList) {
        const QString name = LineName(line);
        line = name + "=";
        // The variable list is guarded, so a run substituting at this moment sees either value.
        Script->SetVariable(name, QString());
    }
    BindFrame->ShowList(DefineList);
}
