/*
 * Checks the URL box, fetches that address through Inet1 and puts the document in the note box,
 * turning any failure into a message.
 */
#include "retrieve/retrieve_command.h"

#include "platform/base/failure.h"
#include "platform/inet.h"
#include "platform/message_box.h"
#include "platform/note/note_view_text.h"

#include <QLineEdit>

namespace {
// Shorter than any address worth fetching, such as "http://" alone.
constexpr qsizetype shortestURL = 12;
} // namespace

void retrieveDocument(const RetrieveParts &form)
{
    try {
        form.strURL = form.txtURLbox.text();
        // strURL keeps the entered text before this check, even when the text is too short.
        if (form.strURL.size() < shortestURL) {
            form.messages.MsgBox(QStringLiteral("Enter valid document name in the URL box"));
            return;
        }
        // A cancelled wait ends with no message and leaves the note box as it was.
        setNoteViewText(form.txtNote, form.Inet1.OpenURL(form.strURL), form.wait);
    } catch (const Cancelled &) {
    } catch (const std::exception &) {
        form.messages.MsgBox(QStringLiteral("Error opening URL"), currentFailureDescription());
    }
}
