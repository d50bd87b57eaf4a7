#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// A procedure list split into its calls: each call's text, its check name
// and the call as the interpreter takes it. A plate's or a field's list is
// the same at every run, so each list is split once and kept by its text;
// past the most kept, the lists start afresh.
struct EcProcCall
{
    QString call;
    QString name;
    QByteArray utf8;
};

class EcProcCalls
{
public:
    explicit EcProcCalls(int most)
        : most(most)
    { }

    // The calls of the list. The reference holds until the next list is
    // split: a run whose checks may meet further lists keeps a copy.
    const QList<EcProcCall> &of(const QString &list);

private:
    int most;
    QHash<QString, QList<EcProcCall>> split;
};
