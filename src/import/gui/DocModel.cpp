/*
 * Presents the page key table of a DocData to the grid, with patient, plate and visit in columns
 * 0, 1 and 2, and rates each row's key against the study. An edit enters through setData, which
 * stores the text, has updateKeyStatus rate the row again and then emits KeyChanged. The heading's
 * icons and tool tips come from that stored status, as does part of what flags allows. Set the
 * study before the data source: setDataSource rates the rows with the study it finds, and setStudy
 * does not rate them again.
 */
#include "import/gui/DocModel.h"

#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/VisitMap.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

DocModel::DocModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void DocModel::setStudy(Study *s)
{
    study = s;
    plates.clear();
    if (!study)
        return;
    // Each entry reads "number: description". Lookups parse the part before the first colon, so
    // that format must stay, while colons inside a description do no harm.
    for (const Plate *plate : std::as_const(study->plates)) {
        if (!plate)
            continue;
        const QString desc = plate->description.isEmpty() ? tr("(none)") : plate->description;
        plates << QString::number(plate->getNumber()) + QStringLiteral(": ") + desc;
    }
}

void DocModel::setDataSource(DocData *data)
{
    source = data;
    // Rows are rated before the layout signals go out, so views that respond to them read the new
    // statuses.
    if (source)
        for (int r = 0; r < source->numRows(); ++r)
            updateKeyStatus(r);
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void DocModel::setImportMode(int mode)
{
    importMode = mode;
    if (source)
        source->importMode = mode;
    // The mode decides whether cells are editable, so views are told to look at the cells again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void DocModel::clear()
{
    if (source) {
        source->clear();
        emit layoutAboutToBeChanged();
        emit layoutChanged();
    }
    importMode = 1;
}

int DocModel::getPlateIndex(int plate) const
{
    for (int i = 1; i < plates.size(); ++i)
        if (plates.at(i).section(QLatin1Char(':'), 0, 0).toInt() == plate)
            return i;
    return 0;
}

QString DocModel::getPlateLabel(int plate) const
{
    const int i = getPlateIndex(plate);
    return i > 0 ? plates.at(i) : QString();
}

bool DocModel::isValidPatient(qint64 id) const
{
    // Zero and negative ids must be stopped before the cast below, which would turn -1 into
    // 18446744073709551615.
    if (id <= 0 || !study)
        return false;
    const CenterList centers = study->centers;
    return centers.getCenter(centers.FindCenter((unsigned long long)id)) != nullptr;
}

// Tells whether a plate may occur at a visit. Plate 0 asks about the visit alone and passes if the
// visit map has it.
bool DocModel::isValidVisit(int visit, int plate) const
{
    if (!study)
        return false;
    // Plate 501 does not consult the visit map: with a plate that is not isNew501Plate, visits
    // from 0 to 65535 pass.
    if (plate == 501) {
        const Plate *p = study->getPlate(501);
        return p && !p->isNew501Plate() && visit >= 0 && visit <= 65535;
    }
    const VisitRecord *entry = study->visitMap.getVisitRecord(visit);
    if (!entry)
        return false;
    if (plate == 0 || entry->isReqPlate(plate) || entry->isOptPlate(plate) || entry->isMissPlate(plate))
        return true;
    // A plate the study defines but for which firstVisit gives a negative number is accepted at
    // any visit in the map.
    return plate > 0 && study->getPlate(unsigned(plate)) && study->visitMap.firstVisit(plate) < 0;
}

// Applies the same tests as updateKeyStatus to a key that need not be in the table, but gives one
// false for both an invalid key and a missing permission.
bool DocModel::isValidKey(qint64 id, int visit, int plate) const
{
    if (!study || !isValidPatient(id) || !isValidVisit(visit, plate))
        return false;
    const EdcUserPerm *perm = study->getUserPerm();
    return perm && perm->isPlateVisible((unsigned long long)id, unsigned(visit), unsigned(plate));
}

// Rates a row's key and stores the result, which is returned as well. The outcome is invalid, no
// permission or identified, so a locked or duplicate status is overwritten and has to be set again
// afterwards if it still applies. A row out of range gives 0.
int DocModel::updateKeyStatus(int row)
{
    if (!source || row < 0 || row >= source->numRows())
        return 0;
    const int status = source->getStatus(row).toInt();
    // This status is final: editing keys cannot make a page of another study importable.
    if (status == DocKey_OtherStudy)
        return status;
    const QString patientText = source->getPatient(row);
    const QString visitText = source->getVisit(row);
    const QString plateText = source->getPlate(row);
    const qint64 patient = patientText.toLongLong();
    const int visit = visitText.toInt();
    const int plate = plateText.toInt();
    int next = DocKey_Invalid;
    // Emptiness is tested on the text because an empty cell also converts to 0, which can be a
    // real visit number. Without the test a blank visit could pass as visit 0.
    if (!patientText.isEmpty() && !visitText.isEmpty() && !plateText.isEmpty() && plate != 0 && isValidPatient(patient)
        && isValidVisit(visit, plate)) {
        const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        // Having no permission object counts as having no permission.
        next = perm && perm->isPlateVisible((unsigned long long)patient, unsigned(visit), unsigned(plate))
            ? DocKey_Identified
            : DocKey_NoPermission;
    }
    source->setStatus(row, QString::number(next));
    return next;
}

int DocModel::rowCount(const QModelIndex &parent) const
{
    return source && !parent.isValid() ? source->numRows() : 0;
}

int DocModel::columnCount(const QModelIndex &parent) const
{
    return source && !parent.isValid() ? source->numCols() : 0;
}

QVariant DocModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !source)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    // The edit role gets nothing either, so an editor cannot obtain its starting text through this
    // call.
    if (role != Qt::DisplayRole)
        return QVariant();
    const QString text = source->cell(index.row(), index.column());
    if (text.isEmpty())
        return text;
    if (index.column() == 2) {
        if (!study)
            return text;
        // A visit "12" without a label shows as "12: (none)".
        const QString label = study->visitMap.getLabel(text.toInt());
        return QString(text + QStringLiteral(": ") + (label.isEmpty() ? tr("(none)") : label));
    }
    if (index.column() == 1) {
        // By number: a cell "005" is plate 5.
        bool ok = false;
        const int plate = text.toInt(&ok);
        if (ok)
            for (const QString &entry : plates)
                if (entry.section(QLatin1Char(':'), 0, 0).toInt() == plate)
                    return entry;
        return text;
    }
    return text;
}

bool DocModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !source || role != Qt::EditRole)
        return false;
    const int row = index.row();
    const int column = index.column();
    // Read before updateKeyStatus replaces it, because KeyChanged reports the status the row had
    // before the edit.
    const DocKey_Status oldStatus = DocKey_Status(source->getStatus(row).toInt());
    const QString before = source->cell(row, column);
    source->setCell(row, column, value.toString());
    // Reads the cell back instead of comparing with value, so an edit that leaves the stored text
    // unchanged emits nothing.
    if (source->cell(row, column) == before)
        return false;
    qint64 patient = -1;
    // KeyChanged carries the patient from before the edit: changing 101 to 102 reports 101, and
    // filling an empty cell reports -1. Edits in other columns leave the patient as it was, so the
    // current cell serves.
    if (column == 0)
        patient = before.isEmpty() ? -1 : before.toLongLong();
    else
        patient = source->getPatient(row).toLongLong();
    // Must precede the signals, so that receivers find the row's new status.
    updateKeyStatus(row);
    emit dataChanged(index, index);
    emit KeyChanged(row, patient, oldStatus);
    return true;
}

QVariant DocModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!source)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::SizeHintRole) {
        if (orientation == Qt::Vertical)
            return QSize(24, 24);
        // Makes the patient column wide enough for twelve digits in the application font.
        if (section == 0)
            return QSize(QFontMetrics(QApplication::font()).boundingRect(QStringLiteral("999999999999")).width(), 22);
        return QSize(100, 22);
    }
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return source->getHeader(section);
    // Vertical headings have no display text, so rows show no numbers. An empty tip or null icon
    // is returned as an invalid QVariant, which the view takes as nothing to show.
    if (orientation == Qt::Vertical && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) {
        const int status = source->getStatus(section).toInt();
        if (role == Qt::ToolTipRole) {
            const QString tip = statusToolTip(status);
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        const QPixmap icon = statusIcon(status);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    return QVariant();
}

Qt::ItemFlags DocModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !source)
        return QAbstractTableModel::flags(index);
    const Qt::ItemFlags fixed = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (importMode == 0 || source->getStatus(index.row()).toInt() == DocKey_OtherStudy)
        return fixed;
    // Which visits are valid depends on the plate, so the visit cell stays read-only until the row
    // has one.
    if (index.column() == 2 && source->getPlate(index.row()).isEmpty())
        return fixed;
    return fixed | Qt::ItemIsEditable;
}

QString DocModel::statusToolTip(int status)
{
    switch (status) {
    case DocKey_Invalid:
        return tr("Pages with invalid keys can not be imported");
    case DocKey_Locked:
        return tr("This record is currently locked by another user");
    case DocKey_NoPermission:
        return tr("You do not have permission to import pages with these keys");
    case DocKey_OtherStudy:
        return tr("pages bar coded for another study can not be imported");
    case DocKey_Duplicate:
        return tr("Pages with dupliate keys can not be imported");
    default:
        return QString();
    }
}

static QPixmap crossDisc(const QColor &disc, const QColor &cross)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    // The disc is drawn without a pen and one pixel inside the pixmap, which leaves room for its
    // smoothed edge.
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(cross, 2));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
    return pm;
}

static QPixmap padlock()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xcc, 0x00, 0x00), 1.5));
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, so this is the upper half circle. Its ends lie
    // at y = 1.5 + 8 / 2 = 5.5, where the two straight lines take over down to the body at 7.5.
    p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawRect(QRectF(2.5, 7.5, 11, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xff, 0xa6));
    p.drawRect(QRectF(3.5, 9, 9, 1.5));
    p.drawRect(QRectF(3.5, 12, 9, 1.5));
    return pm;
}

// Some statuses share an icon, and statusToolTip tells them apart. Statuses not listed get a null
// pixmap, which headerData reports as no icon.
QPixmap DocModel::statusIcon(int status)
{
    switch (status) {
    case DocKey_Invalid:
    case DocKey_Duplicate:
        return crossDisc(QColor(0xcc, 0x66, 0xff), QColor(0xf0, 0xf0, 0xf0));
    case DocKey_Locked:
        return padlock();
    case DocKey_NoPermission:
    case DocKey_OtherStudy:
        return crossDisc(QColor(0xcc, 0x00, 0x00), Qt::white);
    default:
        return QPixmap();
    }
}
