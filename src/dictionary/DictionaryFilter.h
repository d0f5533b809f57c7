// The pure rules of the editor's dictionary pop-up: which schema a prefix before a dot names,
// and which dictionary entries match the word being typed.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class TDictionaryLists;

// The identifier directly in front of the last dot before the word at the caret: "scott." and
// "scott.em" give "scott", "a.b.c" gives "b"; empty when there is none. before is the caret
// line's text in front of the caret. After a space the word at the caret is not scanned.
QString DictionarySchemaPrefix(QStringView before, bool lastKeyWasSpace);

// The indexes, in list order, of the entries whose name starts with word (ignoring case)
// without being equal to it, owned by prefix (ignoring case) when a prefix is given.
std::vector<int> FilterDictionary(const TDictionaryLists& lists, const QString& prefix, const QString& word);
