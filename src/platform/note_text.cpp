#include "platform/note_text.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <array>

namespace {

// Each block's user state names the break that comes before it. A block that the user
// creates by typing a line break starts with the default state, so it gets CR LF, while the
// text after the split keeps its own break at its end.
constexpr int userTyped = -1;
// Every character sequence that a text document turns into a paragraph break.
const std::array<QStringView, 6> breaks = {u"\n", u"\r\n", u"\r", u"\u2029", u"\uFDD0", u"\uFDD1"};

int breakAt(const QString &text, qsizetype i)
{
    switch (text.at(i).unicode()) {
    case u'\n':
        return 0;
    case u'\r':
        return i + 1 < text.size() && text.at(i + 1) == u'\n' ? 1 : 2;
    case 0x2029:
        return 3;
    case 0xFDD0:
        return 4;
    case 0xFDD1:
        return 5;
    default:
        return userTyped;
    }
}

} // namespace

void setNoteText(QPlainTextEdit &box, const QString &text)
{
    box.setPlainText(text);

    // Each block holds the text up to the next break, so the blocks' lengths lead from break to
    // break without reading every character of a large document.
    qsizetype at = 0;
    QTextBlock block = box.document()->firstBlock();
    for (QTextBlock next = block.next(); next.isValid(); block = next, next = next.next()) {
        at += block.length() - 1;
        const int kind = at < text.size() ? breakAt(text, at) : userTyped;
        if (kind == userTyped)
            break; // the document split the text elsewhere: leave the rest as typed
        next.setUserState(kind);
        at += breaks[kind].size();
    }
}

QString noteText(const QPlainTextEdit &box)
{
    const QTextDocument &document = *box.document();
    QString text;
    text.reserve(document.characterCount());
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        if (block != document.firstBlock()) {
            const int kind = block.userState();
            text += kind == userTyped ? QStringView(u"\r\n") : breaks.at(kind);
        }
        text += block.text();
    }
    return text;
}
