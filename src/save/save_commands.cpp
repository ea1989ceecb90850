#include "save/save_commands.h"

#include "platform/base/failure.h"
#include "platform/common_dialog.h"
#include "platform/note/note_view.h"
#include "platform/text_file_writer.h"

SaveSettings htmlSaveSettings()
{
    return {QStringLiteral("HTM"), QStringLiteral("HTML files (*.HTML;*.HTM)|*.HTML;*.HTM")};
}

SaveSettings textSaveSettings()
{
    return {QStringLiteral("TXT"), QStringLiteral("Text files (*.TXT)|*.TXT")};
}

void saveNote(const SaveParts &form, const SaveSettings &settings)
{
    form.CommonDialog1.setDefaultExt(settings.defaultExt);
    form.CommonDialog1.setFilter(settings.filter);
    form.CommonDialog1.ShowSave();
    const QString fileName = form.CommonDialog1.FileName();
    if (fileName.isEmpty())
        return;
    try {
        // The text is read only now, after the dialog has closed.
        form.files.writeLine(fileName, form.txtNote.text());
    } catch (const Cancelled &) {
        // The user stopped the save, which left any earlier file as it was.
    }
}
