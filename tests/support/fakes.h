#pragma once

#include "platform/base/failure.h"
#include "platform/common_dialog.h"
#include "platform/inet.h"
#include "platform/message_box.h"

#include <QStringList>
#include <functional>
#include <variant>

// Answers each fetch from a script: a text, or a failure to raise.
class FakeInet : public Inet {
public:
    using Answer = std::function<QString(const QString &url)>;

    QString OpenURL(const QString &url) override
    {
        urls.append(url);
        return answer(url);
    }

    QStringList urls;
    Answer answer = [](const QString &) { return QString(); };
};

// Records every box shown, with the title that the user sees.
class FakeMessageBox : public MessageBox {
public:
    struct Shown {
        QString prompt;
        QString title;
        bool operator==(const Shown &other) const
        {
            return prompt == other.prompt && title == other.title;
        }
    };
    QList<Shown> shown;
    // Runs as each box shows, to look at the window then.
    std::function<void()> whenShown;

protected:
    void show(const QString &prompt, const QString &title) override
    {
        shown.append({prompt, title});
        if (whenShown)
            whenShown();
    }
};

// Records the settings in force each time the dialog shows, which is what the user sees, and
// answers ShowSave with the next scripted name ("" for a cancel).
class FakeCommonDialog : public CommonDialog {
public:
    struct Shown {
        QString defaultExt;
        QString filter;
        bool operator==(const Shown &other) const
        {
            return defaultExt == other.defaultExt && filter == other.filter;
        }
    };

    void setDefaultExt(const QString &extension) override { m_defaultExt = extension; }
    void setFilter(const QString &filter) override { m_filter = filter; }
    void ShowSave() override
    {
        shown.append({m_defaultExt, m_filter});
        if (whileShown)
            whileShown();
        m_fileName = answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString FileName() const override { return m_fileName; }

    QList<Shown> shown;
    QStringList answers;
    std::function<void()> whileShown;

private:
    QString m_defaultExt;
    QString m_filter;
    QString m_fileName;
};
