#pragma once

#include <QString>

class QPlainTextEdit;

// The note box's text with the line ends that it came with. A text box keeps every line
// break as a bare paragraph break, so these remember which break each line had: a saved
// document that the user did not edit comes back byte for byte, and lines that the user
// types end in CR LF.
void setNoteText(QPlainTextEdit &box, const QString &text);
QString noteText(const QPlainTextEdit &box);
