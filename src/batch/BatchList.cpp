/*
 * Reads a batch control file's XML into Batch objects with their actions and criteria, and writes
 * such a list back as XML. Both read overloads empty the list, derive the control folder from the
 * file's name, let parseXmlString build the batches and then select and reorder the ones asked
 * for. Set batchDir, drfDir and writeLevels before that, since the parser copies the folders into
 * what it builds and checks APPLY levels against writeLevels. The list owns its batches and
 * control part, and a batch owns its action and criteria. Failures return false with the reason in
 * errorText; messages holds notes that do not stop the parse.
 */
#include "batch/BatchList.h"

#include "batch/BatchAction.h"
#include "batch/BatchCriteria.h"
#include "util/OutputFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchList", text);
}

// parseXmlString asks this before it makes a batch; addBatch does not. One listed character
// anywhere refuses the whole name: "A&B" fails where "A-B" passes.
bool hasReservedChar(const QString &name)
{
    static const QString reserved = QStringLiteral("&<>*?%|#\"");
    for (const QChar c : name) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

} // namespace

// --- BatchControl -----------------------------------------------------

bool BatchControl::setMoveTo(const QString &text)
{
    // A MOVETO without a number arrives here as empty text; it is accepted and moveTo keeps its
    // value, 20 unless set before.
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    // Text that is no int, or is below 1, leaves moveTo untouched: "0" and "12x" return false,
    // "15" is stored.
    if (!ok || n < 1)
        return false;
    moveTo = n;
    return true;
}

// --- Batch ------------------------------------------------------------

Batch::Batch(int id)
    : QObject(nullptr)
    , id(id)
{ }

// The batch owns both objects, so whoever handed them to setAction or setCriteria must not delete
// them.
Batch::~Batch()
{
    delete action;
    delete criteria;
}

// Blanks the batch for reuse. The id, batchDir and drfDir stay, and an action or criteria object
// is reset in place rather than freed, so pointers to it remain valid.
void Batch::init()
{
    name.clear();
    description.clear();
    title.clear();
    selected = true;
    if (action)
        action->init();
    if (criteria)
        criteria->init();
}

void Batch::setAction(BatchAction *a)
{
    // Handing in the pointer already held has to do nothing: the delete below would otherwise
    // destroy the very object that is kept. Null drops the action.
    if (a == action)
        return;
    delete action;
    action = a;
}

void Batch::setCriteria(BatchCriteria *c)
{
    // Same guard as in setAction, against deleting the object that is about to be kept.
    if (c == criteria)
        return;
    delete criteria;
    criteria = c;
}

QString Batch::runRefusal() const
{
    // The log's refusal has precedence; the criteria are asked only when the log gives none. A
    // batch without a log and without criteria yields an empty text, so it may run.
    const QString why = action && action->log ? action->log->historyRefusal() : QString();
    return why.isEmpty() && criteria ? criteria->idrfRefusal() : why;
}

// --- BatchList --------------------------------------------------------

BatchList::~BatchList()
{
    clear();
}

// Frees the batches and the control part and forgets everything taken from the last file, so Batch
// pointers handed out earlier dangle. batchDir, drfDir, outDir, writeLevels and lastId survive,
// which lets a caller set them once and read several files.
void BatchList::clear()
{
    qDeleteAll(batches);
    batches.clear();
    delete control;
    control = nullptr;
    ctlPath.clear();
    ctlName.clear();
    ctlDir.clear();
    errorText.clear();
    messages.clear();
    xmlText.clear();
    hasBatchList = false;
}

void BatchList::updateControlName(const QString &name)
{
    // An empty name changes nothing, so the path, name and folder of an earlier call stay in
    // force.
    if (name.isEmpty())
        return;
    ctlPath = name;
    const QFileInfo info(name);
    ctlName = info.fileName();
    // A control file named without a folder is one of the study server's.
    const bool hasFolder = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
    // With "nightly.xml" ctlDir becomes "VX:"; with "ctl/nightly.xml" it is the absolute path of
    // "ctl". Either slash counts as a folder. The parser copies ctlDir into logs, retrieval files
    // and criteria, so it must be settled before parsing.
    ctlDir = hasFolder ? info.absolutePath() : QStringLiteral("VX:");
}

QString BatchList::getCtlFileName() const
{
    // "nightly.xml" comes back as "VX:nightly.xml", while "ctl/nightly.xml" comes back just as it
    // was given, not made absolute.
    return ctlDir == QLatin1String("VX:") ? QStringLiteral("VX:") + ctlName : ctlPath;
}

void BatchList::setControl(BatchControl *c)
{
    // The list owns the control part; this guard keeps it from deleting the one it is asked to
    // keep.
    if (c == control)
        return;
    delete control;
    control = c;
}

bool BatchList::addBatch(Batch *batch)
{
    // On true the list has taken the batch and will delete it in clear; on false, for null or a
    // name already present, it stays the caller's.
    if (!batch || getBatch(batch->name))
        return false;
    batches.append(batch);
    return true;
}

Batch *BatchList::getBatch(const QString &name) const
{
    // Null when no batch has the name; the pointer belongs to the list and dies with clear.
    const int i = indexOf(name);
    return i < 0 ? nullptr : batches.at(i);
}

Batch *BatchList::getBatch(int index) const
{
    // An index out of range gives null instead of failing. Indexes follow the current order, which
    // read may change; ids do not shift.
    return index >= 0 && index < batches.size() ? batches.at(index) : nullptr;
}

Batch *BatchList::getBatchByID(int id) const
{
    // The first match wins. Batches the parser makes get distinct ids from lastId, but one passed
    // to addBatch brings its own.
    for (Batch *b : batches) {
        if (b && b->id == id)
            return b;
    }
    return nullptr;
}

int BatchList::indexOf(const QString &name) const
{
    // Exact, case-sensitive comparison; null entries are stepped over but still count in the
    // index.
    for (int i = 0; i < batches.size(); ++i) {
        if (batches.at(i) && batches.at(i)->name == name)
            return i;
    }
    return -1;
}

// Writes what parseXmlString can read back, in list order. The ids, the selection and the folders
// are not part of the text, so they are lost in a round trip.
QString BatchList::toXmlString() const
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("BATCHLIST"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    if (control) {
        xml.writeStartElement(QStringLiteral("CONTROL"));
        // writeEmptyElement leaves its tag open for attributes until the next element or text is
        // written, so the attributes must follow it directly. The same holds for the empty
        // elements below.
        xml.writeEmptyElement(QStringLiteral("MOVETO"));
        xml.writeAttribute(QStringLiteral("number"), QString::number(control->moveTo));
        xml.writeTextElement(QStringLiteral("REASON"), control->reason);
        xml.writeEndElement();
    }
    for (const Batch *b : batches) {
        // Null entries are left out, as in the lookups.
        if (!b)
            continue;
        xml.writeStartElement(QStringLiteral("BATCH"));
        xml.writeAttribute(QStringLiteral("name"), b->name);
        xml.writeTextElement(QStringLiteral("TITLE"), b->title);
        xml.writeTextElement(QStringLiteral("DESC"), b->description);
        // An action or criteria object that is absent gives no element at all, so reading the text
        // back leaves the pointer null too.
        if (const BatchAction *a = b->action) {
            xml.writeStartElement(QStringLiteral("ACTION"));
            if (a->apply) {
                xml.writeEmptyElement(QStringLiteral("APPLY"));
                xml.writeAttribute(QStringLiteral("which"), batchWhichText(a->apply->which));
                xml.writeAttribute(QStringLiteral("when"), batchWhenText(a->apply->when));
                // Level 0 is no level: left out, it reads back as 0 for any
                // user, while a written "0" asks for a level the user may not have.
                if (a->apply->level != 0)
                    xml.writeAttribute(QStringLiteral("level"), QString::number(a->apply->level));
            }
            if (a->log) {
                xml.writeEmptyElement(QStringLiteral("LOG"));
                xml.writeAttribute(QStringLiteral("which"), batchWhichText(a->log->which));
                xml.writeAttribute(QStringLiteral("when"), batchWhenText(a->log->when));
                xml.writeAttribute(QStringLiteral("file"), a->log->file);
                xml.writeAttribute(
                    QStringLiteral("share"), a->log->share ? QStringLiteral("yes") : QStringLiteral("no"));
                xml.writeAttribute(
                    QStringLiteral("mode"), a->log->createMode ? QStringLiteral("create") : QStringLiteral("write"));
                xml.writeAttribute(
                    QStringLiteral("history"), a->log->history ? QStringLiteral("yes") : QStringLiteral("no"));
            }
            if (a->odrf) {
                xml.writeEmptyElement(QStringLiteral("ODRF"));
                xml.writeAttribute(QStringLiteral("which"), batchWhichText(a->odrf->which));
                xml.writeAttribute(QStringLiteral("when"), batchWhenText(a->odrf->when));
                xml.writeAttribute(QStringLiteral("file"), a->odrf->file);
                xml.writeAttribute(
                    QStringLiteral("share"), a->odrf->share ? QStringLiteral("yes") : QStringLiteral("no"));
                xml.writeAttribute(
                    QStringLiteral("mode"), a->odrf->createMode ? QStringLiteral("create") : QStringLiteral("write"));
            }
            xml.writeEndElement();
        }
        if (const BatchCriteria *c = b->criteria) {
            xml.writeStartElement(QStringLiteral("CRITERIA"));
            // No sort is no attribute: an empty sort text holds one empty
            // key, which names no order.
            const QString sort = c->sort.join(QLatin1Char(';'));
            if (!sort.isEmpty())
                xml.writeAttribute(QStringLiteral("sort"), sort);
            // A criterion without a value is left out. The element names and the attribute must
            // match the ones parseXmlString looks for: IDRF carries "file", the others "include".
            const auto include = [&xml](const char *element, const QString &value, const char *attribute) {
                if (value.isEmpty())
                    return;
                xml.writeEmptyElement(QLatin1String(element));
                xml.writeAttribute(QLatin1String(attribute), value);
            };
            include("IDRF", c->idrf, "file");
            include("ID", c->patients, "include");
            include("PLATE", c->plates, "include");
            include("VISIT", c->visits, "include");
            include("CREATE", c->creates, "include");
            include("MODIFY", c->modifies, "include");
            include("LEVEL", c->levels, "include");
            include("STATUS", c->statuses, "include");
            // One element for each check, since the reader hands the text of each EDIT to addEdits
            // separately.
            for (const QString &edit : c->edits)
                xml.writeTextElement(QStringLiteral("EDIT"), edit);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

bool BatchList::save(const QString &path)
{
    // OutputFile holds the text back until commit, so a failed open, write or commit is reported
    // in errorText and returned as false.
    OutputFile out(path);
    if (!out.open()) {
        errorText = tr("Unable to open '%1'").arg(path) + QLatin1Char('\n') + out.errorString();
        return false;
    }
    // UTF-8, the encoding read() decodes. Commit runs only after a successful write.
    if (!out.write(toXmlString().toUtf8()) || !out.commit()) {
        // The file as it was stays in place.
        errorText = tr("Unable to write '%1'").arg(path) + QLatin1Char('\n') + out.errorString();
        return false;
    }
    return true;
}

bool BatchList::parseXmlString(const QString &xml, bool selected, const QString &outDirectory, bool loadLog)
{
    // Batches already in the list are not removed here: new ones are appended, and their names
    // must differ from those present. read clears the list first. After a failure the batches
    // built so far remain.
    hasBatchList = false;
    outDir = outDirectory;

    QXmlStreamReader reader(xml);
    Batch *batch = nullptr;
    BatchAction *action = nullptr;
    BatchCriteria *criteria = nullptr;
    // Name of the element started last. Text arrives as a token of its own, so this is what tells
    // the Characters branch where the text belongs.
    QString element;
    int counter = 1;
    bool ok = true;
    bool batchMet = false;
    bool messageSet = false;

    const auto line = [&reader]() { return QString::number(reader.lineNumber()); };
    // A refused value: the element, the attribute when one is named, the
    // failure and the value as read.
    const auto refuse = [&](const QString &attribute, const QString &failure, const QString &value) {
        // Values without an attribute name get the shorter message. Setting ok ends the loop
        // before the next token, so the first refusal is the one reported.
        if (attribute.isEmpty())
            errorText = tr("Line %1: %2: %3 '%4'").arg(line(), element, failure, value);
        else
            errorText = tr("Line %1: %2 %3: %4 '%5'").arg(line(), element, attribute, failure, value);
        messageSet = true;
        ok = false;
    };

    while (ok && !reader.atEnd()) {
        // Gives up on text that shows no BATCHLIST in its first 200 tokens. counter starts at 1,
        // so after 200 reads it is 201 and the loop stops; the check after the loop then supplies
        // the message.
        if (counter > 200 && !hasBatchList) {
            ok = false;
            break;
        }
        const QXmlStreamReader::TokenType token = reader.readNext();
        ++counter;
        // The reader's own error text is fetched after the loop, where the line number is still
        // that of the error.
        if (token == QXmlStreamReader::Invalid) {
            ok = false;
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            element = reader.name().toString();
            const QXmlStreamAttributes attrs = reader.attributes();
            const auto attr = [&attrs](const char *name) { return attrs.value(QLatin1String(name)).toString(); };
            if (element == QLatin1String("BATCHLIST")) {
                hasBatchList = true;
            } else if (element == QLatin1String("CONTROL")) {
                // A second CONTROL replaces the first, and its MOVETO and REASON start again from
                // the defaults.
                setControl(new BatchControl);
            } else if (element == QLatin1String("MOVETO")) {
                if (control && !control->setMoveTo(attr("number")))
                    refuse(QStringLiteral("number"), tr("invalid value"), attr("number"));
            } else if (element == QLatin1String("BATCH")) {
                // Noted even when the name is refused: the check after the loop asks only whether
                // a BATCH was met at all.
                batchMet = true;
                const QString name = attr("name");
                if (name.isEmpty())
                    refuse(QStringLiteral("name"), tr("invalid value"), name);
                else if (hasReservedChar(name))
                    refuse(QStringLiteral("name"), tr("invalid name"), name);
                else if (getBatch(name))
                    refuse(QStringLiteral("name"), tr("duplicate name"), name);
                else {
                    // lastId is raised first, so the first id is 1, and clear does not reset it,
                    // so a later read into this list does not reuse a parsed batch's id.
                    batch = new Batch(++lastId);
                    batch->selected = selected;
                    batch->name = name;
                    batch->batchDir = batchDir;
                    batch->drfDir = drfDir;
                    // The list owns the batch from here on, so a refusal further down leaks
                    // nothing.
                    batches.append(batch);
                    action = nullptr;
                    criteria = nullptr;
                }
            } else if (element == QLatin1String("ACTION")) {
                // Outside a BATCH the element is ignored. Within one, setAction frees an action
                // the batch already had.
                if (batch) {
                    action = new BatchAction;
                    batch->setAction(action);
                }
            } else if (element == QLatin1String("APPLY") || element == QLatin1String("LOG")
                || element == QLatin1String("ODRF")) {
                // An APPLY, LOG or ODRF placed directly under BATCH gets an action made for it,
                // which later ones share until an ACTION or the BATCH ends.
                if (batch && !action) {
                    action = new BatchAction;
                    batch->setAction(action);
                }
                // Still none means there is no open batch; the element is skipped and reading goes
                // on with the next token.
                if (!action)
                    continue;
                const QString which = attr("which");
                const QString when = attr("when");
                if (element == QLatin1String("APPLY")) {
                    // A repeated APPLY replaces the earlier one instead of adding to it; LOG and
                    // ODRF do the same.
                    delete action->apply;
                    action->apply = new BatchActionApply;
                    BatchActionApply *a = action->apply;
                    // The attributes are tried in this order and the chain stops at the first
                    // refusal, so later ones stay unset and one message is given.
                    if (!a->setWhich(which))
                        refuse(QStringLiteral("which"), tr("invalid value"), which);
                    else if (!a->setWhen(when))
                        refuse(QStringLiteral("when"), tr("invalid value"), when);
                    else if (!a->setLevel(attr("level"), writeLevels))
                        refuse(QStringLiteral("level"), tr("invalid level or no permission"), attr("level"));
                } else if (element == QLatin1String("LOG")) {
                    delete action->log;
                    action->log = new BatchActionLog;
                    BatchActionLog *l = action->log;
                    // The folder and the prefix go in before setFile, which is handed just the
                    // name from the attribute.
                    l->folder = ctlDir;
                    l->batchPrefix = batchDir;
                    if (!l->setWhich(which))
                        refuse(QStringLiteral("which"), tr("invalid value"), which);
                    else if (!l->setWhen(when))
                        refuse(QStringLiteral("when"), tr("invalid value"), when);
                    else if (!l->setFile(attr("file"), loadLog, false))
                        refuse(QStringLiteral("file"), tr("invalid name or no permission"), attr("file"));
                    else if (!l->setShare(attr("share")))
                        refuse(QStringLiteral("share"), tr("invalid value"), attr("share"));
                    else if (!l->setMode(attr("mode")))
                        refuse(QStringLiteral("mode"), tr("invalid value"), attr("mode"));
                    else if (!l->setHistory(attr("history")))
                        refuse(QStringLiteral("history"), tr("invalid value"), attr("history"));
                } else {
                    delete action->odrf;
                    action->odrf = new BatchActionOdrf;
                    BatchActionOdrf *o = action->odrf;
                    o->folder = ctlDir;
                    o->batchPrefix = batchDir;
                    o->drfPrefix = drfDir;
                    if (!o->setWhich(which))
                        refuse(QStringLiteral("which"), tr("invalid value"), which);
                    else if (!o->setWhen(when))
                        refuse(QStringLiteral("when"), tr("invalid value"), when);
                    else if (!o->setFile(attr("file")))
                        refuse(QStringLiteral("file"), tr("invalid name or no permission"), attr("file"));
                    else if (!o->setShare(attr("share")))
                        refuse(QStringLiteral("share"), tr("invalid value"), attr("share"));
                    else if (!o->setMode(attr("mode")))
                        refuse(QStringLiteral("mode"), tr("invalid value"), attr("mode"));
                }
            } else if (element == QLatin1String("CRITERIA")) {
                // The batch takes the criteria before any value is parsed, so they are freed with
                // it even if a value is refused. The folders are in place before IDRF calls
                // setFile.
                if (batch) {
                    criteria = new BatchCriteria;
                    criteria->ctlDir = ctlDir;
                    criteria->drfDir = drfDir;
                    criteria->batchDir = batchDir;
                    batch->setCriteria(criteria);
                    // Without the attribute the batch keeps the keys' own order.
                    if (attrs.hasAttribute(QLatin1String("sort"))) {
                        // Blanks and one closing semicolon are tolerated: "a; b;" reaches setSort
                        // as "a;b". An attribute that is present but empty still goes to setSort.
                        QString sort = attr("sort").trimmed();
                        sort.remove(QLatin1Char(' '));
                        if (sort.endsWith(QLatin1Char(';')))
                            sort.chop(1);
                        if (!criteria->setSort(sort))
                            refuse(QStringLiteral("sort"), tr("invalid value"), sort);
                    }
                }
            } else if (criteria) {
                // These elements count only between the start and end of CRITERIA; elsewhere they
                // are passed over, as are unknown names. The text of EDIT is taken in the
                // Characters branch.
                if (element == QLatin1String("IDRF")) {
                    if (!criteria->setFile(attr("file")))
                        refuse(QStringLiteral("file"), tr("invalid file name"), attr("file"));
                } else if (element == QLatin1String("ID")) {
                    if (!criteria->setPatients(attr("include")))
                        refuse(QString(), tr("invalid value"), attr("include"));
                } else if (element == QLatin1String("PLATE")) {
                    if (!criteria->setPlates(attr("include")))
                        refuse(QString(), tr("invalid value"), attr("include"));
                } else if (element == QLatin1String("VISIT")) {
                    if (!criteria->setVisits(attr("include")))
                        refuse(QString(), tr("invalid value"), attr("include"));
                } else if (element == QLatin1String("CREATE")) {
                    if (!criteria->setCreates(attr("include")))
                        refuse(QString(), tr("invalid value"), attr("include"));
                } else if (element == QLatin1String("MODIFY")) {
                    if (!criteria->setModifies(attr("include")))
                        refuse(QString(), tr("invalid value"), attr("include"));
                } else if (element == QLatin1String("LEVEL")) {
                    if (!criteria->setLevels(attr("include")))
                        refuse(QString(), tr("invalid value"), attr("include"));
                } else if (element == QLatin1String("STATUS")) {
                    // Runs of blanks and line breaks shrink to one blank before the check, so a
                    // list wrapped over several lines is accepted, and the message shows the
                    // shortened text.
                    const QString statuses = attr("include").simplified();
                    if (!criteria->setStatuses(statuses))
                        refuse(QString(), tr("invalid value"), statuses);
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = reader.name();
            if (name == QLatin1String("BATCH")) {
                // The working pointers are dropped, not deleted: the batch owns the objects. Once
                // they are null, stray elements between batches cannot change the batch just
                // finished.
                batch = nullptr;
                action = nullptr;
                criteria = nullptr;
            } else if (name == QLatin1String("ACTION")) {
                action = nullptr;
            } else if (name == QLatin1String("CRITERIA")) {
                // Checked at the end tag because it needs all of the values: criteria whose
                // useCriteria is false must not also name patients, plates, visits, dates, levels
                // or statuses. The edit checks and the sort are not part of this test.
                if (criteria && !criteria->useCriteria
                    && (!criteria->patients.isEmpty() || !criteria->plates.isEmpty() || !criteria->visits.isEmpty()
                        || !criteria->creates.isEmpty() || !criteria->modifies.isEmpty() || !criteria->levels.isEmpty()
                        || !criteria->statuses.isEmpty())) {
                    errorText = tr("Line %1: conflict CRITERIA").arg(line());
                    messageSet = true;
                    ok = false;
                }
                criteria = nullptr;
            }
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace()) {
            // Blank text is kept out above for a reason: the indentation after </TITLE> arrives
            // while element is still TITLE, and would overwrite the title with nothing.
            const QString text = reader.text().toString().simplified();
            if (element == QLatin1String("DESC")) {
                if (batch)
                    batch->description = text;
            } else if (element == QLatin1String("TITLE")) {
                if (batch)
                    batch->title = text;
            } else if (element == QLatin1String("EDIT")) {
                if (criteria && !criteria->addEdits(text)) {
                    errorText = tr("Line %1: %2: invalid value '%3'").arg(line(), element, text);
                    messageSet = true;
                    ok = false;
                }
            } else if (element == QLatin1String("REASON")) {
                if (control) {
                    QString reason = text;
                    if (reason.contains(QLatin1Char('|'))) {
                        // A bar would split the reason line on the wire.
                        const QString standard = QStringLiteral("Set by edit check %1");
                        // Notes are parted by a line break. This one does not clear ok, so the
                        // file still loads, with the standard reason in place of its own.
                        if (!messages.isEmpty())
                            messages += QStringLiteral("\r\n");
                        messages += tr("Line %1: %2: invalid value '%3'").arg(line(), element, reason)
                            + QStringLiteral("\r\n     ") + tr("    using standard REASON: '%1'").arg(standard);
                        reason = standard;
                    }
                    control->reason = reason;
                }
            }
        }
    }

    if (reader.hasError()) {
        // Broken XML ends the loop through the Invalid token without a message; the reader
        // supplies the text and the line here.
        errorText = tr("Line %1: %2").arg(QString::number(reader.lineNumber()), reader.errorString());
        messageSet = true;
        ok = false;
    }
    // A file needs the root and at least one BATCH. A more exact message set earlier is kept.
    if (!hasBatchList || !batchMet) {
        if (!messageSet)
            errorText = tr("Invalid control file");
        ok = false;
    }
    return ok;
}

bool BatchList::read(
    const QString &name, const QByteArray &bytes, const QStringList &names, const QString &outDirectory, bool loadLog)
{
    // clear must come first, as it empties the ctlDir that updateControlName sets, and the parser
    // needs that folder.
    clear();
    updateControlName(name);
    // Everything from the first zero byte on is dropped; XML allows no such character, and the
    // reader would refuse the text.
    const int zero = bytes.indexOf('\0');
    xmlText = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    // Without names all batches start selected; with names all start unselected and the loop below
    // turns on the ones asked for.
    const bool ok = parseXmlString(xmlText, names.isEmpty(), outDirectory, loadLog);
    if (!ok || batches.isEmpty() || names.isEmpty())
        return ok;
    for (int i = 0; i < names.size(); ++i) {
        const int at = indexOf(names.at(i));
        // Stops at the first unknown name. The names before it have been selected and moved by
        // then.
        if (at < 0) {
            errorText = tr("Batch name '%1' does not exist.").arg(names.at(i));
            return false;
        }
        batches.at(at)->selected = true;
        // Moves the batch to its place in the request. With A, B, C in the file and names C, A: C
        // goes from 2 to 0, giving C, A, B; A is then at 1 already. B follows, unselected.
        if (at != i && i < batches.size())
            batches.move(at, i);
    }
    return true;
}

bool BatchList::read(const QString &file, const QStringList &names, const QString &outDirectory, bool loadLog)
{
    // Cleared here as well, so that a file that cannot be opened leaves an empty list and not the
    // previous file's batches.
    clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        errorText = tr("Unable to open '%1'").arg(file);
        return false;
    }
    // The path doubles as the control name, so ctlDir comes from the file's own folder.
    return read(file, f.readAll(), names, outDirectory, loadLog);
}
