#include "fetch_fakes.h"
#include "platform/base/failure.h"
#include "platform/note/note_rows.h"
#include "platform/note/note_view.h"
#include "platform/note/note_view_text.h"
#include "platform/wait/background_wait.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A document goes into the note view off the window's thread, with the wait's progress and
// Cancel, and whole or not at all.
class tst_NoteViewText : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void cancellingAsTheProgressShowsKeepsTheText();
    void aLoadReplacesTheTextAndItsHistory();
    void moreLinesThanTheOldBoxTook();
    void runningOutOfMemoryKeepsTheText();
};

void tst_NoteViewText::cleanup()
{
    QVERIFY(!shownProgressDialog());
}

// The progress shows at once; the user cancels as it shows, before the buffer is ready.
void tst_NoteViewText::cancellingAsTheProgressShowsKeepsTheText()
{
    NoteView view;
    BackgroundWait wait(0);
    const QString kept = u"kept\r\nline\n"_s + QString(3000, u'x');
    setNoteViewText(view, kept, wait);
    view.setSelection(2, 4);

    const AsProgressShows user([](QProgressDialog &dialog) {
        QCOMPARE(dialog.labelText(), u"Preparing the document..."_s);
        dialog.findChild<QPushButton *>()->click();
    });
    QVERIFY_THROWS_EXCEPTION(Cancelled, setNoteViewText(view, u"a line\n"_s, wait));
    QVERIFY(user.acted());
    QCOMPARE(view.text(), kept);
    QCOMPARE(view.rowCount(), 2 + (3000 + noteRowLength - 1) / noteRowLength);
    QCOMPARE(view.anchorPosition(), 2);
    QCOMPARE(view.cursorPosition(), 4);

    setNoteViewText(view, u"later\n"_s, wait);
    QCOMPARE(view.text(), u"later\n"_s);
}

void tst_NoteViewText::aLoadReplacesTheTextAndItsHistory()
{
    NoteView view;
    BackgroundWait wait;
    setNoteViewText(view, u"first\r\n"_s, wait);
    view.setFocus();
    QTest::keyClicks(&view, u"typed"_s);
    QVERIFY(view.isUndoAvailable());

    const QString next = u"a\rb\nc\r\n\u2028d"_s;
    setNoteViewText(view, next, wait);
    QCOMPARE(view.text(), next);
    QVERIFY(!view.isUndoAvailable());
    QVERIFY(!view.isRedoAvailable());
    QCOMPARE(view.cursorPosition(), 0);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.text(), next);
}

// The old box refused more than 2 Mi lines.
void tst_NoteViewText::moreLinesThanTheOldBoxTook()
{
    const qsizetype lines = qsizetype(5) << 20;
    QString text;
    text.reserve(lines * 2);
    for (qsizetype i = 0; i < lines; ++i)
        text += u"x\n"_s;
    NoteView view;
    BackgroundWait wait;
    setNoteViewText(view, text, wait);
    QCOMPARE(view.rowCount(), lines + 1);
    QCOMPARE(view.text(), text);
}

namespace {

// Caps the address space a little above what the process holds now, until it goes.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t headroom)
    {
        getrlimit(RLIMIT_AS, &m_saved);
        QFile statm(u"/proc/self/statm"_s);
        if (!statm.open(QIODevice::ReadOnly))
            return;
        const rlim_t pages = statm.readLine().split(' ').value(0).toULongLong();
        rlimit limit = m_saved;
        limit.rlim_cur = pages * rlim_t(sysconf(_SC_PAGESIZE)) + headroom;
        m_set = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_saved); }
    bool set() const { return m_set; }

private:
    rlimit m_saved{};
    bool m_set = false;
};

} // namespace

// The text itself fits; the index of its 8 Mi line starts (64 MiB) does not.
void tst_NoteViewText::runningOutOfMemoryKeepsTheText()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer's shadow memory needs an unlimited address space");
#endif
    NoteView view;
    BackgroundWait wait;
    setNoteViewText(view, u"kept\n"_s, wait);
    QString text(qsizetype(8) << 20, u'\n');
    QString description;
    {
        const AddressSpaceLimit limit(qsizetype(24) << 20);
        QVERIFY(limit.set());
        try {
            setNoteViewText(view, std::move(text), wait);
        } catch (const std::exception &) {
            description = currentFailureDescription();
        }
    }
    QCOMPARE(description, u"The document is too large to hold in memory"_s);
    QCOMPARE(view.text(), u"kept\n"_s);
}

QTEST_MAIN(tst_NoteViewText)
#include "tst_note_view_text.moc"
