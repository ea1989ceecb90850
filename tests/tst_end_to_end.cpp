#include "http_fixture.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Long enough for a loaded machine; only a failing test waits this long.
constexpr int deadlineMs = 20000;

// The client area below the menu bar, and where a user clicks in it, as form1.ui lays it out.
constexpr QSize clientArea(806, 758);
constexpr QPoint urlBox(96 + 641 / 2, 104 + 25 / 2);
constexpr QPoint noteBox(96 + 641 / 2, 136 + 497 / 2);
constexpr QPoint retrieveButton(640 + 97 / 2, 640 + 25 / 2);

// Non-ASCII text and both kinds of line end, which a save must give back byte for byte.
const QByteArray page("<html>\n<p>caf\xc3\xa9</p>\r\n</html>\n");

// A regular expression, in xdotool's extended syntax, that matches just this title.
QString exactly(const QString &title)
{
    QString pattern = QStringLiteral("^");
    for (const QChar c : title) {
        if (QStringLiteral("\\.[]()*+?{}|^$").contains(c))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('$');
}

} // namespace

// The real program on an X server of the test's own, used through the mouse and keyboard.
class tst_EndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savesTheRetrievedPage_data();
    void savesTheRetrievedPage();
    void showsWhyAnAddressFails_data();
    void showsWhyAnAddressFails();
    void endingTheProgram_data();
    void endingTheProgram();
    void closingDuringAFetch_data();
    void closingDuringAFetch();
    void retrievesAndSavesWithTheKeyboardAlone();
    void messageBoxAnswersTheKeyboard_data();
    void messageBoxAnswersTheKeyboard();
    void progressDialogAnswersTheKeyboard_data();
    void progressDialogAnswersTheKeyboard();

private:
    QStringList programWindows() const;
    QStringList programWindow(const QString &title) const;
    bool clickInClientArea(QPoint position);
    bool retrieve(const QString &url);
    bool chooseFromFileMenu(const QString &accessKey);
    bool saveAs(const QString &accessKey, const QString &typedName);
    bool failed(const QString &step);
    QString shownTitles() const;
    QByteArray savedBytes(const QString &name) const;

    // First, so that it outlasts the program shown on it.
    XSession m_x;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HttpFixture> m_server;
    std::unique_ptr<ChildProcess> m_program;
    QString m_window;
    int m_menuBarHeight = 0;
    QString m_failedStep;
};

void tst_EndToEnd::initTestCase()
{
    const QString missing = missingPrograms({QStringLiteral("Xvfb"), QStringLiteral("openbox"),
                                             QStringLiteral("xdotool"), QStringLiteral("xprop"),
                                             QStringLiteral("xdpyinfo"), QStringLiteral("wmctrl")});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY2(QFileInfo(QStringLiteral(QUIBBET_PROGRAM)).isExecutable(), QUIBBET_PROGRAM);
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
}

void tst_EndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<HttpFixture>();
    m_server->route("/page", HttpReply::document(page, "text/html"));
    m_server->route("/silent", HttpReply::silence());

    m_program = std::make_unique<ChildProcess>();
    m_program->setProcessEnvironment(m_x.environment());
    m_program->setProcessChannelMode(QProcess::MergedChannels);
    m_program->setWorkingDirectory(m_dir->path());
    m_program->start(QStringLiteral(QUIBBET_PROGRAM), {});
    QVERIFY2(m_program->waitForStarted(deadlineMs), qPrintable(m_program->errorString()));

    m_window = m_x.waitForWindow(programWindow(QStringLiteral("Vantrope")));
    QVERIFY2(!m_window.isEmpty(), "the window did not show");
    QVERIFY2(m_x.waitForActive(m_window), "the window did not get the focus");
    const QSize size = m_x.size(m_window);
    QCOMPARE(size.width(), clientArea.width());
    m_menuBarHeight = size.height() - clientArea.height();
    QVERIFY2(m_menuBarHeight > 0, "the window has no menu bar");
}

void tst_EndToEnd::cleanup()
{
    if (m_program) {
        m_program->stop();
        const QByteArray output = m_program->readAll();
        if (QTest::currentTestFailed() && !output.isEmpty())
            qInfo().noquote() << "The program's output:" << output;
        m_program.reset();
    }
    m_server.reset();
    m_dir.reset();
}

void tst_EndToEnd::savesTheRetrievedPage_data()
{
    QTest::addColumn<QString>("accessKey");
    QTest::addColumn<QString>("savedName");

    QTest::newRow("Save As HTML") << "h"
                                  << "page.HTM";
    QTest::newRow("Save As Text") << "s"
                                  << "page.TXT";
}

void tst_EndToEnd::savesTheRetrievedPage()
{
    QFETCH(QString, accessKey);
    QFETCH(QString, savedName);

    QVERIFY2(retrieve(m_server->url("/page")), qPrintable(m_failedStep));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, deadlineMs);
    // No need to wait for the text: the window holds back keys until the transfer has ended.
    // Typed without an extension: the dialog adds the one that the command asks for.
    QVERIFY2(saveAs(accessKey, m_dir->filePath(QStringLiteral("page"))), qPrintable(m_failedStep));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->filePath(savedName)), deadlineMs);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{savedName});
    QCOMPARE(savedBytes(savedName), page + "\r\n");
}

void tst_EndToEnd::showsWhyAnAddressFails_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");

    QTest::newRow("connection refused")
        << "http://127.0.0.1:1/"
        << "Could not connect to 127.0.0.1 port 1: connection refused";
    QTest::newRow("shorter than 12 characters") << "http://a.b"
                                                << "Quibbet";
}

void tst_EndToEnd::showsWhyAnAddressFails()
{
    QFETCH(QString, url);
    QFETCH(QString, title);

    // A page first, so that the note box has text to keep.
    QVERIFY2(retrieve(m_server->url("/page")), qPrintable(m_failedStep));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, deadlineMs);

    QVERIFY2(retrieve(url), qPrintable(m_failedStep));
    const QString box = m_x.waitForWindow(programWindow(title));
    QVERIFY2(
        !box.isEmpty(),
        qPrintable(
            QStringLiteral("no message box titled \"%1\" among %2").arg(title, shownTitles())));
    QCOMPARE(m_x.title(box), title);
    QVERIFY(m_x.waitForActive(box));
    QVERIFY(m_x.key(QStringLiteral("Return")));
    QVERIFY(m_x.waitForNoWindow(programWindow(title)));
    QCOMPARE(m_program->state(), QProcess::Running);

    QVERIFY2(saveAs(QStringLiteral("s"), m_dir->filePath(QStringLiteral("kept"))),
             qPrintable(m_failedStep));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->filePath(QStringLiteral("kept.TXT"))),
                             deadlineMs);
    QCOMPARE(savedBytes(QStringLiteral("kept.TXT")), page + "\r\n");
    QCOMPARE(m_server->requests().size(), 1);
}

void tst_EndToEnd::endingTheProgram_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("File, Exit") << "menu";
    QTest::newRow("Alt+F4, the window manager's key") << "key";
    QTest::newRow("a close request through the window manager") << "request";
}

void tst_EndToEnd::endingTheProgram()
{
    QFETCH(QString, how);

    // Unsaved text must not hold the program up.
    QVERIFY(clickInClientArea(noteBox));
    QVERIFY(m_x.type(QStringLiteral("never saved")));

    if (how == QLatin1String("menu"))
        QVERIFY2(chooseFromFileMenu(QStringLiteral("x")), qPrintable(m_failedStep));
    else if (how == QLatin1String("key"))
        QVERIFY(m_x.key(QStringLiteral("alt+F4")));
    else
        QVERIFY(m_x.run(QStringLiteral("wmctrl"),
                        {QStringLiteral("-i"), QStringLiteral("-c"), m_window}));

    QVERIFY2(m_program->waitForFinished(deadlineMs), "the program is still running");
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
}

void tst_EndToEnd::closingDuringAFetch_data()
{
    QTest::addColumn<bool>("progressFirst");

    QTest::newRow("in the first half second") << false;
    QTest::newRow("while the progress shows") << true;
}

// A close request through the window manager ends the program whenever it comes, even while
// the window waits for a server that never answers.
void tst_EndToEnd::closingDuringAFetch()
{
    QFETCH(bool, progressFirst);

    QVERIFY2(retrieve(m_server->url("/silent")), qPrintable(m_failedStep));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, deadlineMs);
    if (progressFirst)
        QVERIFY2(!m_x.waitForWindow(programWindow(QStringLiteral("Quibbet"))).isEmpty(),
                 "the progress dialog did not show");
    QVERIFY(
        m_x.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), m_window}));

    QVERIFY2(m_program->waitForFinished(deadlineMs), "the program is still running");
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
}

// Tab order from the note box, which has the focus at start: the URL box, then the button.
void tst_EndToEnd::retrievesAndSavesWithTheKeyboardAlone()
{
    QVERIFY(m_x.key(QStringLiteral("Tab")));
    QVERIFY(m_x.key(QStringLiteral("ctrl+a")));
    QVERIFY(m_x.type(m_server->url("/page")));
    QVERIFY(m_x.key(QStringLiteral("Tab")));
    QVERIFY(m_x.key(QStringLiteral("space")));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, deadlineMs);

    QVERIFY2(saveAs(QStringLiteral("h"), m_dir->filePath(QStringLiteral("typed"))),
             qPrintable(m_failedStep));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->filePath(QStringLiteral("typed.HTM"))),
                             deadlineMs);
    QCOMPARE(savedBytes(QStringLiteral("typed.HTM")), page + "\r\n");
}

void tst_EndToEnd::messageBoxAnswersTheKeyboard_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Return") << "Return";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Space") << "space";
}

void tst_EndToEnd::messageBoxAnswersTheKeyboard()
{
    QFETCH(QString, key);

    QVERIFY2(retrieve(QStringLiteral("http://a.b")), qPrintable(m_failedStep));
    const QStringList box = programWindow(QStringLiteral("Quibbet"));
    QVERIFY2(m_x.waitForActive(m_x.waitForWindow(box)), qPrintable(shownTitles()));
    QVERIFY(m_x.key(key));
    QVERIFY(m_x.waitForNoWindow(box));
    QVERIFY(m_x.waitForActive(m_window));
    QCOMPARE(m_program->state(), QProcess::Running);
}

void tst_EndToEnd::progressDialogAnswersTheKeyboard_data()
{
    messageBoxAnswersTheKeyboard_data();
}

// Each of them cancels a transfer whose server never answers, and the window takes commands
// again.
void tst_EndToEnd::progressDialogAnswersTheKeyboard()
{
    QFETCH(QString, key);

    m_server->route("/silent", HttpReply::silence());
    QVERIFY2(retrieve(m_server->url("/silent")), qPrintable(m_failedStep));
    const QStringList dialog = programWindow(QStringLiteral("Quibbet"));
    QVERIFY2(m_x.waitForActive(m_x.waitForWindow(dialog)), qPrintable(shownTitles()));
    QVERIFY(m_x.key(key));
    QVERIFY(m_x.waitForNoWindow(dialog));
    QVERIFY(m_x.waitForActive(m_window));

    QVERIFY2(retrieve(m_server->url("/page")), qPrintable(m_failedStep));
    QVERIFY2(saveAs(QStringLiteral("s"), m_dir->filePath(QStringLiteral("after"))),
             qPrintable(m_failedStep));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->filePath(QStringLiteral("after.TXT"))),
                             deadlineMs);
    QCOMPARE(savedBytes(QStringLiteral("after.TXT")), page + "\r\n");
}

QStringList tst_EndToEnd::programWindows() const
{
    return {QStringLiteral("--pid"), QString::number(m_program->processId())};
}

QStringList tst_EndToEnd::programWindow(const QString &title) const
{
    return QStringList{QStringLiteral("--all")} + programWindows() +
           QStringList{QStringLiteral("--name"), exactly(title)};
}

bool tst_EndToEnd::clickInClientArea(QPoint position)
{
    return m_x.click(m_window, position + QPoint(0, m_menuBarHeight));
}

// Replaces the address as a user would, by selecting what the box holds and typing over it.
bool tst_EndToEnd::retrieve(const QString &url)
{
    if (!clickInClientArea(urlBox) || !m_x.key(QStringLiteral("ctrl+a")) || !m_x.type(url))
        return failed(QStringLiteral("typing the address"));
    if (!clickInClientArea(retrieveButton))
        return failed(QStringLiteral("clicking Retrieve HTML"));
    return true;
}

bool tst_EndToEnd::chooseFromFileMenu(const QString &accessKey)
{
    if (!m_x.key(QStringLiteral("alt+f")) || m_x.waitForMenu(programWindows()).isEmpty())
        return failed(QStringLiteral("opening the File menu"));
    if (!m_x.key(accessKey))
        return failed(QStringLiteral("pressing %1 in the File menu").arg(accessKey));
    return true;
}

bool tst_EndToEnd::saveAs(const QString &accessKey, const QString &typedName)
{
    if (!chooseFromFileMenu(accessKey))
        return false;
    const QStringList dialog = programWindow(QStringLiteral("Save As"));
    const QString window = m_x.waitForWindow(dialog);
    if (window.isEmpty() || !m_x.waitForActive(window))
        return failed(QStringLiteral("waiting for the save dialog among ") + shownTitles());
    // The dialog may propose the name chosen last; the typed one replaces it.
    if (!m_x.key(QStringLiteral("ctrl+a")) || !m_x.type(typedName) ||
        !m_x.key(QStringLiteral("Return")))
        return failed(QStringLiteral("typing the file name"));
    if (!m_x.waitForNoWindow(dialog))
        return failed(QStringLiteral("waiting for the save dialog to close"));
    return true;
}

bool tst_EndToEnd::failed(const QString &step)
{
    m_failedStep = step;
    return false;
}

// What the program shows, for a failure's message.
QString tst_EndToEnd::shownTitles() const
{
    QStringList titles;
    for (const QString &window : m_x.windows(programWindows()))
        titles.append(QLatin1Char('"') + m_x.title(window) + QLatin1Char('"'));
    return titles.join(QStringLiteral(", "));
}

QByteArray tst_EndToEnd::savedBytes(const QString &name) const
{
    QFile file(m_dir->filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTEST_GUILESS_MAIN(tst_EndToEnd)
#include "tst_end_to_end.moc"
