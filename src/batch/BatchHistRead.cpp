// Reading an earlier batch run log into the history: the document, its run
// list and header, and every record entry worth keeping.

#include "batch/BatchHist.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// Counts the four white space characters of XML and no others, so a no-break space is text. An
// empty string gives true, because the loop finds nothing to object to.
bool isXmlSpace(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

// The text of an entry's child elements: the character data since the last
// tag, joined, goes to the element last started (texts go by element name).
class TextCollector
{
public:
    void start(const QString &name)
    {
        // The name is copied because the reader's view of it does not outlive the next readNext().
        element = name;
        buffer.clear();
    }
    // Adds rather than assigns, so text that arrives in several tokens, such as a CDATA section
    // next to plain text, ends up as one value.
    void add(const QStringView text) { buffer += text; }
    // Hands over the collected text when it is not only white space.
    template <class F> void flush(F assign)
    {
        // The name stays set after an element's end tag, so the white space test protects values
        // already assigned. In "<O>a</O>", a line break, then "<N>b</N>", the line break is still
        // collected under O; without the test it would replace "a". The text itself is handed over
        // untrimmed.
        if (!buffer.isEmpty() && !isXmlSpace(buffer))
            assign(element, buffer);
        // Cleared also when nothing was assigned, so that indentation is not put in front of the
        // next element's text.
        buffer.clear();
    }

private:
    QString element;
    QString buffer;
};

// Compares the local name, without a namespace prefix, and needs the token type to match too, so a
// start tag is not taken for the end tag of the same name.
bool isToken(const QXmlStreamReader *xml, QXmlStreamReader::TokenType type, const char *name)
{
    return xml->tokenType() == type && xml->name() == QLatin1String(name);
}

// Walks the children of the element just started up to its end tag (end):
// each child's start goes to onStart, which may clear ok; a document that is
// not well formed clears it too.
template <class F> void readChildren(QXmlStreamReader *reader, const char *end, bool &ok, F onStart)
{
    // An onStart that calls an entry reader comes back with the stream at that entry's end tag, so
    // the walk goes on with the next sibling. This is also why the V inside a D does not end the
    // walk of the V around it: readD has consumed it. Children that onStart ignores are not
    // skipped, and their own children reach onStart as well. With ok already false nothing is
    // read.
    while (ok && !reader->atEnd()) {
        const QXmlStreamReader::TokenType token = reader->readNext();
        if (token == QXmlStreamReader::Invalid)
            ok = false;
        else if (token == QXmlStreamReader::StartElement)
            onStart(reader->name());
        else if (isToken(reader, QXmlStreamReader::EndElement, end))
            break;
    }
}

// Walks an entry up to its end tag (end) as readChildren does, and hands the
// text of each child element to assign (by the element's name).
template <class A, class F> void readTexts(QXmlStreamReader *reader, const QString &end, bool &ok, A assign, F onStart)
{
    TextCollector texts;
    // A caller whose attribute check failed passes ok as false; the loop then does not run and the
    // entry keeps its empty texts.
    while (ok && !reader->atEnd()) {
        const QXmlStreamReader::TokenType token = reader->readNext();
        if (token == QXmlStreamReader::Invalid) {
            ok = false;
        } else if (token == QXmlStreamReader::Characters) {
            texts.add(reader->text());
        } else if (token == QXmlStreamReader::StartElement) {
            // Flush comes before start, which replaces the element name and would credit or lose
            // the text gathered so far.
            texts.flush(assign);
            texts.start(reader->name().toString());
            // The stream still stands at the start tag here, the one moment when onStart can read
            // the child's attributes.
            onStart(reader->name());
        } else if (token == QXmlStreamReader::EndElement) {
            // The flush comes before the test for the end tag, so text is assigned on the closing
            // token too. Text ahead of the first child goes to assign under an empty name, which
            // matches no element.
            texts.flush(assign);
            if (reader->name() == end)
                break;
        }
    }
}

} // namespace

// --- the document -----------------------------------------------------

bool BatchHist::read(QFile *file)
{
    clear();
    if (!file) {
        errorText = tr("LOG stream not open yet.");
        return false;
    }
    // Starts again from the requested setting, since reading an earlier file may have switched the
    // active one off.
    multipleQcActive = multipleQcRequested;

    // The first lines tell the stylesheet and whether this writer wrote the
    // log: only such a log is merged with several queries per field.
    file->seek(0);
    // Looks at ten lines at most, blank ones included, because n also advances on continue.
    for (int n = 0; n < 10 && !file->atEnd(); ++n) {
        QByteArray bytes = file->readLine();
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        // The line feed goes first, then the carriage return, so that a line ending in both is
        // reduced to its bare text.
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (bytes.isEmpty())
            continue;
        const QString line = QString::fromUtf8(bytes);
        if (line.startsWith(QLatin1String("<?xml-stylesheet")))
            styleLine = line;
        if (line.contains(QLatin1String("DEdavor Version")))
            versionSeen = true;
    }
    // Has to be settled before the records are read: readQuery copies multipleQcActive into each
    // query it creates.
    if (!versionSeen)
        multipleQcActive = false;
    // Within this method the flag serves just the scan above, and is false again before the XML is
    // read.
    versionSeen = false;

    // The scan has moved the file position, and the XML reader has to begin at the start of the
    // document.
    file->seek(0);
    QXmlStreamReader xml(file);
    // Both steps share one stream reader: readHL stops at the end tag of HL and readR continues
    // from there. readR is skipped after a failure because it clears errorText and would lose the
    // reason.
    bool ok = readHL(&xml);
    if (ok)
        ok = readR(&xml);
    // The member points to the local xml, which is gone after the return.
    reader = nullptr;
    curR = nullptr;
    curV = nullptr;
    curE = nullptr;
    return ok;
}

// An empty name or a file that does not open returns before clear() is reached, so the history
// held so far stays as it was. Once the file is open, its former content is dropped even if
// reading then fails.
bool BatchHist::read(const QString &fileName)
{
    if (fileName.isEmpty()) {
        errorText = tr("BATCHLOG file not specified.");
        return false;
    }
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        errorText = tr("unable to open BATCHLOG file '%1'.").arg(fileName);
        return false;
    }
    const bool ok = read(&f);
    f.close();
    return ok;
}

// Reads the root's attributes and the run list, one BatchHN for each HN element, and stops at the
// end tag of HL so that readR can take the rest from the same stream. Both the BATCHLOG root and a
// closed HL are required.
bool BatchHist::readHL(QXmlStreamReader *xml)
{
    errorText.clear();
    reader = xml;
    if (!xml) {
        errorText = tr("No XML reader stream.");
        return false;
    }
    // Holds the HN being read, from its start tag to its end tag; null outside of one.
    BatchHN *node = nullptr;
    bool rootSeen = false;
    bool hlEnded = false;
    bool failed = false;
    int tokens = 0;
    QString element;
    while (!failed && !hlEnded && !xml->atEnd()) {
        // Gives up on a document that shows no BATCHLOG element within its first 200 tokens,
        // instead of walking a large foreign file to its end. Once the root is seen there is no
        // limit.
        if (tokens >= 200 && !rootSeen) {
            delete node;
            errorText = tr("Invalid BATCHLOG file");
            return false;
        }
        const QXmlStreamReader::TokenType token = xml->readNext();
        ++tokens;
        switch (token) {
        case QXmlStreamReader::Invalid:
            failed = true;
            break;
        case QXmlStreamReader::StartElement: {
            element = xml->name().toString();
            if (element == QLatin1String("BATCHLOG")) {
                version = xml->attributes().value(QLatin1String("version")).toString();
                name = xml->attributes().value(QLatin1String("n")).toString();
                rootSeen = true;
            } else if (element == QLatin1String("HN")) {
                // Frees an entry whose end tag has not come before the next HN starts.
                delete node;
                node = new BatchHN;
                node->cur = xml->attributes().value(QLatin1String("cur")).toInt();
                const QString fd = xml->attributes().value(QLatin1String("fd")).toString();
                bool isNumber = false;
                // A missing fd reads as an empty string and fails like "3a" does. The attribute
                // cur above is not checked: when it is missing or no number it counts as 0.
                node->fd = fd.toInt(&isNumber, 10);
                if (!isNumber) {
                    delete node;
                    node = nullptr;
                    errorText = tr("Line %1: %2 %3: %4 '%5'")
                                    .arg(QString::number(xml->lineNumber()), QStringLiteral("HN"), QStringLiteral("fd"),
                                        tr("invalid value 'fd=\"%1\"").arg(fd), fd);
                    // Returns at once, because the checks after the loop would replace this text
                    // with the general one.
                    return false;
                }
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // The element name outlives its end tag, so without the white space test the line
            // break after YY would overwrite the year. The test for node leaves out text that lies
            // outside an HN.
            if (node && !xml->isWhitespace()) {
                const QString text = xml->text().toString();
                if (element == QLatin1String("YY"))
                    node->yy = text;
                else if (element == QLatin1String("MM"))
                    node->mm = text;
                else if (element == QLatin1String("DD"))
                    node->dd = text;
                else if (element == QLatin1String("HR"))
                    node->hr = text;
                else if (element == QLatin1String("MI"))
                    node->mi = text;
                else if (element == QLatin1String("SC"))
                    node->sc = text;
                else if (element == QLatin1String("TZ"))
                    node->tz = text;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (xml->name() == QLatin1String("HN")) {
                hl.addHN(node);
                // The entry now belongs to the run list; setting node to null keeps the delete
                // after the loop away from it.
                node = nullptr;
            } else if (xml->name() == QLatin1String("HL")) {
                hlEnded = true;
            }
            break;
        default:
            break;
        }
    }
    // Frees an entry cut off by a document error; after a complete list node is null and this does
    // nothing.
    delete node;
    // Asked first, so that a broken document is reported with its line and cause rather than with
    // the general message below.
    if (xml->hasError()) {
        errorText = tr("Line %1: %2").arg(QString::number(xml->lineNumber()), xml->errorString());
        return false;
    }
    if (!rootSeen || !hlEnded) {
        errorText = tr("Invalid BATCHLOG file");
        return false;
    }
    return true;
}

// Reads what follows the header: general values, records, messages outside of records and the
// summary counts. Records and messages go into the history as they are read, so a failure leaves
// those before it in place.
bool BatchHist::readR(QXmlStreamReader *xml)
{
    errorText.clear();
    curR = nullptr;
    curV = nullptr;
    curE = nullptr;
    if (!xml) {
        errorText = tr("No XML reader stream.");
        return false;
    }
    // The entry readers work on this member and not on the argument, so it has to be set before
    // the first of them is called.
    reader = xml;
    bool failed = false;
    QString element;
    while (!failed && !xml->atEnd()) {
        const QXmlStreamReader::TokenType token = xml->readNext();
        if (token == QXmlStreamReader::Invalid) {
            failed = true;
        } else if (token == QXmlStreamReader::StartElement) {
            element = xml->name().toString();
            if (element == QLatin1String("R")) {
                bool ok = false;
                BatchR *r = readR(ok);
                // On failure the reader still hands back a partly filled record, which is freed
                // here.
                if (!ok || !r) {
                    delete r;
                    failed = true;
                } else if (r->hasLog()) {
                    // A record is kept only if hasLog() is true, which is asked after its entries
                    // went through the history's tables.
                    addBatchR(r);
                } else {
                    delete r;
                }
            } else if (element == QLatin1String("M")) {
                bool ok = false;
                BatchM *m = readM(ok);
                if (!ok || !m) {
                    delete m;
                    failed = true;
                } else {
                    // No record is open here, so the message carries no page key. It is added
                    // without asking a table first, unlike the messages inside R, V and E.
                    addBatchM(m);
                }
            } else {
                const QXmlStreamAttributes a = xml->attributes();
                // A missing or malformed count gives 0 and does not fail the read.
                auto count = [&a](const char *attribute) { return a.value(QLatin1String(attribute)).toInt(); };
                if (element == QLatin1String("NSM")) {
                    sum.nsmOk = count("ok");
                } else if (element == QLatin1String("NR")) {
                    sum.nrOk = count("ok");
                } else if (element == QLatin1String("ND")) {
                    sum.ndApply = count("apply");
                    sum.ndOk = count("ok");
                    sum.ndNotOk = count("notok");
                    sum.ndTrunc = count("trunc");
                } else if (element == QLatin1String("NQ")) {
                    sum.nqApply = count("apply");
                    sum.nqOk = count("ok");
                    sum.nqNotOk = count("notok");
                } else if (element == QLatin1String("NEQ")) {
                    sum.neqApply = count("apply");
                    sum.neqOk = count("ok");
                    sum.neqNotOk = count("notok");
                } else if (element == QLatin1String("NMQ")) {
                    sum.nmqApply = count("apply");
                    sum.nmqOk = count("ok");
                    sum.nmqNotOk = count("notok");
                } else if (element == QLatin1String("NMX")) {
                    sum.nmxApply = count("apply");
                    sum.nmxOk = count("ok");
                    sum.nmxNotOk = count("notok");
                } else if (element == QLatin1String("NM")) {
                    sum.nmApply = count("apply");
                    sum.nmOk = count("ok");
                } else if (element == QLatin1String("NODRF")) {
                    sum.nodrf = count("ok");
                }
            }
        } else if (token == QXmlStreamReader::Characters && !xml->isWhitespace()) {
            // As in readHL, the element name stays set after the end tag, so white space between
            // elements must not reach the assignments below.
            const QString text = xml->text().toString();
            if (element == QLatin1String("STUDY")) {
                bool ok = false;
                const int number = text.toInt(&ok, 10);
                // STUDY is the one general value that can fail the read: "12" is stored, "12a" is
                // an error. A malformed NSEC counts as 0.
                if (!ok) {
                    errorText
                        = tr("Line %1: %2: invalid value '%3'").arg(QString::number(xml->lineNumber()), element, text);
                    failed = true;
                } else {
                    study = number;
                }
            } else if (element == QLatin1String("CWD")) {
                cwd = text;
            } else if (element == QLatin1String("SRC")) {
                src = text;
            } else if (element == QLatin1String("USER")) {
                user = text;
            } else if (element == QLatin1String("OUTDRF")) {
                outdrf = text;
            } else if (element == QLatin1String("OUTLOG")) {
                outlog = text;
            } else if (element == QLatin1String("NSEC")) {
                sum.nsec = text.toInt();
            }
        }
    }
    curR = nullptr;
    curV = nullptr;
    curE = nullptr;
    // An XML error sets its own text. A bad attribute is no XML error, so the text from failValue
    // stays.
    if (xml->hasError()) {
        errorText = tr("Line %1: %2").arg(QString::number(xml->lineNumber()), xml->errorString());
        return false;
    }
    return !failed;
}

// --- values -----------------------------------------------------------

bool BatchHist::failValue(const QString &value, const QString &attribute)
{
    errorText = tr("Line %1: invalid value '%2' for attribute '%3'.")
                    .arg(QString::number(reader ? reader->lineNumber() : 0), value, attribute);
    return false;
}

// A missing attribute reads as an empty string and fails like a malformed one, so this suits
// required attributes alone. On failure out keeps its value. The reader must stand at the start
// tag that carries the attribute.
bool BatchHist::readInt(const QString &attribute, int &out)
{
    const QString text = reader->attributes().value(attribute).toString();
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok)
        return failValue(text, attribute);
    out = n;
    return true;
}

// The 64-bit counterpart of readInt, with the same rules; readKey needs it for the id.
bool BatchHist::readInt64(const QString &attribute, qint64 &out)
{
    const QString text = reader->attributes().value(attribute).toString();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    if (!ok)
        return failValue(text, attribute);
    out = n;
    return true;
}

// Stops at the first bad attribute, so errorText names that one. The parts read before it are
// already in key by then.
bool BatchHist::readKey(BatchK &key)
{
    return readInt64(QStringLiteral("i"), key.id) && readInt(QStringLiteral("v"), key.visit)
        && readInt(QStringLiteral("p"), key.plate);
}

// Gives a message the key of the innermost open level: edit check, then field, then record. This
// relies on readE, readV and readR setting their pointer back to null at the end; a message that
// follows a closed V inside its R thus gets the record's key alone.
void BatchHist::takeMessageKey(BatchM *m) const
{
    if (curE) {
        m->setEK(*curE);
    } else if (curV) {
        // The cast limits the assignment to the key part and leaves the message's other members
        // alone.
        static_cast<BatchVK &>(*m) = *curV;
    } else if (curR) {
        static_cast<BatchK &>(*m) = *curR;
    }
    if (curR) {
        // Taken from the record as it stands now, so only an A element read before the message has
        // an effect on it.
        m->recStatus = curR->status;
        m->recLevel = curR->level;
        m->recImage = curR->image;
    }
}

// --- records, fields and edit checks ----------------------------------

BatchR *BatchHist::readR(bool &ok)
{
    ok = false;
    if (!reader)
        return nullptr;
    auto *r = new BatchR;
    ok = true;
    // Set before the children are read, since the readers below take their keys from it. They copy
    // the key at their own start, so K has to come before the V and M elements in the record.
    curR = r;
    curV = nullptr;
    curE = nullptr;
    readChildren(reader, "R", ok, [&](const QStringView n) {
        if (n == QLatin1String("K")) {
            ok = readKey(*r);
        } else if (n == QLatin1String("A")) {
            ok = readInt(QStringLiteral("s"), r->status) && readInt(QStringLiteral("l"), r->level);
            // The attribute im may be missing and then gives an empty image, while s and l are
            // required numbers.
            if (ok)
                r->image = reader->attributes().value(QLatin1String("im")).toString();
        } else if (n == QLatin1String("V")) {
            BatchV *v = readV(ok);
            // A field is kept only if hasLog() is true once its own entries have been accepted or
            // refused.
            if (ok && v && v->hasLog())
                r->addBatchV(v);
            else
                delete v;
            curR = r;
        } else if (n == QLatin1String("M")) {
            BatchM *m = readM(ok);
            // The table is asked only after a complete read, so a half-read message does not enter
            // it. A message the table refuses is freed.
            if (ok && m && addRM(m)) {
                r->addBatchM(m);
                // A message of type "s" is also passed to addBatchMptr; it is the same object that
                // the record holds, not a copy.
                if (m->msgType == QLatin1String("s"))
                    addBatchMptr(m);
            } else {
                delete m;
            }
        }
    });
    // Without this, a message after the record's end would take its key and status.
    curR = nullptr;
    curV = nullptr;
    curE = nullptr;
    return r;
}

BatchV *BatchHist::readV(bool &ok)
{
    ok = false;
    if (!reader)
        return nullptr;
    auto *v = new BatchV;
    if (curR)
        static_cast<BatchK &>(*v) = *curR;
    // Read before the walk starts, because the attributes are gone once the stream moves on.
    v->field = reader->attributes().value(QLatin1String("n")).toString();
    ok = true;
    curV = v;
    curE = nullptr;
    readChildren(reader, "V", ok, [&](const QStringView n) {
        if (n == QLatin1String("E")) {
            BatchE *e = readE(ok);
            if (ok && e && e->hasLog())
                v->addBatchE(e);
            else
                delete e;
        } else if (n == QLatin1String("M")) {
            BatchM *m = readM(ok);
            if (ok && m && addVM(m)) {
                v->addBatchM(m);
                if (m->msgType == QLatin1String("s"))
                    addBatchMptr(m);
            } else {
                delete m;
            }
        }
    });
    // The field is closed; messages later in the same record are to get the record's key and not
    // this field's.
    curV = nullptr;
    curE = nullptr;
    return v;
}

BatchE *BatchHist::readE(bool &ok)
{
    ok = false;
    if (!reader)
        return nullptr;
    auto *e = new BatchE;
    // Copies the key part of the open field, which the entries below pass on through setEK.
    if (curV)
        static_cast<BatchVK &>(*e) = *curV;
    e->procKind = reader->attributes().value(QLatin1String("w")).toString();
    e->procName = reader->attributes().value(QLatin1String("n")).toString();
    ok = true;
    curE = e;
    // Reads one entry with its reader and keeps it when the history's table
    // of its kind takes it.
    auto take = [this, &ok](auto *entry, auto add, auto keep) {
        // The argument's call, such as readD(ok), has finished before this body runs, and ok is
        // held by reference, so its result is current here. An entry that was read badly never
        // reaches the table. When ok is false, the walk below ends too and readV frees the whole
        // edit check.
        if (ok && entry && (this->*add)(entry))
            keep(entry);
        else
            delete entry;
    };
    readChildren(reader, "E", ok, [&](const QStringView n) {
        if (n == QLatin1String("D")) {
            take(readD(ok), &BatchHist::addD, [e](BatchD *d) { e->addBatchD(d); });
        } else if (n == QLatin1String("M")) {
            take(readM(ok), &BatchHist::addM, [this, e](BatchM *m) {
                e->addBatchM(m);
                if (m->msgType == QLatin1String("s"))
                    addBatchMptr(m);
            });
        } else if (n == QLatin1String("S")) {
            take(readS(ok), &BatchHist::addS, [e](BatchS *s) { e->addBatchS(s); });
        } else if (n == QLatin1String("Q")) {
            take(readQ(ok), &BatchHist::addQ, [e](BatchQ *q) { e->addBatchQ(q); });
        } else if (n == QLatin1String("EQ")) {
            take(readEQ(ok), &BatchHist::addEQ, [e](BatchEQ *q) { e->addBatchEQ(q); });
        } else if (n == QLatin1String("MQ")) {
            take(readMQ(ok), &BatchHist::addMQ, [e](BatchMQ *q) { e->addBatchMQ(q); });
        } else if (n == QLatin1String("MX")) {
            take(readMX(ok), &BatchHist::addMX, [e](BatchMX *x) { e->addBatchMX(x); });
        }
    });
    // Sends the messages that follow in the field back to the field's key.
    curE = nullptr;
    return e;
}

// --- the entries ------------------------------------------------------

BatchM *BatchHist::readM(bool &ok)
{
    ok = false;
    if (!reader)
        return nullptr;
    auto *m = new BatchM;
    // Works from the open levels, not from the stream, so it can come before the attributes are
    // read.
    takeMessageKey(m);
    ok = true;
    const QXmlStreamAttributes a = reader->attributes();
    // Unlike the fr of the other entries this one is not checked: a missing or malformed number
    // gives 0.
    m->runNumber = a.value(QLatin1String("fr")).toInt();
    m->msgType = a.value(QLatin1String("t")).toString();
    m->severity = a.value(QLatin1String("sv")).toString();
    // All the message's character data, also a text the writer split across
    // two CDATA sections.
    QString text;
    while (ok && !reader->atEnd()) {
        const QXmlStreamReader::TokenType token = reader->readNext();
        if (token == QXmlStreamReader::Invalid)
            ok = false;
        else if (token == QXmlStreamReader::Characters)
            text += reader->text();
        else if (isToken(reader, QXmlStreamReader::EndElement, "M"))
            break;
    }
    // Text of nothing but white space becomes empty; other text keeps its leading and trailing
    // blanks.
    m->text = isXmlSpace(text) ? QString() : text;
    return m;
}

BatchD *BatchHist::readD(bool &ok)
{
    ok = false;
    if (!reader)
        return nullptr;
    auto *d = new BatchD;
    if (curE)
        d->setEK(*curE);
    // When either number is bad, readTexts returns without reading and the caller gets the entry
    // with ok false.
    ok = readInt(QStringLiteral("fr"), d->runNumber) && readInt(QStringLiteral("c"), d->committed);
    // For fr="2" c="1" with a V of n="AGE", an O of "41" and an N of "42", the entry gets run 2,
    // committed 1, field AGE, old value 41 and new value 42. An empty O leaves oldValue as it was
    // created.
    auto assign = [d](const QString &element, const QString &text) {
        if (element == QLatin1String("O"))
            d->oldValue = text;
        else if (element == QLatin1String("N"))
            d->newValue = text;
    };
    // The field name is an attribute of V and so is taken at the start tag; O and N are texts and
    // come through assign.
    readTexts(reader, QStringLiteral("D"), ok, assign, [&](const QStringView name) {
        if (name == QLatin1String("V"))
            d->itemField = reader->attributes().value(QLatin1String("n")).toString();
    });
    return d;
}

BatchS *BatchHist::readS(bool &ok)
{
    ok = false;
    if (!reader)
        return nullptr;
    auto *s = new BatchS;
    if (curE)
        s->setEK(*curE);
    ok = readInt(QStringLiteral("fr"), s->runNumber) && readInt(QStringLiteral("c"), s->committed);
    auto assign = [s](const QString &element, const QString &text) {
        if (element == QLatin1String("T"))
            s->text = text;
    };
    readTexts(reader, QStringLiteral("S"), ok, assign, [&](const QStringView name) {
        if (name == QLatin1String("V"))
            s->itemField = reader->attributes().value(QLatin1String("n")).toString();
    });
    return s;
}

QString BatchHist::replyAsRead(const QString &text)
{
    int blanks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each blank counts, also adjacent ones. "a b c text" has its third at index 5 of 10
        // characters and is returned whole; "a b c " ends with its third and gives an empty
        // string, as does "a b c" with two.
        if (text.at(i) == QLatin1Char(' ') && ++blanks == 3)
            return i + 1 < text.size() ? text : QString();
    }
    return QString();
}

// The common reader of Q, EQ and MQ; element is the end tag at which the walk stops.
template <class T> T *BatchHist::readQuery(bool &ok, const QString &element)
{
    ok = false;
    if (!reader)
        return nullptr;
    auto *q = new T;
    if (curE)
        q->setEK(*curE);
    q->multipleQc = multipleQcActive;
    // All five numbers are required, and the first bad one ends the chain, so errorText names it.
    ok = readInt(QStringLiteral("fr"), q->runNumber) && readInt(QStringLiteral("c"), q->committed)
        && readInt(QStringLiteral("pr"), q->problem) && readInt(QStringLiteral("u"), q->usage)
        && readInt(QStringLiteral("f"), q->qcType);
    if (ok) {
        const QString st = reader->attributes().value(QLatin1String("st")).toString();
        // The status is optional: without st the entry keeps the status it was created with.
        if (!st.isEmpty())
            q->status = st.toInt();
        q->problemLabel = reader->attributes().value(QLatin1String("prlbl")).toString();
    }
    auto assign = [q](const QString &name, const QString &text) {
        if (name == QLatin1String("QR"))
            q->query = text;
        else if (name == QLatin1String("NT"))
            q->note = text;
        // Compiled for BatchEQ alone, so the other query types need no reply member.
        if constexpr (std::is_same_v<T, BatchEQ>) {
            if (name == QLatin1String("QRPLY"))
                q->reply = replyAsRead(text);
        }
    };
    readTexts(reader, element, ok, assign, [&](const QStringView name) {
        // An MQ names its page through a K element, the other two name a field through V. A bad
        // key clears ok, which also ends the walk in readTexts.
        if constexpr (std::is_same_v<T, BatchMQ>) {
            if (name == QLatin1String("K"))
                ok = readKey(q->page);
        } else {
            if (name == QLatin1String("V"))
                q->itemField = reader->attributes().value(QLatin1String("n")).toString();
        }
    });
    return q;
}

BatchQ *BatchHist::readQ(bool &ok)
{
    BatchQ *q = readQuery<BatchQ>(ok, QStringLiteral("Q"));
    // A query's note that only repeats its text is no note.
    if (q && ok && q->note == q->query)
        q->note.clear();
    return q;
}

BatchEQ *BatchHist::readEQ(bool &ok)
{
    // Here, as in readMQ, a note equal to the query text is kept; only readQ drops it.
    return readQuery<BatchEQ>(ok, QStringLiteral("EQ"));
}

BatchMQ *BatchHist::readMQ(bool &ok)
{
    return readQuery<BatchMQ>(ok, QStringLiteral("MQ"));
}

BatchMX *BatchHist::readMX(bool &ok)
{
    ok = false;
    if (!reader)
        return nullptr;
    auto *x = new BatchMX;
    if (curE)
        x->setEK(*curE);
    ok = readInt(QStringLiteral("fr"), x->runNumber);
    if (ok) {
        // A missing or empty c counts as committed 1, while a c that is no number still fails the
        // read.
        if (reader->attributes().value(QLatin1String("c")).isEmpty())
            x->committed = 1;
        else
            ok = readInt(QStringLiteral("c"), x->committed);
    }
    // An MX takes its data from attributes alone, so the walk without text collection is enough.
    readChildren(reader, "MX", ok, [&](const QStringView name) {
        if (name == QLatin1String("K"))
            ok = readKey(x->page);
    });
    return x;
}
