/*
 * Test helpers that run a Python AT-SPI script against a running program and parse its output, one
 * JSON object per line, into a flat depth-first Tree. They can also cut out the part under one
 * object and indent a tree for failure messages.
 */
#include "accessible_tree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace Qt::StringLiterals;

Tree parseAccessibleTree(const QByteArray &lines)
{
    Tree tree;
    for (const QByteArray &line : lines.split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // A line that is not a JSON object yields an empty object and is skipped; this includes
        // the empty piece after the final newline.
        if (object.isEmpty())
            continue;
        Accessible accessible;
        accessible.depth = object.value(u"depth"_s).toInt();
        accessible.role = object.value(u"role"_s).toString();
        accessible.name = object.value(u"name"_s).toString();
        accessible.description = object.value(u"description"_s).toString();
        for (const QJsonValue state : object.value(u"states"_s).toArray())
            accessible.states.append(state.toString());
        for (const QJsonValue relation : object.value(u"relations"_s).toArray()) {
            QStringList targets;
            for (const QJsonValue target : relation.toObject().value(u"targets"_s).toArray())
                targets.append(target.toString());
            // When a relation type appears twice, only its last targets are kept, because insert
            // replaces the entry.
            accessible.relations.insert(relation.toObject().value(u"type"_s).toString(), targets);
        }
        // -1 marks an object that reported no character count.
        accessible.characters = object.value(u"characters"_s).toInt(-1);
        accessible.text = object.value(u"text"_s).toString();
        tree.append(accessible);
    }
    return tree;
}

Tree readAccessibleTree(const QString &reader, const QProcessEnvironment &environment, qint64 pid)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // The script gets the process id as its only argument.
    process.start(u"/usr/bin/python3"_s, {reader, QString::number(pid)});
    // Long enough for a loaded machine.
    if (!process.waitForFinished(20000))
        return {};
    // Output is parsed even after a nonzero exit, so whatever the script printed still counts.
    return parseAccessibleTree(process.readAllStandardOutput());
}

Tree subtree(const Tree &tree, const QString &role, const QString &name)
{
    for (qsizetype i = 0; i < tree.size(); ++i) {
        if (tree.at(i).role != role || tree.at(i).name != name)
            continue;
        qsizetype end = i + 1;
        // The object's part runs over the following entries that are deeper than it and ends at
        // the first one at its depth or above. With depths 0,1,2,1,0 and a match at index 1, end
        // stops at 3, which gives two entries.
        while (end < tree.size() && tree.at(end).depth > tree.at(i).depth)
            ++end;
        return tree.mid(i, end - i);
    }
    return {};
}

QString describe(const Tree &tree)
{
    QStringList lines;
    for (const Accessible &object : tree)
        lines.append(QString(object.depth * 2, u' ') + object.role + u" \""_s + object.name + u'"');
    return lines.join(u'\n');
}

QString missingTreeReader()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    // A python3 that does not start, does not finish in time or exits nonzero all count as the
    // module missing.
    if (probe.waitForFinished(60000) && probe.exitCode() == 0)
        return {};
    return QStringLiteral("python3-pyatspi is missing; scripts/install-deps.sh test installs it");
}
