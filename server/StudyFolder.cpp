/*
 * Reads a study's folder on disk and answers questions about its plates, sites, tables, images and
 * label texts. open must come first: it sets the folder and fills the in-memory tables from the
 * setup, centers, missing and visit files, and the field, site and label lookups then work on
 * those tables alone. The table, permission, lookup and image methods go to the disk at each call,
 * building their paths from a fixed list or from names that isSafeName accepted. Positions in a
 * record line are counted from 0 here, while the setup numbers its fields from 1, hence the
 * repeated "number - 1". In the alias and label maps, -2 marks a text shared by several fields.
 */
#include "StudyFolder.h"

#include "ServiceFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Table name as asked on the wire -> file name in the study folder. The
// edit checks are kept as source text; the command encodes them.
const QHash<QString, QString> &tableFiles()
{
    // Both isKnownTable and table consult this list, so a name that is not a key is refused before
    // a path is built from it. Keys are matched exactly, case included.
    static const QHash<QString, QString> files = {
        { "setup", "setup.json" },
        { "tips", "tips" },
        { "server.config", "server.config" },
        { "pagemap", "pagemap" },
        { "visitmap", "visitmap" },
        { "missingmap", "missingmap" },
        { "centers", "centers" },
        { "watermark", "watermark" },
        { "qcproblemmap", "qcproblemmap" },
        { "crftypemap", "crftypemap" },
        { "crfbkgdmap", "crfbkgdmap" },
        { "qcsort", "qcsort" },
        { "editchecks", "editchecks.src" },
        { "cplatemap", "cplatemap" },
        { "cvisitmap", "cvisitmap" },
        { "ccyclemap", "ccyclemap" },
        { "ctermmap", "ctermmap" },
        { "qcmessages", "qcmessages" },
        { "qccovers", "qccovers" },
        { "qctitles", "qctitles" },
        { "lutmap", "lutmap" },
    };
    return files;
}

// The property word of a field definition: binary digits, the rightmost
// one bit 0; anything else reads as no bits.
quint32 propertyBits(const QJsonValue &v)
{
    // A value that is not a JSON string reads as empty text and so gives no bits. The limit of 32
    // digits keeps the shift below from pushing a digit out of the word.
    const QString text = v.toString();
    if (text.isEmpty() || text.size() > 32)
        return 0;
    quint32 bits = 0;
    for (const QChar c : text) {
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return 0;
        // Each digit moves the earlier ones up by one: "101" goes 1, 2, 5, and a 1 followed by
        // eight zeros gives 256, which is hiddenBit.
        bits = (bits << 1) | (c == QLatin1Char('1') ? 1u : 0u);
    }
    return bits;
}

// "Yes" hides the field, "Masked" masks it; both are blinded.
int hiddenOf(const QJsonObject &field)
{
    const QString v = field.value(QStringLiteral("blinded")).toString();
    return v == QLatin1String("Yes") ? 1 : v == QLatin1String("Masked") ? 2 : 0;
}

// A text as the setup's texts are kept and looked up: simplified, case
// folded; empty for one that holds no letter, which could be any number.
QString setupTextKey(const QString &text)
{
    // Lookups must build their key here too, since both sides have to be folded alike: "  Week
    // One " becomes "week one", while "12/34" has no letter and gives an empty key, which callers
    // take as "do not store, do not match".
    const QString key = text.simplified().toCaseFolded();
    for (const QChar c : key)
        if (c.isLetter())
            return key;
    return QString();
}

// The hidden setting of a style, module field or placed field, with the two property words that
// decide whether it or its parent's setting counts. hidden is 0 for shown, 1 for hidden and 2 for
// masked.
struct Definition
{
    int hidden = 0;
    quint32 locked = 0;
    quint32 inherited = 0;
};

// Placed fields are read with hasLockWord false, so their locked word stays 0; styles and module
// fields are read with it true, because they can force their setting on what is below them.
Definition definitionOf(const QJsonObject &field, bool hasLockWord)
{
    Definition d;
    d.hidden = hiddenOf(field);
    d.inherited = propertyBits(field.value(QStringLiteral("inheritedBitmap")));
    if (hasLockWord)
        d.locked = propertyBits(field.value(QStringLiteral("lockedBitmap")));
    return d;
}

// The property bit of the hidden setting.
constexpr quint32 hiddenBit = 1u << 8;

} // namespace

bool StudyFolder::isSafeName(const QString &name)
{
    // One part of a path that stays in its folder: no "/" or "\", and it
    // cannot be "." or ".." since it begins with a letter, a digit or "_".
    // Dots inside it ("demo..v2") are part of the name.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,127}$"));
    return re.match(name).hasMatch();
}

bool StudyFolder::open(const QString &folder, unsigned number)
{
    dir = folder;
    studyNumber = number;
    // This default has to be set before readSetup, which replaces it only when the setup gives a
    // name that is not empty.
    studyName = QStringLiteral("Study %1").arg(number);
    // These two are emptied here and not in the readers, because readSetup, readCenters and
    // readLabelTables all add to setupTexts; a clear in a later reader would drop what an earlier
    // one had put in.
    setupTexts.clear();
    numberedLabels.clear();
    readSetup();
    readCenters();
    readLabelTables();
    // Success means only that the folder exists. A setup, centers or label file that cannot be
    // read does not fail the open; its tables are simply left without entries.
    return QFileInfo(dir).isDir();
}

bool StudyFolder::hasSetup() const
{
    // Looks at the disk now, so the answer may differ from what open read earlier.
    return QFileInfo::exists(dir + QStringLiteral("/setup.json"));
}

bool StudyFolder::isKnownTable(const QString &info)
{
    return tableFiles().contains(info);
}

bool StudyFolder::table(const QString &info, QByteArray &out) const
{
    const auto it = tableFiles().constFind(info);
    if (it == tableFiles().constEnd())
        return false;
    return readFile(dir + QLatin1Char('/') + it.value(), out);
}

QByteArray StudyFolder::permissionXml(const QString &login) const
{
    QByteArray xml;
    const QString path = permissionPath(login);
    // A login that isSafeName refuses gives an empty path, and then the result is empty without
    // any read. The outcome of the read itself is not reported to the caller.
    if (!path.isEmpty())
        readFile(path, xml);
    return xml;
}

QString StudyFolder::permissionPath(const QString &login) const
{
    return isSafeName(login) ? dir + QStringLiteral("/perms/") + login + QStringLiteral(".xml") : QString();
}

bool StudyFolder::lookupTable(const QString &name, QByteArray &out) const
{
    const QString path = lookupTableFile(name);
    // The empty path that marks a refused name must be tested first, so that readFile is called
    // only with a path inside the lut folder.
    return !path.isEmpty() && readFile(path, out);
}

QString StudyFolder::lookupTableFile(const QString &name) const
{
    return isSafeName(name) ? dir + QStringLiteral("/lut/") + name : QString();
}

const QStringList &StudyFolder::imageFormats()
{
    // The order matters: storedFormat and imageFile take the first extension they find, so an
    // image stored as both png and pdf is served as png.
    static const QStringList formats = { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("pdf"),
        QStringLiteral("dcm"), QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("gif"),
        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("avi"), QStringLiteral("mp4") };
    return formats;
}

QString StudyFolder::storedFormat(const QString &imagesDir, const QString &file)
{
    // imagesDir must end with "/", since the name is appended to it directly, and file must come
    // without its extension. An empty result means that none of the known formats is stored.
    for (const QString &ext : imageFormats())
        if (QFileInfo::exists(imagesDir + file + QLatin1Char('.') + ext))
            return ext;
    return QString();
}

QString StudyFolder::imageType(const QString &imageId) const
{
    QString id = imageId;
    // The slash has to go before the name check, which refuses it: "2612/0001002" is looked up as
    // "2612_0001002". An extension is not removed here, so callers strip it first, as hasImage
    // does.
    id.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (!isSafeName(id))
        return QString();
    return storedFormat(dir + QStringLiteral("/images/"), id);
}

bool StudyFolder::image(const QString &imageId, bool highRes, QByteArray &out, QString &format) const
{
    QString path;
    return imageFile(imageId, highRes, path, format) && readFile(path, out);
}

// Finds the file behind an image name, trying each format in turn and, for backgrounds, ever
// shorter names. path and format are written only when a file is found.
bool StudyFolder::imageFile(const QString &imageId, bool highRes, QString &path, QString &format) const
{
    QString id = imageId;
    QString folder;
    if (id.startsWith(QLatin1Char('$'))) {
        folder = QStringLiteral("/bkgd/");
        id = id.mid(1);
    } else {
        folder = QStringLiteral("/images/");
        // A raster name "yyww/ppppsss" is kept as "yyww_ppppsss".
        id.replace(QLatin1Char('/'), QLatin1Char('_'));
    }
    // The extension asked for is dropped and the format found on disk decides. A dot in first
    // place is not taken as an extension; the name then fails the check below.
    const int dot = id.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        id = id.left(dot);
    if (!isSafeName(id))
        return false;
    // A background asked with a visit or type suffix falls back to the
    // plate's plain background, as the study's background map allows.
    while (true) {
        for (const QString &ext : imageFormats()) {
            const QString base = dir + folder + id;
            // With highRes the "_hd" file is tried just before the plain one of the same format,
            // so the order of formats outweighs resolution: a plain png is chosen over an "_hd"
            // jpg. Without highRes the first candidate is empty and skipped.
            const QStringList candidates { highRes ? QString(base + QStringLiteral("_hd.") + ext) : QString(),
                QString(base + QLatin1Char('.') + ext) };
            for (const QString &candidate : candidates)
                if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) {
                    path = candidate;
                    format = ext;
                    return true;
                }
        }
        // Each round cuts the last "_" part off a background's name: "plt001_2_3", then
        // "plt001_2", then "plt001". The loop ends when no part is left to cut, and page images
        // stop after the first round.
        const int cut = id.lastIndexOf(QLatin1Char('_'));
        if (folder != QLatin1String("/bkgd/") || cut <= 0)
            return false;
        id = id.left(cut);
    }
}

QList<int> StudyFolder::blindedFields(unsigned plate, int lineFields) const
{
    // A known plate without hidden fields gives an empty list. For a plate that is not known,
    // nothing tells which fields are blinded, so all data positions count as such: a line of 15
    // fields gives 7 to 11, leaving out the seven leading fields and the last three.
    if (hasPlate(plate))
        return blinded.value(plate);
    QList<int> values;
    for (int at = 7; at < lineFields - 3; ++at)
        values.append(at);
    return values;
}

int StudyFolder::placedField(unsigned plate, const QString &field) const
{
    if (!hasPlate(plate))
        return -1;
    bool numbered = false;
    // Text that reads wholly as a number is taken as a field number and not as a name: "8" gives
    // position 7. A number outside 1 to fieldCount gives -1.
    const int number = field.toInt(&numbered);
    if (!numbered)
        return fieldNamed(plate, field);
    return number >= 1 && number <= fieldCount(plate) ? number - 1 : -1;
}

int StudyFolder::fieldOfColumn(unsigned plate, const QString &column) const
{
    // Tries the field's name, then its alias, then its label. Only -1 moves the search on; another
    // negative result is returned as it is, so callers must treat any value below 0 as no field.
    // Label keys are stored in upper case, hence toUpper.
    const QString name = column.simplified();
    int at = fieldNamed(plate, name);
    if (at == -1)
        at = fieldAliased(plate, name);
    if (at == -1)
        at = labelPositions.value(plate).value(name.toUpper(), -1);
    return at;
}

bool StudyFolder::columnMentionsBlinded(unsigned plate, const QString &column) const
{
    // Matches whole words only, in lower case as readSetup stores them: with the blinded word
    // "weight", the column "Weight (kg)" matches and "Weights" does not. An underscore is no
    // letter or digit, so "weight_2" matches too.
    const QString name = column.simplified().toLower();
    const auto wordAt = [&name](qsizetype i) { return i >= 0 && i < name.size() && name.at(i).isLetterOrNumber(); };
    // After a hit inside a longer word the search goes on one character later, since the same word
    // may still stand alone further along the column name.
    for (const QString &word : blindedWords.value(plate))
        for (qsizetype at = name.indexOf(word); at >= 0; at = name.indexOf(word, at + 1))
            if (!wordAt(at - 1) && !wordAt(at + word.size()))
                return true;
    return false;
}

QSize StudyFolder::pageSize(unsigned plate) const
{
    QByteArray background;
    QString format;
    // The plate number is padded to three digits, so plate 7 asks for "$plt007". The plain
    // background is asked for, not the high-resolution one, so the size is in that image's pixels.
    if (!image(QStringLiteral("$plt%1").arg(plate, 3, 10, QLatin1Char('0')), false, background, format))
        return QSize();
    QBuffer in(&background);
    return QImageReader(&in).size();
}

bool StudyFolder::hasImage(const QString &imageId) const
{
    QString id = imageId;
    const int dot = id.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        id = id.left(dot);
    // Names beginning with "$" are backgrounds, which do not count as page images.
    return !imageId.startsWith(QLatin1Char('$')) && !imageType(id).isEmpty();
}

unsigned StudyFolder::siteOf(quint64 pid) const
{
    // Sites are searched in the order of the centers file, so the first one whose range holds the
    // pid wins where ranges overlap. A pid in no range goes to the last site marked as error
    // monitor, or to 0 when there is none.
    for (const Site &s : siteList)
        for (const auto &r : s.ranges)
            if (pid >= r.first && pid <= r.second)
                return s.number;
    unsigned monitor = 0;
    for (const Site &s : siteList)
        if (s.errorMonitor)
            monitor = s.number;
    return monitor;
}

// Works out the pids of the wanted sites as ranges, so that a caller need not ask siteOf for one
// pid after another. The ranges of all sites are gathered as well, because the fallback site's
// share is whatever they leave uncovered.
QList<QPair<quint64, quint64>> StudyFolder::pidsOfSites(const std::function<bool(unsigned)> &wanted) const
{
    QList<QPair<quint64, quint64>> named;
    QList<QPair<quint64, quint64>> every;
    unsigned fallback = 0;
    for (const Site &s : siteList) {
        if (s.errorMonitor)
            fallback = s.number;
        for (auto r : s.ranges) {
            if (r.first > r.second)
                std::swap(r.first, r.second);
            every.append(r);
            if (wanted(s.number))
                named.append(r);
        }
    }
    // The pids of no site's ranges are the fallback site's.
    if (wanted(fallback)) {
        // Walks the gaps between the joined ranges, relying on them coming in ascending order and
        // apart. With 1-100 and 200-299 the gaps are 0-0, 101-199 and 300 to the largest value.
        quint64 from = 0;
        bool open = true;
        for (const auto &r : joinedRanges(every)) {
            if (r.first > from)
                named.append({ from, r.first - 1 });
            // A range that ends at the largest value leaves no gap after it, and adding 1 to its
            // end would wrap round to 0.
            if (r.second == std::numeric_limits<quint64>::max()) {
                open = false;
                break;
            }
            from = r.second + 1;
        }
        if (open)
            named.append({ from, std::numeric_limits<quint64>::max() });
    }
    return joinedRanges(named);
}

QList<unsigned> StudyFolder::sites() const
{
    // Keeps the order of the centers file, and a number that stands on two of its lines is given
    // twice.
    QList<unsigned> out;
    for (const Site &s : siteList)
        out.append(s.number);
    return out;
}

void StudyFolder::readSetup()
{
    // Everything read from the setup is dropped before the file is tried, so a folder without a
    // readable setup does not keep the plates of the one opened before.
    fieldCounts.clear();
    barcodePlates.clear();
    blinded.clear();
    positions.clear();
    namedPositions.clear();
    aliasPositions.clear();
    labelPositions.clear();
    blindedWords.clear();
    blindedRects.clear();
    boxlessPlates.clear();
    QByteArray json;
    if (!readFile(dir + QStringLiteral("/setup.json"), json))
        return;
    const QJsonObject study = QJsonDocument::fromJson(json).object().value(QStringLiteral("study")).toObject();
    const QString name = study.value(QStringLiteral("name")).toString();
    if (!name.isEmpty())
        studyName = name;

    // Styles and module fields, so that a placed field's hidden setting is
    // found the way the setup inherits it: from the module field when that
    // locks it or the placed field inherits it, and on from the style.
    QHash<QString, Definition> styles;
    // Styles must be read before the modules, whose fields copy their style's definition as they
    // are read; the plates come last because they look up both through the module fields.
    for (const QJsonValue &sv : study.value(QStringLiteral("styles")).toArray()) {
        const QJsonObject o = sv.toObject();
        styles.insert(o.value(QStringLiteral("name")).toString(), definitionOf(o, true));
    }
    struct ModuleField
    {
        Definition own;
        QString name;
        QString alias;
        QString description;
        QString prompt;
        bool hasStyle = false;
        Definition style;
    };
    QHash<QPair<int, int>, ModuleField> moduleFields;
    for (const QJsonValue &mv : study.value(QStringLiteral("modules")).toArray()) {
        const QJsonObject m = mv.toObject();
        const int moduleId = m.value(QStringLiteral("id")).toInt();
        for (const QJsonValue &fv : m.value(QStringLiteral("fields")).toArray()) {
            const QJsonObject f = fv.toObject();
            ModuleField mf;
            mf.own = definitionOf(f, true);
            mf.name = f.value(QStringLiteral("name")).toString();
            mf.alias = f.value(QStringLiteral("alias")).toString();
            mf.description = f.value(QStringLiteral("description")).toString();
            mf.prompt = f.value(QStringLiteral("prompt")).toString();
            QString styleName = f.value(QStringLiteral("styleName")).toString().left(15);
            // A field without a style, or with one the setup does not define, takes the plain
            // style for its type: "Date" gives "SimpleDate", and a type not listed gives
            // "SimpleString". That style may be absent as well, and then hasStyle stays false and
            // only the module field's own setting counts.
            if (styleName.isEmpty() || !styles.contains(styleName)) {
                static const QHash<QString, QString> byType
                    = { { "Number", "SimpleNumber" }, { "Choice", "SimpleChoice" }, { "Check", "SimpleCheck" },
                          { "Date", "SimpleDate" }, { "Time", "SimpleTime" }, { "VAS", "SimpleVAS" } };
                styleName = byType.value(f.value(QStringLiteral("type")).toString(), QStringLiteral("SimpleString"));
            }
            const auto st = styles.constFind(styleName);
            if (st != styles.constEnd()) {
                mf.hasStyle = true;
                mf.style = st.value();
            }
            moduleFields.insert({ moduleId, f.value(QStringLiteral("id")).toInt(-1) }, mf);
        }
    }
    const QJsonArray plates = study.value(QStringLiteral("plates")).toArray();
    for (const QJsonValue &pv : plates) {
        const QJsonObject plate = pv.toObject();
        const int number = plate.value(QStringLiteral("number")).toInt();
        // Plates outside 1 to 511 are skipped whole, so they get no entry in any of the maps.
        if (number < 1 || number > 511)
            continue;
        const unsigned plateNumber = unsigned(number);
        const QString plateLabel = setupTextKey(plate.value(QStringLiteral("description")).toString());
        if (!plateLabel.isEmpty())
            setupTexts.insert(plateLabel);
        // Each placed field is one "|" field of the record line; the line
        // adds status, level, image, study, plate, the screen status and
        // the two stamps (the visit and patient fields are placed fields),
        // and one more for a plate whose visit is coded in its barcode.
        int placed = 0;
        int lastNumber = 0;
        QList<int> hiddenHere;
        QHash<int, int> placedAt;
        QHash<QString, int> namedAt;
        QHash<QString, int> aliasedAt;
        QHash<QString, int> labelledAt;
        QStringList blindedHere;
        QList<QRect> boxesHere;
        const QJsonArray refs = plate.value(QStringLiteral("moduleRefs")).toArray();
        for (const QJsonValue &rv : refs) {
            const QJsonObject ref = rv.toObject();
            const int moduleId = ref.value(QStringLiteral("moduleId")).toInt();
            if (moduleId <= 0)
                continue;
            const QJsonArray fieldRefs = ref.value(QStringLiteral("fieldRefs")).toArray();
            // Counts each reference, even one without a usable number, because the length of the
            // line depends on how many fields are placed.
            placed += fieldRefs.size();
            for (const QJsonValue &fv : fieldRefs) {
                const QJsonObject f = fv.toObject();
                // "number" is the position in the record line plus one;
                // the visit and patient-id fields (below 8) are never hidden.
                const int number = f.value(QStringLiteral("number")).toInt();
                lastNumber = qMax(lastNumber, number);
                const int id = f.value(QStringLiteral("id")).toInt(-1);
                if (id > 0 && number > 0)
                    placedAt.insert(id, number - 1);
                const auto mf = moduleFields.constFind({ moduleId, f.value(QStringLiteral("fieldId")).toInt(-1) });
                QString fieldName = f.value(QStringLiteral("name")).toString();
                if (fieldName.isEmpty() && mf != moduleFields.constEnd())
                    fieldName = mf->name;
                // The first field of a name keeps it and later ones are ignored, unlike aliases
                // and labels, where a repeat makes the text ambiguous. Names are stored in upper
                // case so that lookups can disregard case.
                if (number > 0 && !fieldName.isEmpty() && !namedAt.contains(fieldName.toUpper()))
                    namedAt.insert(fieldName.toUpper(), number - 1);
                // The field's name as the client's checks and batch log give
                // it: its alias, with the plate and field number put in. Two
                // fields of one alias name neither.
                QString alias = f.value(QStringLiteral("alias")).toString();
                if (alias.isEmpty() && mf != moduleFields.constEnd())
                    alias = mf->alias;
                // For plate 7 and field 12, "$(rplate)" becomes "7", "$(plate)" becomes "007" and
                // "$(field)" becomes "12". The plate comes from plateNumber, since number is the
                // field's inside this loop.
                alias.replace(QLatin1String("$(rplate)"), QString::number(plateNumber));
                alias.replace(QLatin1String("$(plate)"), QString::asprintf("%03u", plateNumber));
                alias.replace(QLatin1String("$(field)"), QString::number(number));
                if (number > 0 && !alias.isEmpty())
                    aliasedAt.insert(alias.toUpper(), aliasedAt.contains(alias.toUpper()) ? -2 : number - 1);
                // The labels the setup shows the field by; one the field
                // gives twice names it once.
                QStringList labels;
                for (const char *key : { "description", "prompt" }) {
                    QString label = f.value(QLatin1String(key)).toString();
                    if (label.isEmpty() && mf != moduleFields.constEnd())
                        label = key[0] == 'd' ? mf->description : mf->prompt;
                    label = label.simplified().toUpper();
                    if (!label.isEmpty() && !labels.contains(label))
                        labels.append(label);
                }
                // A label already used by another field of the plate turns to -2 and stays so
                // however many more share it. The list holds each of this field's labels once, or
                // its equal description and prompt would make it clash with itself.
                for (const QString &label : std::as_const(labels))
                    if (number > 0)
                        labelledAt.insert(label, labelledAt.contains(label) ? -2 : number - 1);
                if (number < 8)
                    continue;
                const Definition own = definitionOf(f, false);
                int hidden = own.hidden;
                if (mf != moduleFields.constEnd()) {
                    // A lock in the style reaches through the module field to the placed field,
                    // whatever the inherited words say. Example: the style is locked with "Yes"
                    // and the placed field has no setting of its own; hidden starts at 0, takes
                    // the module field's value, then the style's 1.
                    const bool styleLocks = mf->hasStyle && (mf->style.locked & hiddenBit);
                    const bool moduleLocks = styleLocks || (mf->own.locked & hiddenBit);
                    if (moduleLocks || (own.inherited & hiddenBit)) {
                        hidden = mf->own.hidden;
                        if (mf->hasStyle && (styleLocks || (mf->own.inherited & hiddenBit)))
                            hidden = mf->style.hidden;
                    }
                }
                if (hidden != 0) {
                    hiddenHere.append(number - 1);
                    // Collects every text the field may be known by, in the lower case that
                    // columnMentionsBlinded searches in. Empty ones are left out because they name
                    // nothing.
                    for (const QString &word : QStringList { fieldName, alias } + labels)
                        if (!word.simplified().isEmpty())
                            blindedHere.append(word.simplified().toLower());
                    bool boxed = false;
                    for (const QJsonValue &bv : f.value(QStringLiteral("rects")).toArray()) {
                        const QJsonObject b = bv.toObject();
                        const QRect box(b.value(QStringLiteral("x")).toInt(), b.value(QStringLiteral("y")).toInt(),
                            b.value(QStringLiteral("w")).toInt(), b.value(QStringLiteral("h")).toInt());
                        // A box needs a width and height of at least 1. Missing members read as 0,
                        // so an incomplete rectangle is not valid and does not count as a known
                        // place.
                        if (box.isValid()) {
                            boxesHere.append(box);
                            boxed = true;
                        }
                    }
                    // Where such a field's value stands on the page is not
                    // known.
                    if (!boxed)
                        boxlessPlates.insert(plateNumber);
                }
            }
        }
        // Fields come in the order of the module references, which need not be that of the line.
        // From here on number is the plate's again.
        std::sort(hiddenHere.begin(), hiddenHere.end());
        if (!hiddenHere.isEmpty())
            blinded.insert(unsigned(number), hiddenHere);
        positions.insert(unsigned(number), placedAt);
        namedPositions.insert(unsigned(number), namedAt);
        aliasPositions.insert(unsigned(number), aliasedAt);
        labelPositions.insert(unsigned(number), labelledAt);
        if (!blindedHere.isEmpty())
            blindedWords.insert(unsigned(number), blindedHere);
        if (!boxesHere.isEmpty())
            blindedRects.insert(unsigned(number), boxesHere);
        const bool barcode = plate.value(QStringLiteral("sequenceCoded")).toString() == QLatin1String("Barcode");
        // The QC report plate places no visit field: its record still holds
        // the visit, so the line runs to the last placed field.
        placed = qMax(placed, lastNumber - 5);
        // Placed fields take the numbers from 6 up, after five leading fields and before three
        // closing ones. With 12 as the last number that is 12 - 5 = 7 placed fields and a line of
        // 7 + 8 = 15, or 16 when the visit is coded in the barcode.
        fieldCounts.insert(unsigned(number), placed + 8 + (barcode ? 1 : 0));
        if (barcode)
            barcodePlates.insert(unsigned(number));
    }
}

void StudyFolder::readCenters()
{
    siteList.clear();
    QByteArray text;
    if (!readFile(dir + QStringLiteral("/centers"), text))
        return;
    const QList<QByteArray> lines = text.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('|'));
        // The pid ranges begin at the eleventh field, so shorter lines, the empty one after the
        // last line break among them, define no site.
        if (fields.size() < 11)
            continue;
        Site site;
        site.number = fields.at(0).toUInt();
        const QString siteName = setupTextKey(fields.at(2));
        if (!siteName.isEmpty())
            setupTexts.insert(siteName);
        for (int i = 10; i < fields.size(); ++i) {
            const QString &f = fields.at(i);
            // Tested before the range form, because this text holds a space too and would
            // otherwise be tried as a pair of numbers.
            if (f.contains(QLatin1String("ERROR MONITOR"))) {
                site.errorMonitor = true;
            } else if (f.trimmed() == QLatin1String("*")) {
                site.ranges.append({ 0, 281474976710655ULL });
            } else if (f.contains(QLatin1Char(' '))) {
                // "1001 1999" gives the pids 1001 to 1999, both included. A pair that is not two
                // numbers, or whose first is the larger, is left out, and the site keeps its other
                // ranges.
                const int sp = f.indexOf(QLatin1Char(' '));
                bool ok1 = false;
                bool ok2 = false;
                const quint64 lo = f.left(sp).toULongLong(&ok1);
                const quint64 hi = f.mid(sp + 1).toULongLong(&ok2);
                if (ok1 && ok2 && lo <= hi)
                    site.ranges.append({ lo, hi });
            }
        }
        siteList.append(site);
    }
}

void StudyFolder::readLabelTables()
{
    QByteArray text;
    // The label is the second field of the line. Without this file the visit labels are still
    // read.
    if (readFile(dir + QStringLiteral("/missingmap"), text))
        for (const QByteArray &line : text.split('\n')) {
            const QString label = setupTextKey(QString::fromUtf8(line).section(QLatin1Char('|'), 1, 1));
            if (!label.isEmpty())
                setupTexts.insert(label);
        }
    text.clear();
    if (!readFile(dir + QStringLiteral("/visitmap"), text))
        return;
    for (const QByteArray &line : text.split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char('|'));
        if (f.size() < 3)
            continue;
        const QString label = f.at(2).simplified();
        const qsizetype at = label.indexOf(QLatin1String("%S"));
        if (at < 0) {
            // A label without "%S" is stored as it stands, but one holding some other "%" form is
            // dropped, as its final text is not known.
            if (!label.contains(QLatin1Char('%')) && !setupTextKey(label).isEmpty())
                setupTexts.insert(setupTextKey(label));
            continue;
        }
        // A label that puts the number in once, as "%S", and in no other
        // form: what a label of another form reads as is not told here.
        NumberedLabel n;
        // The parts are folded but not trimmed again: for "Week %S" before is "week " with its
        // space, which isSetupText needs to match the start of "week 12" exactly.
        n.before = label.left(at).toCaseFolded();
        n.after = label.mid(at + 2).toCaseFolded();
        if (n.before.contains(QLatin1Char('%')) || n.after.contains(QLatin1Char('%'))
            || setupTextKey(n.before + n.after).isEmpty())
            continue;
        // The first field lists visits parted by commas or spaces: "1-12,20~24,30" gives 1 to 12,
        // 20 to 24 and 30 to 30. Items that are not numbers, or run backwards, are skipped, and a
        // label left with no visits is not kept.
        for (const QString &item : f.at(0).split(QRegularExpression(QStringLiteral("[, ]")), Qt::SkipEmptyParts)) {
            const qsizetype dash = item.indexOf(QRegularExpression(QStringLiteral("[-~]")));
            bool ok1 = false;
            bool ok2 = false;
            const quint64 lo = (dash < 0 ? item : item.left(dash)).toULongLong(&ok1);
            const quint64 hi = (dash < 0 ? item : item.mid(dash + 1)).toULongLong(&ok2);
            if (ok1 && ok2 && lo <= hi)
                n.visits.append({ lo, hi });
        }
        if (!n.visits.isEmpty())
            numberedLabels.append(n);
    }
}

// Tells whether a text is one of the setup's own labels, either stored whole or made from a
// numbered label and a visit that label covers. A text without letters is never one.
bool StudyFolder::isSetupText(const QString &text) const
{
    const QString key = setupTextKey(text);
    if (key.isEmpty())
        return false;
    if (setupTexts.contains(key))
        return true;
    for (const NumberedLabel &n : numberedLabels) {
        // What is left between the two parts must be the number: for "week 12" and "week " that is
        // 7 - 5 - 0 = 2 digits. At least one is needed so that the parts cannot overlap, and at
        // most ten keeps the conversion below from overflowing.
        const qsizetype digits = key.size() - n.before.size() - n.after.size();
        if (digits < 1 || digits > 10 || !key.startsWith(n.before) || !key.endsWith(n.after))
            continue;
        const QStringView number = QStringView(key).mid(n.before.size(), digits);
        // Only the plain way of writing a number counts: "0" and "12" pass, "012" does not, and
        // neither do signs, spaces or digits of other scripts.
        bool plain = number.size() == 1 || number.at(0) != QLatin1Char('0');
        for (const QChar c : number)
            plain = plain && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!plain)
            continue;
        const quint64 visit = number.toULongLong();
        for (const auto &[lo, hi] : n.visits)
            if (lo <= visit && visit <= hi)
                return true;
    }
    return false;
}
