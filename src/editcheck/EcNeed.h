#pragma once

// The need list of the open patient: which pages edit checks declared
// required, optional, unexpected or hidden. Declarations of a plate-exit
// check wait for the page's save; the others take effect at once. The
// trigger queue's need steps read it.

#include <QList>
#include <QString>

class EcNeed
{
public:
    struct Need
    {
        int type = 0;
        QString visits;
        QString plates;
        bool trigger = false;
    };

    EcNeed() = default;
    void clear();

    // A trigger declaration for the visits and plates; false with errorText.
    bool addNeedData(const QString &visits, const QString &plates, bool exit, bool trigger);
    // A declaration of a need type (0 to 4).
    bool addNeedData(int type, const QString &visits, const QString &plates, bool exit);
    // The waiting declarations of a saved page take effect.
    void commitTrigAction(unsigned visit, unsigned plate);
    // The declarations in force that cover the page.
    QList<Need> getNeedData(unsigned visit, unsigned plate, bool inForce) const;

    QList<Need> needs;
    QList<Need> pending;
    bool changed = false;
    QString errorText;

private:
    bool add(Need need, bool exit);
};
