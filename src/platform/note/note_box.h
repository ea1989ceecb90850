#pragma once

#include <QPlainTextEdit>

#include <memory>

class BackgroundWait;

// The note box: a plain text box whose blocks remember their line breaks (see note_text.h).
// Copying, cutting and dragging give the text with those breaks and nothing at a segment
// boundary; pasting keeps the pasted text's own breaks; Enter starts a line that ends in
// CR LF; Backspace and Delete at a segment boundary delete the character beside it.
class NoteBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NoteBox(QWidget *parent = nullptr);
    ~NoteBox() override;

    // How the box waits while a new document is prepared; the window's commands share one.
    void setBackgroundWait(std::shared_ptr<BackgroundWait> wait);
    BackgroundWait &backgroundWait() const { return *m_wait; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool deleteAcrossSegments(bool backwards);

    std::shared_ptr<BackgroundWait> m_wait;
};
