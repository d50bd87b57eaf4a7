/*
 * Fills the submenu of missing-value labels, switches the Reload row of a File menu, and compares
 * two sets of field actions. The submenu's actions are kept in a list held by the caller, which
 * has to pass the same list each time so that the old ones can be deleted.
 */
#include "app/FieldActions.h"

#include "model/Study.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

QStringList fillMissingMenu(QMenu *submenu, const Study *study, QObject *owner, QList<QAction *> &actions)
{
    QStringList labels;
    if (!submenu || !study)
        return labels;
    // clear() deletes the actions a menu owns itself, so owner must not be the submenu: the
    // entries in the list would then be deleted a second time by the next line.
    submenu->clear();
    qDeleteAll(actions);
    actions.clear();
    labels = study->missingMap.map.values();
    labels.append(QCoreApplication::translate("FieldActions", "No Code (reset)"));
    for (int i = 0; i < labels.count(); ++i) {
        // The reset row comes last, behind a separator that is not put in actions. Two codes give
        // rows 0 and 1, the separator, then row 2, so list positions still match the labels.
        if (i == labels.count() - 1)
            submenu->addSeparator();
        auto *a = new QAction(labels.at(i), owner);
        submenu->addAction(a);
        actions.append(a);
    }
    return labels;
}

void setReloadRowVisible(QMenu *fileMenu, bool visible)
{
    if (!fileMenu)
        return;
    const QList<QAction *> all = fileMenu->actions();
    for (QAction *a : all) {
        if (a->isSeparator()) {
            a->setVisible(visible);
            break;
        }
        // The untranslated label, as the menus were built with it.
        if (a->text() == QLatin1String("Re&load"))
            a->setVisible(visible);
    }
}

bool FieldActionState::operator==(const FieldActionState &o) const
{
    // A new member of the struct has to be added here too, or two states that differ only in it
    // compare as equal.
    return missing == o.missing && revert == o.revert && addReason == o.addReason && deleteReason == o.deleteReason
        && reply == o.reply && addQuery == o.addQuery && editQuery == o.editQuery && deleteQuery == o.deleteQuery
        && replyPermitted == o.replyPermitted && reasonPermitted == o.reasonPermitted;
}

FieldActionState fieldActionState(const FieldWidget *, const Record *, const Study *, const FieldActionInput &)
{
    return {};
}
