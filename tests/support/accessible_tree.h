#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One accessible object as a screen reader sees it, in the tree's depth-first order.
struct Accessible {
    int depth = 0;
    QString role;
    QString name;
    QString description;
    // Such as "showing": on the screen, not hidden or scrolled away.
    QStringList states;
    // Relation type, such as "label-for", to the names of its targets.
    QMap<QString, QStringList> relations;
    // For an object with text: how many characters it has, and the first 65536 of them.
    int characters = -1;
    QString text;
};

using Tree = QList<Accessible>;

// Why the tree cannot be read here (Python's AT-SPI module is missing); empty when it can.
QString missingTreeReader();

// The tree that tests/accessible_tree.py prints, one JSON object a line.
Tree parseAccessibleTree(const QByteArray &lines);

// Runs that script, at `reader`, on the program with process id `pid`, with the environment
// that names the session bus; empty when the program is not on the accessibility bus yet.
Tree readAccessibleTree(const QString &reader, const QProcessEnvironment &environment, qint64 pid);

// The first object of the role and name, with everything below it; empty when there is none.
Tree subtree(const Tree &tree, const QString &role, const QString &name);

// The tree indented, roles and names, for a failure's message.
QString describe(const Tree &tree);
