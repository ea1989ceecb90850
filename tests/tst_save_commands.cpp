/*
 * Saves the note through the Save As HTML (mnuItemHTML) and Save As Text (mnuItemSave) actions
 * with a scripted FakeCommonDialog, then reads back the real files written in a temporary folder.
 * saveAs() queues the file name as the dialog's answer, triggers the action and returns the file's
 * bytes, which is how most tests see the result. The tests check the exact UTF-8 bytes, with one
 * CR LF added at the end, the dialog settings, cancelling, and failures that must leave earlier
 * files and the folder untouched. They also check links, permissions, the seams between the pieces
 * SaveFileWriter encodes one at a time, and a stuck write that the user lets go. FileSizeLimit and
 * HeldSaveFile bring about the failure and the stuck write.
 */
#include "fetch_fakes.h"
#include "form_fixture.h"
#include "platform/note/note_view_text.h"
#include "platform/qt/save_file_writer.h"
#include "window_leaks.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

// The two Save commands through a scripted dialog, writing real files in a temporary folder.
class tst_SaveCommands : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void savedBytes_data();
    void savedBytes();
    void typedLinesEndInCrLf_data();
    void typedLinesEndInCrLf();
    void bothCommandsWriteTheSameBytes();
    void dialogSettings_data();
    void dialogSettings();
    void noteIsReadAfterTheDialogCloses();
    void cancelWritesNothing();
    void failureLosesNothing_data();
    void failureLosesNothing();
    void symbolicLinkWritesItsTarget();
    void permissionsAreKept();
    void piecesJoinExactly_data();
    void piecesJoinExactly();
    void stuckWriteIsLetGo_data();
    void stuckWriteIsLetGo();

private:
    // The command defaults to the HTML save, which the byte tests use.
    QByteArray saveAs(FormFixture &form, const QString &fileName,
                      const char *command = "mnuItemHTML");
    // Shared by the tests that need no folder of their own; they use different file names, except
    // that savedBytes rows overwrite one another's page.HTM.
    QTemporaryDir m_dir;
};

void tst_SaveCommands::cleanup()
{
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

namespace {

// An unreadable file gives "<missing>" rather than empty bytes, so it cannot match an expected
// empty result.
QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Writes past this size fail as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with "File too large" instead of
    // ending the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The saved limits are put back by the destructor, so the
        // scope of the object bounds the full-disk state.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

// A file whose writes wait for the gate, as writes to a dead mount do. It counts them, and
// opens gone as the save's thread lets it go.
class HeldSaveFile : public QSaveFile {
public:
    HeldSaveFile(const QString &name, std::shared_ptr<Gate> gate,
                 std::shared_ptr<std::atomic<int>> writes, std::shared_ptr<Gate> gone)
        : QSaveFile(name)
        , m_gate(std::move(gate))
        , m_writes(std::move(writes))
        , m_gone(std::move(gone))
    {
    }
    // Opening gone here tells the test that the save's thread has dropped the file, even while the
    // rest of that save is unwinding.
    ~HeldSaveFile() override { m_gone->open(); }
    HeldSaveFile(const HeldSaveFile &) = delete;
    HeldSaveFile &operator=(const HeldSaveFile &) = delete;

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        // The count is raised before blocking, so the test can see that the first write has begun
        // while it is still held.
        ++*m_writes;
        m_gate->wait();
        return QSaveFile::writeData(data, size);
    }

private:
    std::shared_ptr<Gate> m_gate;
    std::shared_ptr<std::atomic<int>> m_writes;
    std::shared_ptr<Gate> m_gone;
};

// Every name in the folder, hidden ones included, as a half-written file might be.
QStringList entries(const QString &folder)
{
    // Hidden names are listed so that a temporary file left next to the target would show up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

void tst_SaveCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QByteArray tst_SaveCommands::saveAs(FormFixture &form, const QString &fileName, const char *command)
{
    form.dialog->answers.append(fileName);
    form.action(command)->trigger();
    return contents(fileName);
}

void tst_SaveCommands::savedBytes_data()
{
    QTest::addColumn<QString>("fetched");
    QTest::addColumn<QByteArray>("expected");

    // The writer adds one CR LF after the text even when the text is empty. Line ends already in
    // the text are kept as they are, so LF, CR and mixed ends are not converted.
    QTest::newRow("empty") << "" << QByteArray("\r\n");
    QTest::newRow("ASCII") << "<p>hello</p>" << QByteArray("<p>hello</p>\r\n");
    QTest::newRow("non-ASCII with no-break spaces")
        << QStringLiteral("caf\u00E9\u00A0&\u00A0\u20AC")
        << QByteArray("caf\xC3\xA9\xC2\xA0&\xC2\xA0\xE2\x82\xAC\r\n");
    QTest::newRow("LF document") << "a\nb\n" << QByteArray("a\nb\n\r\n");
    QTest::newRow("CR LF document") << "a\r\nb\r\n" << QByteArray("a\r\nb\r\n\r\n");
    QTest::newRow("CR document") << "a\rb\r" << QByteArray("a\rb\r\r\n");
    QTest::newRow("mixed line ends") << "a\nb\r\nc\rd\n\r\n"
                                     << QByteArray("a\nb\r\nc\rd\n\r\n\r\n");
    QTest::newRow("CR then LF on the next line") << "a\r\r\nb" << QByteArray("a\r\r\nb\r\n");
    // U+2028 and U+2029 are not treated as line ends; they are encoded like any other character.
    QTest::newRow("U+2028 inside a line") << QStringLiteral("a\u2028b")
                                          << QByteArray("a\xE2\x80\xA8"
                                                        "b\r\n");
    QTest::newRow("U+2029 between lines") << QStringLiteral("a\u2029b")
                                          << QByteArray("a\xE2\x80\xA9"
                                                        "b\r\n");
    // The explicit lengths keep the NUL as a character instead of ending the literal.
    QTest::newRow("NUL bytes") << QString::fromUtf8("a\0b", 3) << QByteArray("a\0b\r\n", 5);

    // A lone surrogate is text that could not be decoded; it is written as U+FFFD, not dropped.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const QByteArray replacement("\xEF\xBF\xBD");
    // Each lone surrogate unit becomes one replacement sequence, so a reversed pair gives two. A
    // high unit followed by a low unit is encoded as one four-byte character.
    QTest::newRow("lone high surrogate") << u"a"_s + high + u"b"_s << "a" + replacement + "b\r\n";
    QTest::newRow("lone high surrogate at the end")
        << u"ab"_s + high << "ab" + replacement + "\r\n";
    QTest::newRow("lone low surrogate") << u"a"_s + low + u"b"_s << "a" + replacement + "b\r\n";
    QTest::newRow("reversed pair")
        << u"a"_s + low + high + u"b"_s << "a" + replacement + replacement + "b\r\n";
    QTest::newRow("U+D800 alone") << QString(QChar(0xD800)) << replacement + "\r\n";
    QTest::newRow("valid pair kept") << u"a"_s + high + low + u"b"_s
                                     << QByteArray("a\xF0\x9F\x98\x80"
                                                   "b\r\n");
}

void tst_SaveCommands::savedBytes()
{
    QFETCH(QString, fetched);
    QFETCH(QByteArray, expected);

    FormFixture form;
    // The note is filled through a real Retrieve, so the text reaches it the way a fetched
    // document does.
    form.inet->answer = [&](const QString &) { return fetched; };
    form.txtURLbox()->setText(QStringLiteral("http://example.test/"));
    QTest::mouseClick(form.Command1(), Qt::LeftButton);
    QCOMPARE(saveAs(form, m_dir.filePath(QStringLiteral("page.HTM"))), expected);
}

void tst_SaveCommands::typedLinesEndInCrLf_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("expected");

    // The fetched document is "ab\ncd\rend" in every row; the caret goes to an offset in it.
    QTest::newRow("a new line after the first")
        << 2 << "\nnew" << QByteArray("ab\r\nnew\ncd\rend\r\n");
    // In the fetched text "ab\ncd\rend", offset 1 lies between a and b, offset 4 between c and d,
    // and offset 9 at the very end. A typed Return becomes CR LF in the file, while the fetched
    // "\n" and "\r" stay as they were.
    QTest::newRow("a line split in the middle") << 1 << "\n" << QByteArray("a\r\nb\ncd\rend\r\n");
    QTest::newRow("lines added at the end")
        << 9 << "\nx\ny" << QByteArray("ab\ncd\rend\r\nx\r\ny\r\n");
    QTest::newRow("a line typed into, no break") << 4 << "X" << QByteArray("ab\ncXd\rend\r\n");
}

void tst_SaveCommands::typedLinesEndInCrLf()
{
    QFETCH(int, position);
    QFETCH(QString, typed);
    QFETCH(QByteArray, expected);

    FormFixture form;
    form.inet->answer = [](const QString &) { return QStringLiteral("ab\ncd\rend"); };
    form.txtURLbox()->setText(QStringLiteral("http://example.test/"));
    QTest::mouseClick(form.Command1(), Qt::LeftButton);

    form.txtNote()->setSelection(position, position);
    // Line breaks go in as the Return key, the way a user makes them; other characters are typed
    // one at a time.
    for (const QChar c : typed) {
        if (c == u'\n')
            QTest::keyClick(form.txtNote(), Qt::Key_Return);
        else
            QTest::keyClicks(form.txtNote(), QString(c));
    }
    QCOMPARE(saveAs(form, m_dir.filePath(QStringLiteral("typed.HTM"))), expected);
}

void tst_SaveCommands::bothCommandsWriteTheSameBytes()
{
    FormFixture form;
    // Both commands save the same note, so any difference would come from the command rather than
    // from the text.
    setNoteViewText(*form.txtNote(), QStringLiteral("<html>\n\u00A0x\r\n</html>"), *form.wait);
    const QByteArray html = saveAs(form, m_dir.filePath(QStringLiteral("same.HTM")), "mnuItemHTML");
    const QByteArray text = saveAs(form, m_dir.filePath(QStringLiteral("same.TXT")), "mnuItemSave");
    QCOMPARE(text, html);
    QCOMPARE(html, QByteArray("<html>\n\xC2\xA0x\r\n</html>\r\n"));
}

void tst_SaveCommands::dialogSettings_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("shown");

    // Each entry joins the default extension and the filter with "|", the form in which
    // dialogSettings collects what the dialog was shown.
    const QString html = u"HTM|HTML files (*.HTML;*.HTM)|*.HTML;*.HTM"_s;
    const QString text = u"TXT|Text files (*.TXT)|*.TXT"_s;
    QTest::newRow("Save As HTML") << QStringList{u"mnuItemHTML"_s} << QStringList{html};
    QTest::newRow("Save As Text") << QStringList{u"mnuItemSave"_s} << QStringList{text};
    // One dialog serves both commands: each sets its own settings before showing it.
    QTest::newRow("HTML, then Text, then HTML")
        << QStringList{u"mnuItemHTML"_s, u"mnuItemSave"_s, u"mnuItemHTML"_s}
        << QStringList{html, text, html};
}

void tst_SaveCommands::dialogSettings()
{
    QFETCH(QStringList, commands);
    QFETCH(QStringList, shown);

    FormFixture form;
    // No file name is queued, so only the settings each command gives the dialog before showing it
    // are compared.
    for (const QString &command : commands)
        form.action(qPrintable(command))->trigger();
    QStringList seen;
    for (const FakeCommonDialog::Shown &dialog : form.dialog->shown)
        seen.append(dialog.defaultExt + u'|' + dialog.filter);
    QCOMPARE(seen, shown);
}

void tst_SaveCommands::noteIsReadAfterTheDialogCloses()
{
    FormFixture form;
    form.txtNote()->setText(QStringLiteral("before"));
    // The note changes while the dialog is open, and "after" in the file shows that the text is
    // read only once the dialog closes.
    form.dialog->whileShown = [&] { form.txtNote()->setText(QStringLiteral("after")); };
    QCOMPARE(saveAs(form, m_dir.filePath(QStringLiteral("moment.HTM"))), QByteArray("after\r\n"));
}

void tst_SaveCommands::cancelWritesNothing()
{
    FormFixture form;
    const QString fileName = m_dir.filePath(QStringLiteral("kept.HTM"));
    form.txtNote()->setText(QStringLiteral("first"));
    QCOMPARE(saveAs(form, fileName), QByteArray("first\r\n"));

    form.txtNote()->setText(QStringLiteral("second"));
    // An empty answer is a cancel: the file keeps "first" and no message is shown.
    form.dialog->answers.append(QString());
    form.action("mnuItemSave")->trigger();

    QCOMPARE(contents(fileName), QByteArray("first\r\n"));
    QVERIFY(form.messages->shown.isEmpty());
}

void tst_SaveCommands::failureLosesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("diskFull");

    QTest::newRow("folder missing") << "missing/page.HTM"
                                    << "No such file or directory" << false;
    QTest::newRow("folder not writable") << "/sys/quibbet-test.HTM"
                                         << "Permission denied" << false;
    // The empty reason matches any prompt, so this row checks only the title, the file name and
    // that nothing changed.
    QTest::newRow("a directory chosen") << "folder"
                                        << "" << false;
    // The note is over 4096 bytes, well past the 1024-byte limit set in this row, so the write
    // fails part-way.
    QTest::newRow("disk full") << "full.HTM"
                               << "File too large" << true;
    // A lone surrogate in the name cannot be turned into a file name.
    QTest::newRow("name cannot be encoded")
        << QString(QChar(0xD800)) + QStringLiteral(".HTM") << "cannot be written" << false;
}

void tst_SaveCommands::failureLosesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QFETCH(bool, diskFull);

    QTemporaryDir dir;
    // The "folder" row chooses this directory as its file name.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString fileName = QDir::isAbsolutePath(name) ? name : dir.filePath(name);
    const QByteArray earlier("<p>the earlier file</p>\r\n");
    // Only the disk-full row has an earlier file, to show that a failed save does not replace it.
    if (diskFull)
        writeFile(fileName, earlier);
    // Listed before the save and compared after it, so no half-written or temporary file may
    // remain.
    const QStringList before = entries(dir.path());

    FormFixture form;
    const QString note = QString(4096, u'x') + QStringLiteral("\nline two");
    setNoteViewText(*form.txtNote(), note, *form.wait);
    {
        // RLIM_INFINITY leaves writes unlimited in the other rows. The limit ends with this block,
        // so the retry below is not held back by it.
        const FileSizeLimit limit(diskFull ? 1024 : RLIM_INFINITY);
        form.dialog->answers.append(fileName);
        form.action("mnuItemHTML")->trigger();
    }

    QCOMPARE(form.messages->shown.size(), 1);
    const FakeMessageBox::Shown shown = form.messages->shown.constFirst();
    QCOMPARE(shown.title, QStringLiteral("Quibbet"));
    // The prompt names the file with native separators, so the expected name is converted the same
    // way.
    QVERIFY2(shown.prompt.contains(QDir::toNativeSeparators(fileName)), qPrintable(shown.prompt));
    QVERIFY2(shown.prompt.contains(reason), qPrintable(shown.prompt));
    QCOMPARE(form.txtNote()->text(), note);
    if (diskFull)
        QCOMPARE(contents(fileName), earlier);
    QCOMPARE(entries(dir.path()), before);

    // The program goes on and the next save works.
    const QString good = dir.filePath(QStringLiteral("good.HTM"));
    // A failed save must not leave the window unable to save again.
    QCOMPARE(saveAs(form, good), (note + QStringLiteral("\r\n")).toUtf8());
}

void tst_SaveCommands::symbolicLinkWritesItsTarget()
{
    const QString target = m_dir.filePath(QStringLiteral("target.HTM"));
    const QString link = m_dir.filePath(QStringLiteral("link.HTM"));
    writeFile(target, "old");
    QVERIFY(QFile::link(target, link));

    FormFixture form;
    form.txtNote()->setText(QStringLiteral("new"));
    saveAs(form, link);

    // The link stays a link, and the new bytes go to the file it points to.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(target), QByteArray("new\r\n"));
}

void tst_SaveCommands::permissionsAreKept()
{
    const QString fileName = m_dir.filePath(QStringLiteral("private.HTM"));
    writeFile(fileName, "old");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(fileName, permissions));

    FormFixture form;
    form.txtNote()->setText(QStringLiteral("new"));
    QCOMPARE(saveAs(form, fileName), QByteArray("new\r\n"));
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    // The permissions set before the save must survive it, even though the new file replaces the
    // old one.
    QCOMPARE(QFile::permissions(fileName) & ownerGroupOther, permissions);
}

void tst_SaveCommands::piecesJoinExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // Each row places characters at the given units, with x between them, and so across the
    // places where one piece that the writer encodes at a time ends and the next begins.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const QByteArray pair("\xF0\x9F\x98\x80");
    const QByteArray replacement("\xEF\xBF\xBD");
    // savePieceLength is counted in QString units, the same units as the offsets below.
    const qsizetype piece = savePieceLength;
    const auto units = [](std::initializer_list<QChar> list) {
        return QString(list.begin(), qsizetype(list.size()));
    };
    struct Place {
        qsizetype at;
        QString units;
        QByteArray bytes;
    };
    const auto row = [](const char *name, qsizetype length, const QList<Place> &places) {
        QString text;
        QByteArray expected;
        for (const Place &place : places) {
            // Places must be given in rising order at or past the current end; the gap before each
            // is filled with 'x', one unit in the text and one byte in the expected output.
            const qsizetype filler = place.at - text.size();
            text += QString(filler, u'x') + place.units;
            expected += QByteArray(filler, 'x') + place.bytes;
        }
        const qsizetype filler = length - text.size();
        QTest::newRow(name) << text + QString(filler, u'x')
                            << expected + QByteArray(filler, 'x') + "\r\n";
    };
    // High at piece - 1 and low at piece, so the pair is split across the first boundary and must
    // still come out as one four-byte character.
    row("a pair across the first boundary", 2 * piece, {{piece - 1, units({high, low}), pair}});
    // Both units fall in the first piece, ending it exactly.
    row("a pair that ends a piece", 2 * piece, {{piece - 2, units({high, low}), pair}});
    row("a lone high surrogate that ends a piece", 2 * piece,
        {{piece - 1, QString(high), replacement}});
    row("a lone low surrogate that starts a piece", 2 * piece,
        {{piece, QString(low), replacement}});
    row("a reversed pair across a boundary", 2 * piece,
        {{piece - 1, units({low, high}), replacement + replacement}});
    row("a pair across the second boundary, a lone high surrogate last", 2 * piece + 5,
        {{2 * piece - 1, units({high, low}), pair}, {2 * piece + 4, QString(high), replacement}});
    // The units run from piece - 3 to piece + 2, so the second pair straddles the boundary. The
    // later place does the same at 2 * piece - 1 and 2 * piece, followed by a two-byte character.
    row("pairs back to back over three pieces", 3 * piece + 1,
        {{piece - 3, units({high, low, high, low, high, low}), pair + pair + pair},
         {2 * piece - 1, units({high, low, u'\u00E9'}), pair + "\xC3\xA9"}});
    // Text of exactly one piece, ending with a three-byte character, so nothing is left over for a
    // second piece.
    row("exactly one piece", piece, {{piece - 1, QString(u'\u20AC'), "\xE2\x82\xAC"}});
}

void tst_SaveCommands::piecesJoinExactly()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    const QString fileName = m_dir.filePath(QStringLiteral("pieces.HTM"));
    SaveFileWriter writer;
    // The writer is used directly, with no dialog or window, and still adds the final CR LF.
    writer.writeLine(fileName, text);
    QVERIFY(contents(fileName) == expected);
}

void tst_SaveCommands::stuckWriteIsLetGo_data()
{
    // Fills the "how" column with the ways the user can let the stuck save go.
    addWaysToLetGo();
}

void tst_SaveCommands::stuckWriteIsLetGo()
{
    QFETCH(QString, how);

    QTemporaryDir dir;
    const QString stuck = dir.filePath(QStringLiteral("stuck.HTM"));
    const QByteArray earlier("<p>the earlier file</p>\r\n");
    writeFile(stuck, earlier);

    // Writes to the stuck file wait until the test lets them go; other files are written as
    // usual.
    auto gate = std::make_shared<Gate>();
    auto writes = std::make_shared<std::atomic<int>>(0);
    auto gone = std::make_shared<Gate>();
    FormFixture form(
        [&](std::shared_ptr<BackgroundWait> wait) {
            return std::make_unique<SaveFileWriter>(
                std::move(wait), [=](const QString &name) -> std::unique_ptr<QSaveFile> {
                    // Only the stuck file is held; the later save to next.HTM gets an ordinary
                    // QSaveFile.
                    if (name != stuck)
                        return std::make_unique<QSaveFile>(name);
                    return std::make_unique<HeldSaveFile>(name, gate, writes, gone);
                });
        },
        nullptr, 0);
    // Three pieces, so that a save that goes on after the cancel would write again.
    const QString note = (QString(1023, u'x') + u'\n').repeated(3 * savePieceLength / 1024);
    form.txtNote()->setText(note);

    // The user acts once the save is stuck in its first write.
    QTimer user;
    QString label;
    whenProgressShows(
        user,
        [&](QProgressDialog &dialog) {
            label = dialog.labelText();
            letGo(dialog, how);
        },
        [&](const QProgressDialog &) { return *writes > 0; });
    {
        // If the window never lets go, the deadline opens the gate so the test ends instead of
        // hanging, and expired() reports the failure.
        const Deadline deadline([gate] { gate->open(); });
        form.dialog->answers.append(stuck);
        form.action("mnuItemHTML")->trigger();
        QVERIFY2(!deadline.expired(), "the window waited for a write that could not end");
    }
    settleAfterLettingGo(how);
    QCOMPARE(label, QStringLiteral("Saving the document..."));
    QVERIFY(!shownProgressDialog());
    QVERIFY(form.messages->shown.isEmpty());
    QCOMPARE(form.txtNote()->text(), note);

    // The window is free while the write is still stuck: the next save works.
    const QString next = dir.filePath(QStringLiteral("next.HTM"));
    // The first write is still blocked here, so this proves the window no longer waits for it.
    QCOMPARE(saveAs(form, next), (note + QStringLiteral("\r\n")).toUtf8());
    QVERIFY(form.messages->shown.isEmpty());

    // Once free, the stuck save ends at its next piece and never replaces the file.
    gate->open();
    QVERIFY(gone->waitFor(std::chrono::seconds(60)));
    // Only the first write happened: after the gate opened, the save stopped at its next piece
    // instead of writing again.
    QCOMPARE(writes->load(), 1);
    QCOMPARE(contents(stuck), earlier);
    // QSaveFile's own destructor runs after HeldSaveFile's destructor body has opened gone, so its
    // temporary file may still exist for a moment; QTRY_COMPARE retries until only the two files
    // remain.
    QTRY_COMPARE(entries(dir.path()),
                 QStringList({QStringLiteral("next.HTM"), QStringLiteral("stuck.HTM")}));
}

QTEST_MAIN(tst_SaveCommands)
#include "tst_save_commands.moc"
