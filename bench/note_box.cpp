/*
 * Shapes a bare QPlainTextEdit like the note box: unwrapped lines, both scroll bars, its size.
 */
#include "note_box.h"

#include <QPlainTextEdit>

void shapeLikeNote(QPlainTextEdit &box)
{
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box.resize(noteWidth, noteHeight);
}
