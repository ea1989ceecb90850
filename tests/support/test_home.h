#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A home folder of the test's own, with a private runtime folder, for programs that must see
// nothing of the desktop or the settings of whoever runs the test.
class TestHome {
public:
    // False with the reason in error() when the folder cannot be made.
    bool create();
    QString error() const { return m_error; }

    QString path() const { return m_dir->path(); }
    QString runtimeFolder() const { return m_dir->filePath(QStringLiteral("runtime")); }

    // The test's own environment less whatever names a desktop, a display or a session bus,
    // with this home and its folders.
    QProcessEnvironment environment() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_error;
};
