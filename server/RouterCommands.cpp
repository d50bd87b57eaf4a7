// The router's side of the service commands: the queue of faxed pages that
// no study has taken yet, its fax locks and actions, the receipts of pages
// that came in, and the filing of queued pages into a study's new pages.
#include "ServiceCommands.h"
#include "StatusCommands.h"

#include "Commands.h"
#include "DurableFile.h"
#include "FaxQueue.h"
#include "Permissions.h"
#include "ServiceFiles.h"
#include "Session.h"
#include "StudyFolder.h"
#include "VxServer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

// What an identify names: the router pages, and the study, plate and visit
// they are filed under (plain decimal numbers, or empty).
struct ServiceCommands::FilingKeys
{
    QStringList pages;
    QString study;
    QString plate;
    QString visit;
};

// A router page about to be filed: the study's image file it becomes, and
// the image with its format.
struct ServiceCommands::Filing
{
    QString page;
    QString file;
    QByteArray image;
    QString format;
};

bool ServiceCommands::isRouterUser() const
{
    UserRecord u;
    return server.store().user(session.login, u) && u.router;
}

bool ServiceCommands::routerRightRefusal(HttpReply &refusal) const
{
    if (isRouterUser())
        return false;
    refusal = HttpReply::make(kind, 403, "You do not have permission to use the fax router");
    return true;
}

bool ServiceCommands::readsPageOfFax(const QString &fax) const
{
    if (!current || fax.isEmpty())
        return false;
    for (const Store::Row &page : server.store().pagesWithImagePrefix(session.study, fax)) {
        const PermRow *r = row(page.keys);
        if (r && r->getLevels.contains(page.line.section(QLatin1Char('|'), 1, 1).toUInt()))
            return true;
    }
    // A new page not yet filed is read by those who work the Faxes tab.
    if (session.perms.hasFaxTab())
        for (const FaxQueue::Page &p : FaxQueue::pages(current->path()))
            if (p.image.startsWith(fax))
                return true;
    return false;
}

// The router's queue takes a page of the client's own (the router's cut, a
// page it names) only from a router user. A page moved out of a study
// ("useserverimage": the Data, Faxes and List tabs and the image review send
// the study's own image) comes from a user who changes the study's pages:
// the client deletes or removes the page it moved. Both are known from the
// request line, before any image is read.
bool ServiceCommands::routerImageRefusal(const HttpRequest &req, HttpReply &refusal)
{
    if (!req.has(QStringLiteral("useserverimage")))
        return routerRightRefusal(refusal);
    if (!current) {
        refusal = HttpReply::make(kind, 403, "No study selected");
        return true;
    }
    const Permissions &p = session.perms;
    if (p.readOnly() || !(p.hasDataRight(1) || p.hasDataRight(2) || p.hasDataRight(3))) {
        refusal = HttpReply::make(kind, 403, "You do not have permission to move pages to the fax router");
        return true;
    }
    return false;
}

bool ServiceCommands::isRouterPageName(const QString &name)
{
    // "2612.0003001": the fax in the first nine characters, the page in
    // the last three.
    static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z]{4}\\.[0-9A-Za-z]{4}[0-9]{3}$"));
    return re.match(name).hasMatch();
}

QStringList ServiceCommands::routerPageNames(bool liveOnly) const
{
    QSet<QString> gone;
    if (liveOnly) {
        QByteArray log;
        readFile(dataPath(QStringLiteral("router/actions.log")), log);
        for (const QString &line : textLines(log)) {
            const QString what = line.section(QLatin1Char('|'), 1, 1);
            if (what == QLatin1String("delete") || what == QLatin1String("identify"))
                gone.insert(line.section(QLatin1Char('|'), 2, 2));
        }
    }
    QByteArray pages;
    readFile(dataPath(QStringLiteral("router/pages")), pages);
    QStringList names;
    for (const QString &line : textLines(pages)) {
        const QString name = line.section(QLatin1Char('|'), 0, 0);
        if (!name.isEmpty() && !gone.contains(name))
            names.append(name);
    }
    return names;
}

QStringList ServiceCommands::routerPages() const
{
    return routerPageNames(true);
}

bool ServiceCommands::faxHeldByOther(const QString &pageOrFax, HttpReply &refusal) const
{
    const QString holder = server.namedLocks().heldByOther(session.id, QStringLiteral("fax:") + pageOrFax.left(9));
    if (holder.isEmpty())
        return false;
    refusal = HttpReply::make(kind, 409, "Fax locked by another user: " + holder.toUtf8());
    return true;
}

bool ServiceCommands::queuedPageRefusal(const QString &page, const QStringList &queued, HttpReply &refusal) const
{
    if (!StudyFolder::isSafeName(page) || !queued.contains(page)) {
        refusal = HttpReply::make(kind, 404, "No such page");
        return true;
    }
    return faxHeldByOther(page, refusal);
}

bool ServiceCommands::recordRouterAction(const QString &what)
{
    return DurableFile::append(dataPath(QStringLiteral("router/actions.log")),
        (session.login + QLatin1Char('|') + what + QLatin1Char('\n')).toUtf8());
}

// What the views send to the router and the receipt notes of the media
// viewers come from any signed-in user; the router's own work needs the
// router right, and names its fax and page by safe names.
HttpReply ServiceCommands::router(const QString &cmd, const HttpRequest &req)
{
    if (cmd == QLatin1String("notifyreceipt"))
        return notifyReceipt(req);
    if (cmd == QLatin1String("getincomingreceipt"))
        return incomingReceipt(req.value(QStringLiteral("faxid")));
    if (cmd == QLatin1String("newrouterimage"))
        return newRouterImage(req);

    HttpReply refusal;
    if (routerRightRefusal(refusal))
        return refusal;
    const QString fax = req.value(QStringLiteral("faxid"));
    const QString image = req.value(QStringLiteral("imgid"));
    if ((req.has(QStringLiteral("faxid")) && !StudyFolder::isSafeName(fax))
        || (req.has(QStringLiteral("imgid")) && !StudyFolder::isSafeName(image)))
        return HttpReply::make(kind, 404, "Bad fax or image id");
    if (cmd == QLatin1String("getfaxid"))
        return faxId(req.value(QStringLiteral("faxyyww")));
    if (cmd == QLatin1String("getrouterlocks"))
        return routerLocks();
    if (cmd == QLatin1String("lockrouterfax") || cmd == QLatin1String("unlockrouterfax"))
        return faxLock(fax, cmd == QLatin1String("lockrouterfax"));
    if (cmd == QLatin1String("getplateinfo"))
        return plateInfo(req);
    if (cmd == QLatin1String("getrouterimage"))
        return routerImage(image);
    if (cmd == QLatin1String("getrouterids"))
        return routerIds();
    if (cmd == QLatin1String("deleterouterimage"))
        return deleteRouterPage(image);
    if (cmd == QLatin1String("logrouteraction"))
        return logRouterAction(image, req.value(QStringLiteral("action")));
    if (cmd == QLatin1String("identifyrouterimage"))
        return identifyRouterPages(req);
    return HttpReply::make(kind, 404, "Unknown command");
}

// ---- receipts -------------------------------------------------------------------

// The receipt of a fax, kept under its name with "_" for the "/" of its
// pages' images ("1234/0001" as "1234_0001").
QString ServiceCommands::receiptPath(const QString &fax) const
{
    return dataPath(QStringLiteral("router/receipts/") + fax);
}

HttpReply ServiceCommands::notifyReceipt(const HttpRequest &req)
{
    // A receipt goes with pages or documents just stored: it takes the
    // right that storing them takes, and names only a group whose pages
    // the user may read (those it has just stored among them), so that
    // nobody writes the receipt of another's fax before it comes.
    const StudyFolder *study = server.study(session.study);
    if (!study || !session.perms.storesImages())
        return HttpReply::make(kind, 403, "You do not have permission to record receipts");
    // A receipt line "1234/0001|sender|*|pages|..." of imported or
    // attached pages becomes the incoming receipt of that group, so the
    // context of such a page names its sender and time like a fax's.
    struct Receipt
    {
        QString path;
        QByteArray text;
    };
    QList<Receipt> receipts;
    for (const QString &line : textLines(req.body)) {
        const QStringList f = line.split(QLatin1Char('|'));
        bool counted = false;
        if (f.size() < 4 || f.at(0).size() != 9 || f.at(0).at(4) != QLatin1Char('/') || f.at(3).toInt(&counted) < 1
            || !counted)
            continue;
        const QString fax = QString(f.at(0)).replace(QLatin1Char('/'), QLatin1Char('_'));
        if (!StudyFolder::isSafeName(fax))
            continue;
        if (!readsPageOfFax(f.at(0)))
            return HttpReply::make(kind, 403, "No permission on the pages of this receipt");
        const QString received = f.at(2) == QLatin1String("*")
            ? QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd HH:mm:ss"))
            : f.at(2);
        receipts.append({ receiptPath(fax),
            (f.at(1) + QLatin1Char('|') + received + QLatin1Char('|') + f.at(3) + QStringLiteral("|\n")).toUtf8() });
    }
    // The log takes the body as one line of the user's entry.
    if (!DurableFile::append(dataPath(QStringLiteral("sent/receipts.log")),
            session.login.toUtf8() + '\n' + Commands::oneLine(QString::fromUtf8(req.body)).toUtf8() + "\n.\n"))
        return HttpReply::make(kind, 500, "The receipt could not be recorded");
    for (const Receipt &r : receipts)
        if (!QFileInfo::exists(r.path))
            DurableFile::write(r.path, r.text);
    return HttpReply::make(kind);
}

HttpReply ServiceCommands::incomingReceipt(QString fax)
{
    // The client names a fax by the first nine characters of its pages'
    // images ("1234/0001"). Its receipt goes to router users, who work
    // every fax, and to those who may read a page of the fax.
    fax.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (!StudyFolder::isSafeName(fax))
        return HttpReply::make(kind, 404, "No receipt for this fax");
    if (!isRouterUser() && (fax.size() != 9 || !readsPageOfFax(fax.left(4) + QLatin1Char('/') + fax.mid(5))))
        return HttpReply::make(kind, 403, "No permission on the pages of this fax");
    QByteArray body;
    if (!readFile(receiptPath(fax), body))
        return HttpReply::make(kind, 404, "No receipt for this fax");
    return HttpReply::make(kind, 200, "OK", body);
}

// ---- pages coming into the queue ------------------------------------------------

HttpReply ServiceCommands::newRouterImage(const HttpRequest &req)
{
    const QString info = req.value(QStringLiteral("info"));
    if (info.contains(QLatin1Char('\n')) || info.contains(QLatin1Char('\r')))
        return HttpReply::make(kind, 500, "Bad page information");
    const QString what = info.section(QLatin1Char('|'), 1, 1);
    const bool serverImage = req.has(QStringLiteral("useserverimage"));
    QString ext;
    if (!serverImage && !imageFormat(req.value(QStringLiteral("format")), ext))
        return HttpReply::make(kind, 500, "Unsupported image format");
    if (!serverImage && req.body.isEmpty())
        return HttpReply::make(kind, 500, "No image");
    if (what.startsWith(QLatin1String("cut from ")) || what == QLatin1String("cut in two"))
        return cutRouterPage(req, info, ext);
    return queueNewFax(req, info, ext);
}

// The router's cut: the lower part becomes the fax's next page, the upper
// part replaces the page. Only a router user whose fax nobody else holds
// may cut.
HttpReply ServiceCommands::cutRouterPage(const HttpRequest &req, const QString &info, const QString &ext)
{
    const QString first = info.section(QLatin1Char('|'), 0, 0);
    const bool cutInTwo = info.section(QLatin1Char('|'), 1, 1) == QLatin1String("cut in two");
    HttpReply refusal;
    if (routerRightRefusal(refusal))
        return refusal;
    if (req.has(QStringLiteral("useserverimage")) || ext != QLatin1String("png"))
        return HttpReply::make(kind, 500, "Unsupported image format");
    const bool named = cutInTwo ? isRouterPageName(first) : first.size() == 9;
    if (!named || !StudyFolder::isSafeName(first))
        return HttpReply::make(kind, 404, "Bad fax or image id");
    const QString fax = first.left(9);
    if (faxHeldByOther(fax, refusal))
        return refusal;
    if (cutInTwo) {
        if (queuedPageRefusal(first, routerPages(), refusal))
            return refusal;
        if (!DurableFile::write(dataPath(QStringLiteral("router/images/%1.png").arg(first)), req.body))
            return HttpReply::make(kind, 500, "The image could not be stored");
        return HttpReply::make(kind, 200, "OK", first.toUtf8() + '\n');
    }
    int last = 0;
    for (const QString &name : routerPageNames(false))
        if (name.startsWith(fax))
            last = qMax(last, name.mid(9).toInt());
    if (last >= 999)
        return HttpReply::make(kind, 500, "The fax has no page number left");
    return queuePage(fax + QStringLiteral("%1").arg(last + 1, 3, 10, QLatin1Char('0')), info, req.body, ext);
}

// Any page but a cut comes to the router as a fax of its own: the client's
// image, or ("useserverimage") the page image the study holds under the
// name the information begins with ("." for "/"); an image the study does
// not hold queues nothing. A page moved from a study keeps its image's name
// when no queued page has it, others are named by the week and the server's
// sequence, as a fax is ("yyww.nnnn" and its page "001"), never as a page
// queued.
HttpReply ServiceCommands::queueNewFax(const HttpRequest &req, const QString &info, const QString &ext)
{
    const QString first = info.section(QLatin1Char('|'), 0, 0);
    QByteArray image;
    QString format;
    if (req.has(QStringLiteral("useserverimage"))) {
        HttpReply refusal;
        if (studyImageRefusal(QString(first).replace(QLatin1Char('.'), QLatin1Char('/')), image, format, refusal))
            return refusal;
    } else {
        image = req.body;
        format = ext;
    }
    const QStringList queued = routerPageNames(false);
    QString id;
    if (isRouterPageName(first) && !queued.contains(first))
        id = first;
    // A page named anew draws a week's number, which goes only to those
    // `sequence` gives one.
    if (id.isEmpty() && !Commands::mayDrawImageNames(server, session))
        return HttpReply::make(kind, 403, "You do not have permission to store images");
    while (id.isEmpty()) {
        QString week;
        int n = 0;
        const Store::Sequence answer = server.store().nextSequence(session.login, week, n);
        if (answer != Store::Sequence::Given)
            return Commands::sequenceRefusal(kind, answer);
        const QString made
            = week + QLatin1Char('.') + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + QStringLiteral("001");
        if (!queued.contains(made) && !imageStored(dataPath(QStringLiteral("router/images/")), made))
            id = made;
    }
    return queuePage(id, info, image, format);
}

// A study's image goes to the router only from a user who may read it
// there, and from a router user only as it is stored: a router user reads
// the router's pages whole, so one who reads this image with blinded boxes
// covered would read them there.
bool ServiceCommands::studyImageRefusal(
    const QString &studyImage, QByteArray &image, QString &format, HttpReply &refusal)
{
    if (!current || !current->image(studyImage, false, image, format)) {
        refusal = HttpReply::make(kind, 404, "No such image");
        return true;
    }
    Commands reader(server, session);
    if (!reader.mayReadImage(studyImage)) {
        refusal = HttpReply::make(kind, 403, "No permission on this image");
        return true;
    }
    if (isRouterUser() && reader.readsImageCovered(studyImage, image)) {
        refusal = HttpReply::make(kind, 403, "No permission to send this page's blinded fields to the fax router");
        return true;
    }
    return false;
}

HttpReply ServiceCommands::queuePage(
    const QString &id, const QString &info, const QByteArray &image, const QString &format)
{
    if (!DurableFile::write(dataPath(QStringLiteral("router/images/%1.%2").arg(id, format)), image))
        return HttpReply::make(kind, 500, "The image could not be stored");
    if (!DurableFile::append(dataPath(QStringLiteral("router/pages")),
            QStringLiteral("%1|%2|%3|\n").arg(id, session.login, QString(info).replace('|', '?')).toUtf8()))
        return HttpReply::make(kind, 500, "The page could not be queued");
    return HttpReply::make(kind, 200, "OK", id.toUtf8() + '\n');
}

// ---- the router's own work --------------------------------------------------------

HttpReply ServiceCommands::faxId(const QString &name)
{
    QByteArray table;
    readFile(dataPath(QStringLiteral("router/faxids")), table);
    for (const QString &line : textLines(table))
        if (line.section(QLatin1Char('|'), 0, 0) == name)
            return HttpReply::make(kind, 200, "OK", line.section(QLatin1Char('|'), 1, 1).toUtf8() + '\n');
    return HttpReply::make(kind, 404, "No such fax");
}

HttpReply ServiceCommands::routerLocks()
{
    // The generation follows what this user is told: it changes with
    // every lock taken or given back, by anyone, and is never 0, so a
    // client's first ask gets the whole state.
    const QStringList lines = server.namedLocks().ownedLines(session.id, QStringLiteral("fax:"));
    QByteArray body;
    for (const QString &l : lines)
        body += l.toUtf8() + '\n';
    quint32 generation = 2166136261u;
    for (char c : body)
        generation = (generation ^ quint8(c)) * 16777619u;
    if (generation == 0)
        generation = 1;
    return HttpReply::make(
        kind, 200, "OK", QByteArray::number(generation) + '\n' + QByteArray::number(lines.size()) + '\n' + body);
}

HttpReply ServiceCommands::faxLock(const QString &fax, bool take)
{
    NamedLocks &locks = server.namedLocks();
    if (!take) {
        locks.release(session.id, QStringLiteral("fax:") + fax);
        return HttpReply::make(kind);
    }
    QString holder;
    if (!locks.take(session.id, session.login, QStringLiteral("fax:") + fax, &holder))
        return HttpReply::make(kind, 409, "Fax locked by another user: " + holder.toUtf8());
    return HttpReply::make(kind);
}

HttpReply ServiceCommands::plateInfo(const HttpRequest &req)
{
    bool ok1 = false;
    bool ok2 = false;
    const StudyFolder *st = server.study(req.value(QStringLiteral("study")).toUInt(&ok1));
    const unsigned plate = req.value(QStringLiteral("plate")).toUInt(&ok2);
    if (!ok1 || !ok2 || !st || !st->hasPlate(plate))
        return HttpReply::make(kind, 404, "No such plate");
    // Plate, whether its visit is coded in the barcode, field count.
    return HttpReply::make(kind, 200, "OK",
        QStringLiteral("%1|%2|%3|\n")
            .arg(plate)
            .arg(st->visitInBarcode(plate) ? 1 : 0)
            .arg(st->fieldCount(plate))
            .toUtf8());
}

HttpReply ServiceCommands::routerImage(const QString &image)
{
    return HttpReply::stored(kind, dataPath(QStringLiteral("router/images/%1.png").arg(image)), "No such image");
}

HttpReply ServiceCommands::routerIds()
{
    // The generation grows with every change of the queue (a page queued,
    // filed or deleted); pages filed or deleted leave the list.
    QByteArray log;
    readFile(dataPath(QStringLiteral("router/actions.log")), log);
    QByteArray pages;
    readFile(dataPath(QStringLiteral("router/pages")), pages);
    const int generation = 1 + int(textLines(log).size()) + int(textLines(pages).size());
    const QStringList live = routerPages();
    QByteArray list;
    for (const QString &line : textLines(pages))
        if (live.contains(line.section(QLatin1Char('|'), 0, 0)))
            list += line.toUtf8() + '\n';
    return HttpReply::make(kind, 200, "OK", routerIdsBody(generation, int(live.size()), list));
}

HttpReply ServiceCommands::deleteRouterPage(const QString &image)
{
    HttpReply refusal;
    if (queuedPageRefusal(image, routerPages(), refusal))
        return refusal;
    return recordRouterAction(QStringLiteral("delete|") + image) ? HttpReply::make(kind)
                                                                 : HttpReply::make(kind, 500, "Not recorded");
}

// An action is logged for a page the queue lists, under no other session's
// lock of its fax, as a page is deleted.
HttpReply ServiceCommands::logRouterAction(const QString &image, const QString &action)
{
    HttpReply refusal;
    if (queuedPageRefusal(image, routerPages(), refusal))
        return refusal;
    if (action.contains(QLatin1Char('\n')) || action.contains(QLatin1Char('\r')) || action.contains(QLatin1Char('|')))
        return HttpReply::make(kind, 500, "Bad action text");
    return recordRouterAction(QStringLiteral("action|") + image + QLatin1Char('|') + action)
        ? HttpReply::make(kind)
        : HttpReply::make(kind, 500, "Not recorded");
}

// ---- filing into a study ------------------------------------------------------------

// Filing router pages into a study: one page with its record line (the
// raster name has "/" as its fifth character) or a "|" list of pages with
// the keys; either way it needs the right to create pages there. Each page
// joins the study's new pages with its image, or nothing is filed and the
// pages stay in the router: a page is never taken from the router without
// its line in the study's queue. Every page is checked before any is filed.
HttpReply ServiceCommands::identifyRouterPages(const HttpRequest &req)
{
    FilingKeys keys;
    StudyFolder *st = nullptr;
    QList<Filing> filings;
    HttpReply refusal;
    if (filingKeysRefusal(req, keys, refusal) || filingStudyRefusal(keys, st, refusal)
        || filingsRefusal(req, keys, *st, filings, refusal))
        return refusal;
    QByteArray queue;
    readFile(dataPath(QStringLiteral("router/pages")), queue);
    for (const Filing &f : filings) {
        if (!fileRouterPage(f, keys, *st, queue))
            return HttpReply::make(kind, 500, "The page could not be filed");
        if (!recordRouterAction(QStringLiteral("identify|") + f.page + QLatin1Char('|') + keys.study + QLatin1Char('|')
                + keys.plate + QLatin1Char('|') + keys.visit))
            return HttpReply::make(kind, 500, "The page was filed but is still listed in the router");
    }
    return HttpReply::make(kind);
}

bool ServiceCommands::filingKeysRefusal(const HttpRequest &req, FilingKeys &keys, HttpReply &refusal)
{
    if (req.has(QStringLiteral("record"))) {
        const QStringList f = req.value(QStringLiteral("record")).split(QLatin1Char('|'));
        const QString raster = f.value(2);
        if (raster.size() != 12 || raster.at(4) != QLatin1Char('/')) {
            refusal = HttpReply::make(kind, 404, "Bad image id");
            return true;
        }
        keys = { { QString(raster).replace(4, 1, QLatin1Char('.')) }, f.value(3), f.value(4), f.value(5) };
    } else {
        keys = { req.value(QStringLiteral("faxlist")).split(QLatin1Char('|'), Qt::SkipEmptyParts),
            req.value(QStringLiteral("study")), req.value(QStringLiteral("plate")),
            req.value(QStringLiteral("visit")) };
    }
    keys.pages.removeDuplicates();
    // Each key is left empty (the page stays to be identified) or is a plain
    // decimal number of 32 bits, as a record line's keys are: any other text
    // would be filed as keys it does not give.
    for (const QString *key : { &keys.study, &keys.plate, &keys.visit })
        if (!key->isEmpty() && !HttpRequest::isPlainNumber(*key, nullptr, std::numeric_limits<quint32>::max())) {
            refusal = HttpReply::make(kind, 400, "The study, plate or visit is not a plain decimal number");
            return true;
        }
    return false;
}

bool ServiceCommands::filingStudyRefusal(const FilingKeys &keys, StudyFolder *&st, HttpReply &refusal)
{
    bool ok = false;
    const unsigned number = keys.study.toUInt(&ok);
    st = ok ? server.study(number) : nullptr;
    // A filed page is a page image stored in the study, as putimage stores
    // one, and a new page made there: it takes the right to store images
    // (never in a read-only study) and the right to create pages.
    Permissions p;
    if (!st || !p.load(st->permissionXml(session.login), session.login, number) || !p.storesImages()
        || !p.hasDataRight(1)) {
        refusal = HttpReply::make(kind, 403,
            st && p.readOnly() ? "The study is read-only" : "You do not have permission to file pages in this study");
        return true;
    }
    if (!keys.plate.isEmpty() && !st->hasPlate(keys.plate.toUInt())) {
        refusal = HttpReply::make(kind, 404, "No such plate");
        return true;
    }
    if (keys.pages.isEmpty()) {
        refusal = HttpReply::make(kind, 404, "No page to identify");
        return true;
    }
    return false;
}

bool ServiceCommands::filingsRefusal(
    const HttpRequest &req, const FilingKeys &keys, const StudyFolder &st, QList<Filing> &filings, HttpReply &refusal)
{
    const QStringList live = routerPages();
    for (const QString &i : keys.pages) {
        if (queuedPageRefusal(i, live, refusal))
            return true;
        Filing f { i, studyFileOfRouterPage(i), req.body, QStringLiteral("png") };
        // A page of the study carrying the image, under any name of its
        // file (another page of this request among them), would have its
        // image replaced, or would share it with the page filed: the router
        // keeps the page until that one is gone.
        const bool twice
            = std::any_of(filings.cbegin(), filings.cend(), [&](const Filing &other) { return other.file == f.file; });
        if (twice || carriesImageFile(st, f.file)) {
            refusal = HttpReply::make(kind, 409,
                "A page of the study already carries the image " + QString(i).replace(4, 1, QLatin1Char('/')).toUtf8()
                    + ": the page stays in the router");
            return true;
        }
        if (f.image.isEmpty()) {
            f.format = StudyFolder::storedFormat(dataPath(QStringLiteral("router/images/")), i);
            if (f.format.isEmpty()
                || !readFile(dataPath(QStringLiteral("router/images/%1.%2").arg(i, f.format)), f.image)
                || f.image.isEmpty()) {
                refusal
                    = HttpReply::make(kind, 500, "The page's image could not be read: the page stays in the router");
                return true;
            }
        }
        filings.append(f);
    }
    return false;
}

// The page's image goes into the study's images and its line into the
// study's new pages, with the time the router received it.
bool ServiceCommands::fileRouterPage(
    const Filing &f, const FilingKeys &keys, const StudyFolder &st, const QByteArray &queue)
{
    // A file no page carries (that of a page moved to the router and since
    // deleted) gives way to the page filed, in every format, so that the
    // image read under the name is this one.
    const QString imagesDir = st.path() + QStringLiteral("/images/");
    bool cleared = true;
    for (const QString &ext : StudyFolder::imageFormats())
        for (const QString &base : QStringList { f.file, f.file + QStringLiteral("_hd") }) {
            const QString stale = imagesDir + base + QLatin1Char('.') + ext;
            if (stale != imagesDir + f.file + QLatin1Char('.') + f.format && QFileInfo::exists(stale))
                cleared = DurableFile::remove(stale) && cleared;
        }
    FaxQueue::Page page;
    page.image = QString(f.page).replace(4, 1, QLatin1Char('/'));
    page.visit = keys.visit;
    page.plate = keys.plate;
    page.fax = f.page.left(9);
    for (const QString &line : textLines(queue))
        if (line.section(QLatin1Char('|'), 0, 0) == f.page)
            page.received = line.section(QLatin1Char('|'), 3, 3);
    return cleared && DurableFile::write(imagesDir + f.file + QLatin1Char('.') + f.format, f.image)
        && FaxQueue::file(st.path(), page);
}
