// Turning a selection of the editor into a block comment and back, for the Edit menu's Comment
// and UnComment.
#pragma once

#include <QString>

// The selection wrapped in "/*" and "*/"; an empty selection gives "/**/".
QString CommentText(const QString& selection);

// The selection without its comment markers: the last "*/" and then the first "/*" are removed,
// one each, and every other character (the blanks around the markers, inner markers) stays.
// A selection that is not one comment gives no text and the message that tells why.
struct TUncommentResult
{
    QString Text;
    QString Error;
};
TUncommentResult UncommentText(const QString& selection);
