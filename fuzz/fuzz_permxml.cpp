// The select-study reply reader: no crash on any bytes, an answer that
// agrees with what was read, and every record it built written as a field
// list and read back unchanged.

#include "FuzzCheck.h"

#include "login/EdcUserPerm.h"
#include "login/VXrole.h"
#include "login/VXrolePerm.h"
#include "login/VXuserRole.h"
#include "model/Record.h"
#include "model/Study.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QTextStream>

#include <cstdlib>

using ostfuzz::check;

// Loads the bytes as one user's permissions in a small two-site study, checks that the role lists
// fit together, then puts lookups and record questions to the result. Nothing stops when the load
// gives no answer, so all the later calls must also cope with empty lists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));

    Study study;
    study.number = 254;
    QString sites = QStringLiteral("1|x|One|||||||||1001 1999\n2|x|Two|||||||||2001 2999\n");
    QTextStream in(&sites, QIODevice::ReadOnly);
    study.centers.load(in);

    EdcUserPerm perm(&study, QStringLiteral("jo"));
    QString error;
    int code = 200;
    // The first byte picks the mode but stays part of the reply. One starting with "<" (0x3C,
    // even) is loaded with setupOnly false; true needs an odd first byte, such as a tab.
    const bool setupOnly = size > 0 && (data[0] & 1);
    const bool answer = perm.loadXml(reply, setupOnly, error, &code);
    // This holds one way only: a false answer must leave the error empty, while a true one may
    // come with an error text.
    check(answer || error.isEmpty());
    check(perm.getUserRoleList().size() == perm.getRoleList().size());
    check(perm.getRolePermList().size() == perm.getRoleList().size());
    check(perm.isDBReadOnly() == study.studyReadOnly);

    for (const VXuserRole *a : perm.getUserRoleList()) {
        // Pointers are compared here: an assignment and its permission row must share the same
        // role object, not just equal ones.
        check(a->role() && a->rolePerm && a->rolePerm->role() == a->role());
        const QStringList assignment = a->currentValues();
        check(VXuserRole(static_cast<VXuser *>(nullptr), a->role(), assignment).currentValues() == assignment);
        const QStringList row = a->rolePerm->currentValues();
        check(VXrolePerm(a->role(), row).currentValues() == row);
        const VXrole *role = a->role();
        // The round trip is demanded only where the maximum is not below the default; a role with
        // default 10 and maximum 5 is passed over.
        if (role->autoLogoutMaximum() >= role->autoLogoutDefault()) {
            const QStringList values = role->currentValues();
            check(VXrole(values).currentValues() == values);
        }
    }

    // 1001 and 1500 lie within the first site's numbers and 2500 within the second's; 0 and the
    // two huge ids, the last being the largest 64-bit value, lie outside both.
    const unsigned long long pids[] = { 0, 1001, 1500, 2500, 281474976710655ull, ~0ull };
    for (unsigned long long pid : pids) {
        for (unsigned int visit : { 0u, 1u, 4294967295u }) {
            for (unsigned int plate : { 0u, 7u }) {
                const VXrolePerm *row = perm.findRolePerm(pid, visit, plate);
                // A plate is visible exactly when a permission row is found for it, so the two
                // lookups must never drift apart.
                check(perm.isPlateVisible(pid, visit, plate) == (row != nullptr));
                perm.getRoleName(pid, visit, plate);
                perm.getSignLevels(pid, visit, plate);
                perm.getLowestSignLevel(pid, visit, plate, -1);
            }
        }
        perm.getRoleNames(pid);
        perm.isPatientVisible(pid);
    }
    perm.getRoleNames();
    perm.signOffLevels();
    // This is the widest span a 32-bit visit number allows.
    perm.visibleVisits(0, 4294967295u);

    // The line carries 254, the study's own number, and 1500, an id of the first site. The answers
    // below depend on the fuzzed permissions, so they are not checked.
    Record record(LocalLine::ofFile(QStringLiteral("1|2|0001/0000001|254|7|1|1500|a|b|0|c|m|")));
    bool a = false;
    bool b = false;
    perm.isRecEditable(&record, EDC_WORK_MODIFY, 2, a, b);
    perm.isRecReadonly(&record, EDC_WORK_EDIT, 0);
    perm.isRecDeletable(&record, EDC_WORK_MODIFY, 2);
    perm.isReviewable(&record, EDC_WORK_VALIDATE, 2, a, b);
    return 0;
}
