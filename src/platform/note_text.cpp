#include "note_text.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <array>
#include <vector>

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
    std::vector<signed char> kinds;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int kind = breakAt(text, i);
        if (kind == userTyped)
            continue;
        kinds.push_back(static_cast<signed char>(kind));
        i += breaks[kind].size() - 1;
    }

    box.setPlainText(text);

    QTextBlock block = box.document()->firstBlock().next();
    for (const signed char kind : kinds) {
        block.setUserState(kind);
        block = block.next();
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
