#pragma once

#include <QString>

class NoteBox;

// The note box's text with the line ends that it came with. A text box keeps every line
// break as a bare paragraph break, so the blocks remember which break each line had: a saved
// document that the user did not edit comes back byte for byte, and lines that the user
// types end in CR LF. A long line is shown in segments that join again here.
//
// setNoteText builds the new document off the GUI thread, waiting as the box's background wait
// does, and replaces the old one in one step; a text past the note box's limits raises a
// Failure before the box is touched. Cancelling the wait, or quitting, raises Cancelled and
// leaves the box as it was.
void setNoteText(NoteBox &box, QString text);
QString noteText(const NoteBox &box);
