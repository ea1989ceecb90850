#include "platform/note/note_view_text.h"

#include "platform/note/note_rows.h"
#include "platform/note/note_view.h"
#include "platform/note/text_buffer.h"
#include "platform/wait/background_wait.h"

#include <QProgressDialog>

#include <system_error>
#include <thread>
#include <utility>

namespace {

struct BuiltText {
    TextBuffer buffer;
    NoteRows rows;
};

// Builds the view's next buffer and rows; both are plain data that any thread may take.
class NoteViewTextJob {
public:
    explicit NoteViewTextJob(QString text)
        : m_text(std::move(text))
    {
    }
    BuiltText run()
    {
        BuiltText built{TextBuffer(std::move(m_text)), NoteRows()};
        built.rows.reset(built.buffer);
        return built;
    }
    // The build reads the text once and cannot stop halfway; a cancelled wait lets it finish on
    // its own thread, which then frees it.
    void cancel() {}

private:
    QString m_text;
};

// Nobody waits for a large text to go.
void freeInBackground(TextBuffer buffer)
{
    try {
        std::thread([buffer = std::move(buffer)] {}).detach();
    } catch (const std::system_error &) {
    }
}

} // namespace

void setNoteViewText(NoteView &view, QString text, BackgroundWait &wait)
{
    DetachedTask<NoteViewTextJob> task(std::make_unique<NoteViewTextJob>(std::move(text)));
    BuiltText built = wait.waitFor(task, [](QProgressDialog &dialog) {
        dialog.setLabelText(QStringLiteral("Preparing the document..."));
        dialog.setRange(0, 0);
    });
    freeInBackground(view.takeText(std::move(built.buffer), std::move(built.rows)));
}
