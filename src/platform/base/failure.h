#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

// A raised failure; its description is what the user is shown.
class Failure : public std::exception {
public:
    explicit Failure(QString description)
        : m_description(std::move(description))
        , m_what(m_description.toUtf8())
    {
    }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

// The user stopped a long operation; the command ends quietly.
class Cancelled : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled by the user"; }
};

// What the user is told of the exception being handled, Cancelled aside: a Failure's own
// description, running out of memory, or another exception's text. Call it in a catch block.
QString currentFailureDescription();
