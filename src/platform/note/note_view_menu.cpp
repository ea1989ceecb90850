/*
 * Builds and shows the view's right-click menu with the usual text box entries, each wired to the
 * view's own undo, redo, clipboard, delete and select-all slots. A helper shapes every entry the
 * same way, and the menu decides which entries are enabled once, from the selection and clipboard
 * as they are when it opens.
 */
#include "platform/note/note_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QStyleHints>

namespace {

// An entry as a plain text box's menu shows it: its words in Qt's own translation, its
// shortcut after a tab where the desktop shows them, its theme icon.
QAction *addEntry(QMenu *menu, const char *words, const char *name, bool enabled,
                  QKeySequence::StandardKey key = QKeySequence::UnknownKey)
{
    // The "QWidgetTextControl" context lets Qt's own catalog translate these words, so they must
    // match Qt's strings exactly, ampersands included; with no match, translate returns the words
    // unchanged.
    QString text = QCoreApplication::translate("QWidgetTextControl", words);
    if (key != QKeySequence::UnknownKey &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus())
        text += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    QAction *action = menu->addAction(text);
    action->setEnabled(enabled);
    // The name does double duty: it is the action's object name and the theme icon looked up
    // below; if the theme has no such icon, the entry shows text only.
    action->setObjectName(QLatin1String(name));
    const QIcon icon = QIcon::fromTheme(QLatin1String(name));
    if (!icon.isNull())
        action->setIcon(icon);
    return action;
}

} // namespace

QMenu *NoteView::createStandardContextMenu()
{
    // Enabled states are read once here, so a clipboard that changes while the menu is open does
    // not update Paste.
    const bool selection = m_anchor != m_cursor;
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    auto *menu = new QMenu(this);
    connect(addEntry(menu, "&Undo", "edit-undo", isUndoAvailable(), QKeySequence::Undo),
            &QAction::triggered, this, &NoteView::undo);
    connect(addEntry(menu, "&Redo", "edit-redo", isRedoAvailable(), QKeySequence::Redo),
            &QAction::triggered, this, &NoteView::redo);
    menu->addSeparator();
    connect(addEntry(menu, "Cu&t", "edit-cut", selection, QKeySequence::Cut), &QAction::triggered,
            this, &NoteView::cut);
    connect(addEntry(menu, "&Copy", "edit-copy", selection, QKeySequence::Copy),
            &QAction::triggered, this, &NoteView::copy);
    connect(addEntry(menu, "&Paste", "edit-paste", clipboard && clipboard->hasText(),
                     QKeySequence::Paste),
            &QAction::triggered, this, &NoteView::paste);
    // Delete has no standard key, so it never shows a shortcut.
    connect(addEntry(menu, "Delete", "edit-delete", selection), &QAction::triggered, this,
            &NoteView::deleteSelected);
    menu->addSeparator();
    connect(addEntry(menu, "Select All", "select-all", size() > 0, QKeySequence::SelectAll),
            &QAction::triggered, this, &NoteView::selectAll);
    return menu;
}

void NoteView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // popup returns at once, so the menu frees itself on close; otherwise every right-click would
    // leave one behind as a child of the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
