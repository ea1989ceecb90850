#include "platform/qt/dialog_filter.h"
#include "platform/qt/qt_common_dialog.h"
#include "window_leaks.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

// The save dialog: the filter format and Qt's real file dialog, driven offscreen.
class tst_CommonDialog : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void qtNameFilters_data();
    void qtNameFilters();
    void completesATypedNameWithTheDefaultExtension();
    void listsPatternsInEitherCase();
    void opensOnTheLastNameChosen();
    void cancelLeavesNoName();

private:
    // Shows the dialog and runs `user` on it once it is up, as the user would act.
    void showSave(QtCommonDialog &dialog, const std::function<void(QFileDialog &)> &user);
    QTemporaryDir m_dir;
};

void tst_CommonDialog::cleanup()
{
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

void tst_CommonDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void tst_CommonDialog::showSave(QtCommonDialog &dialog,
                                const std::function<void(QFileDialog &)> &user)
{
    bool acted = false;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        user(*qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        acted = true;
    });
    dialog.ShowSave();
    QVERIFY(acted);
}

void tst_CommonDialog::qtNameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("HTML") << "HTML files (*.HTML;*.HTM)|*.HTML;*.HTM"
                          << QStringList{u"HTML files (*.HTML;*.HTM) (*.HTML *.HTM)"_s};
    QTest::newRow("text") << "Text files (*.TXT)|*.TXT"
                          << QStringList{u"Text files (*.TXT) (*.TXT)"_s};
    QTest::newRow("two types") << "Pages|*.htm|All|*.*"
                               << QStringList{u"Pages (*.htm)"_s, u"All (*.*)"_s};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("description without patterns") << "Pages" << QStringList{};
    QTest::newRow("empty patterns skipped")
        << "Pages|;*.htm;; *.html |" << QStringList{u"Pages (*.htm *.html)"_s};
}

void tst_CommonDialog::qtNameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(toQtNameFilters(filter), expected);
}

void tst_CommonDialog::completesATypedNameWithTheDefaultExtension()
{
    QtCommonDialog dialog;
    dialog.setDefaultExt(QStringLiteral("HTM"));
    dialog.setFilter(QStringLiteral("HTML files (*.HTML;*.HTM)|*.HTML;*.HTM"));
    showSave(dialog, [&](QFileDialog &shown) {
        QCOMPARE(shown.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(shown.findChild<QComboBox *>(u"fileTypeCombo"_s)->currentText(),
                 QStringLiteral("HTML files (*.HTML;*.HTM)"));
        shown.setDirectory(m_dir.path());
        QTest::keyClicks(shown.findChild<QLineEdit *>(u"fileNameEdit"_s), QStringLiteral("NAME"));
        QTest::keyClick(shown.findChild<QLineEdit *>(u"fileNameEdit"_s), Qt::Key_Return);
    });
    QCOMPARE(dialog.FileName(), m_dir.filePath(QStringLiteral("NAME.HTM")));
}

void tst_CommonDialog::listsPatternsInEitherCase()
{
    for (const char *name : {"page.html", "OLD.HTM", "notes.txt"}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QtCommonDialog dialog;
    dialog.setDefaultExt(QStringLiteral("HTM"));
    dialog.setFilter(QStringLiteral("HTML files (*.HTML;*.HTM)|*.HTML;*.HTM"));
    QStringList listed;
    showSave(dialog, [&](QFileDialog &shown) {
        shown.setDirectory(m_dir.path());
        auto *view = shown.findChild<QListView *>(u"listView"_s);
        const auto names = [&] {
            QStringList found;
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                found.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
            found.sort();
            return found;
        };
        QVERIFY(QTest::qWaitFor([&] { return names().contains(QStringLiteral("page.html")); }));
        listed = names();
        shown.reject();
    });
    QVERIFY2(listed.contains(QStringLiteral("page.html")), qPrintable(listed.join(u',')));
    QVERIFY(listed.contains(QStringLiteral("OLD.HTM")));
    QVERIFY(!listed.contains(QStringLiteral("notes.txt")));
}

void tst_CommonDialog::opensOnTheLastNameChosen()
{
    QtCommonDialog dialog;
    dialog.setDefaultExt(QStringLiteral("TXT"));
    dialog.setFilter(QStringLiteral("Text files (*.TXT)|*.TXT"));
    const QString chosen = m_dir.filePath(QStringLiteral("first.TXT"));
    showSave(dialog, [&](QFileDialog &shown) {
        shown.selectFile(chosen);
        static_cast<QDialog &>(shown).accept();
    });
    QCOMPARE(dialog.FileName(), chosen);

    QStringList offered;
    showSave(dialog, [&](QFileDialog &shown) {
        offered = shown.selectedFiles();
        static_cast<QDialog &>(shown).accept();
    });
    QCOMPARE(offered, QStringList{chosen});
    QCOMPARE(dialog.FileName(), chosen);
}

void tst_CommonDialog::cancelLeavesNoName()
{
    QtCommonDialog dialog;
    dialog.setDefaultExt(QStringLiteral("HTM"));
    dialog.setFilter(QStringLiteral("HTML files (*.HTML;*.HTM)|*.HTML;*.HTM"));
    showSave(dialog, [&](QFileDialog &shown) {
        shown.selectFile(m_dir.filePath(QStringLiteral("saved.HTM")));
        static_cast<QDialog &>(shown).accept();
    });
    QVERIFY(!dialog.FileName().isEmpty());

    showSave(dialog, [](QFileDialog &shown) { shown.reject(); });
    QVERIFY(dialog.FileName().isEmpty());
}

QTEST_MAIN(tst_CommonDialog)
#include "tst_common_dialog.moc"
