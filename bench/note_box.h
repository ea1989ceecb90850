#pragma once

class QPlainTextEdit;

// The note box's size in the window, which the bare box copies.
constexpr int noteWidth = 641;
constexpr int noteHeight = 497;

// Makes a bare box look like the note box where it costs time: no wrapping, both scroll bars.
void shapeLikeNote(QPlainTextEdit &box);
