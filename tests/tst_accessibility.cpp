#include "accessible_tree.h"
#include "http_fixture.h"
#include "session_bus.h"
#include "x_session.h"

#include <QFileInfo>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a loaded machine; only a failing test waits this long.
constexpr int deadlineMs = 20000;

const QString labelText =
    u"Enter URL and hit the Retrieve Button. Then click FILE at the top to save code."_s;

} // namespace

// The real program on an X server of the test's own with the accessibility bus in a D-Bus
// session of its own, read as a screen reader reads it: through AT-SPI, by
// tests/accessible_tree.py.
class tst_Accessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parts_data();
    void parts();
    void labelNamesTheAddressBox();
    void messageBoxAnnouncesItsText_data();
    void messageBoxAnnouncesItsText();
    void progressDialogAnnouncesItsText();
    void noteBoxReadsTheExactText();

private:
    Tree tree() const;
    // Polls the tree until `wanted` finds what it looks for.
    Tree waitForTree(const std::function<bool(const Tree &)> &wanted) const;
    bool typeAddressAndRetrieve(const QString &url);

    // First, so that the bus and the program end before the X server.
    XSession m_x;
    SessionBus m_bus;
    std::unique_ptr<ChildProcess> m_program;
    QString m_window;
};

void tst_Accessibility::initTestCase()
{
    const QString missing =
        missingPrograms({u"Xvfb"_s, u"openbox"_s, u"xdotool"_s, u"dbus-daemon"_s});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    const QString noReader = missingTreeReader();
    QVERIFY2(noReader.isEmpty(), qPrintable(noReader));
    QVERIFY2(QFileInfo(QStringLiteral(QUIBBET_PROGRAM)).isExecutable(), QUIBBET_PROGRAM);
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
    QVERIFY2(m_bus.start(m_x.environment()), qPrintable(m_bus.error()));
}

void tst_Accessibility::init()
{
    QProcessEnvironment environment = m_bus.environment();
    // Qt joins the accessibility bus only when a screen reader asks for it, or with this.
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    m_program = std::make_unique<ChildProcess>();
    m_program->setProcessChannelMode(QProcess::MergedChannels);
    m_window = m_x.showProgram(*m_program, QStringLiteral(QUIBBET_PROGRAM), environment);
    QVERIFY2(!m_window.isEmpty(), qPrintable(m_x.error()));
    const Tree shown = waitForTree(
        [](const Tree &tree) { return !subtree(tree, u"frame"_s, u"Vantrope"_s).isEmpty(); });
    QVERIFY2(!shown.isEmpty(), "the window is not on the accessibility bus");
}

void tst_Accessibility::cleanup()
{
    if (m_program) {
        m_program->stop();
        if (QTest::currentTestFailed())
            qInfo().noquote() << "The program's output:" << m_program->readAll();
    }
    m_program.reset();
}

void tst_Accessibility::parts_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::newRow("label") << "label" << labelText << "";
    QTest::newRow("URL box") << "text"
                             << "Document address"
                             << "The address of the web document whose source you want, such as "
                                "http://www.example.com. Press Retrieve HTML to fetch it.";
    QTest::newRow("note box") << "text"
                              << "Document source"
                              << "The retrieved document's source text, which you can read and "
                                 "edit. Save it from the File menu as an HTML or a text file.";
    QTest::newRow("button") << "push button"
                            << "Retrieve HTML"
                            << "Fetches the document at the address and shows its source in the "
                               "document source box.";
    QTest::newRow("File menu") << "menu item"
                               << "File"
                               << "";
    QTest::newRow("Save As HTML") << "menu item"
                                  << "Save As HTML..."
                                  << "";
    QTest::newRow("Save As Text") << "menu item"
                                  << "Save As Text..."
                                  << "";
    QTest::newRow("Exit") << "menu item"
                          << "Exit"
                          << "";
}

void tst_Accessibility::parts()
{
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    const Tree window = subtree(tree(), u"frame"_s, u"Vantrope"_s);
    const Tree part = subtree(window, role, name);
    QVERIFY2(!part.isEmpty(),
             qPrintable(u"no %1 \"%2\" in\n%3"_s.arg(role, name, describe(window))));
    QCOMPARE(part.constFirst().description, description);
}

void tst_Accessibility::labelNamesTheAddressBox()
{
    const Tree window = subtree(tree(), u"frame"_s, u"Vantrope"_s);
    const Tree label = subtree(window, u"label"_s, labelText);
    QVERIFY(!label.isEmpty());
    QCOMPARE(label.constFirst().relations.value(u"label-for"_s),
             QStringList{u"Document address"_s});
    const Tree box = subtree(window, u"text"_s, u"Document address"_s);
    QVERIFY(!box.isEmpty());
    QCOMPARE(box.constFirst().relations.value(u"labelled-by"_s), QStringList{labelText});
}

void tst_Accessibility::messageBoxAnnouncesItsText_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("shorter than 12 characters")
        << "http://a.b"
        << "Quibbet" << QStringList{u"Enter valid document name in the URL box"_s};
    const QString refused = u"Could not connect to 127.0.0.1 port 1: connection refused"_s;
    QTest::newRow("connection refused")
        << "http://127.0.0.1:1/" << refused << QStringList{u"Error opening URL"_s, refused};
}

void tst_Accessibility::messageBoxAnnouncesItsText()
{
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(QStringList, labels);

    QVERIFY(typeAddressAndRetrieve(url));
    Tree box;
    const Tree shown = waitForTree([&](const Tree &tree) {
        // An alert is what screen readers read out in full as soon as it shows.
        box = subtree(tree, u"alert"_s, title);
        return std::all_of(labels.cbegin(), labels.cend(), [&](const QString &text) {
            return !subtree(box, u"label"_s, text).isEmpty();
        });
    });
    QVERIFY2(!shown.isEmpty(), qPrintable(u"no alert \"%1\" saying \"%2\" in\n%3"_s.arg(
                                   title, labels.join(u"\", \""_s), describe(tree()))));
    QVERIFY(!subtree(box, u"push button"_s, u"OK"_s).isEmpty());

    QVERIFY(m_x.key(u"Return"_s));
    QVERIFY(!waitForTree([&](const Tree &tree) {
                 return subtree(tree, u"alert"_s, title).isEmpty();
             }).isEmpty());
}

void tst_Accessibility::progressDialogAnnouncesItsText()
{
    HttpFixture server;
    server.route("/silent", HttpReply::silence());
    QVERIFY(typeAddressAndRetrieve(server.url("/silent")));

    Tree dialog;
    const Tree shown = waitForTree([&](const Tree &tree) {
        dialog = subtree(tree, u"dialog"_s, u"Quibbet"_s);
        return !subtree(dialog, u"label"_s, u"Waiting for the server..."_s).isEmpty();
    });
    QVERIFY2(!shown.isEmpty(), qPrintable(describe(tree())));
    QVERIFY(!subtree(dialog, u"push button"_s, u"Cancel"_s).isEmpty());
    QVERIFY(!subtree(dialog, u"progress bar"_s, QString()).isEmpty());

    QVERIFY(m_x.key(u"Escape"_s));
    QVERIFY(!waitForTree([](const Tree &tree) {
                 return subtree(tree, u"dialog"_s, u"Quibbet"_s).isEmpty();
             }).isEmpty());
}

// A long line's rows are no line breaks to a screen reader, and each line end is the
// document's own.
void tst_Accessibility::noteBoxReadsTheExactText()
{
    QString line;
    for (int i = 0; i < 3000; ++i)
        line += QChar(u'a' + i % 23);
    const QString page = u"<p>\r\n"_s + line + u"\nend\r"_s;
    HttpFixture server;
    server.route("/long", HttpReply::document(page.toUtf8()));
    QVERIFY(typeAddressAndRetrieve(server.url("/long")));

    Tree note;
    const Tree shown = waitForTree([&](const Tree &tree) {
        note = subtree(tree, u"text"_s, u"Document source"_s);
        return !note.isEmpty() && note.constFirst().characters > 0;
    });
    QVERIFY2(!shown.isEmpty(), qPrintable(describe(tree())));
    QCOMPARE(note.constFirst().characters, page.size());
    QCOMPARE(note.constFirst().text, page);
}

Tree tst_Accessibility::tree() const
{
    return readAccessibleTree(QStringLiteral(QUIBBET_TREE_READER), m_bus.environment(),
                              m_program->processId());
}

Tree tst_Accessibility::waitForTree(const std::function<bool(const Tree &)> &wanted) const
{
    Tree found;
    const bool seen = QTest::qWaitFor([&] { return wanted(found = tree()); }, deadlineMs);
    return seen ? found : Tree();
}

// With the keyboard alone: Tab from the note box to the URL box, the address typed over what
// the box holds, Tab to the button and Space to press it.
bool tst_Accessibility::typeAddressAndRetrieve(const QString &url)
{
    return m_x.key(u"Tab"_s) && m_x.key(u"ctrl+a"_s) && m_x.type(url) && m_x.key(u"Tab"_s) &&
           m_x.key(u"space"_s);
}

QTEST_GUILESS_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
