#include "batch/gui/BatchSave.h"

#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ChosenNameField.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool hasRefusedCharacter(const QString &name)
{
    static const QRegularExpression refused(QStringLiteral("[&<>\"*?%|#]"));
    return name.contains(refused);
}

} // namespace

BatchSave::BatchSave(QWidget *parent, bool newFileMode)
    : QDialog(parent)
    , newFile(newFileMode)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);

    QPalette pal = mesgLbl->palette();
    pal.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::red, Qt::SolidPattern));
    mesgLbl->setPalette(pal);

    connect(localCk, &QRadioButton::toggled, this, &BatchSave::slotEnableOptions);
    connect(serverCk, &QRadioButton::toggled, this, &BatchSave::slotEnableOptions);
    connect(locFileVal, &QLineEdit::textChanged, this, &BatchSave::slotEnableOptions);
    connect(svrFileVal, &QLineEdit::textChanged, this, &BatchSave::slotEnableOptions);
    connect(fileBtn, &QToolButton::clicked, this, &BatchSave::slotOpenFile);
    connect(cancelBtn, &QPushButton::clicked, this, &BatchSave::slotCancel);
    connect(okBtn, &QPushButton::clicked, this, &BatchSave::slotOK);
    slotEnableOptions();
}

BatchSave::~BatchSave() = default;

void BatchSave::setFilter(const QString &filter)
{
    fileFilter = filter;
}

void BatchSave::setServerFile(const QString &name)
{
    svrFileVal->setText(name);
    if (!name.isEmpty()) {
        locFileVal->clear();
        serverCk->setChecked(true);
    }
}

void BatchSave::setLocalFile(const QString &path)
{
    locFileVal->setText(path);
    if (!path.isEmpty()) {
        svrFileVal->clear();
        localCk->setChecked(true);
    }
}

void BatchSave::slotEnableOptions()
{
    okBtn->setEnabled(false);
    mesgLbl->clear();
    if (localCk->isChecked()) {
        svrFileVal->setEnabled(false);
        locFileVal->setEnabled(true);
        fileBtn->setEnabled(true);
    }
    if (serverCk->isChecked()) {
        svrFileVal->setEnabled(true);
        locFileVal->setEnabled(false);
        fileBtn->setEnabled(false);
    }
    if (svrFileVal->isEnabled())
        okBtn->setEnabled(!svrFileVal->text().trimmed().isEmpty());
    else if (locFileVal->isEnabled())
        okBtn->setEnabled(!ChosenName::of(locFileVal).isEmpty());
}

void BatchSave::slotOpenFile()
{
    const QString path = getSaveFileName(this, windowTitle(), QString(), fileFilter);
    putChosenName(this, locFileVal, path);
    activateWindow();
}

void BatchSave::refuse(const QString &message)
{
    mesgLbl->setText(message);
    okBtn->setEnabled(false);
}

void BatchSave::slotOK()
{
    const QString invalid = tr("Error: file name contains invalid characters");
    if (localCk->isChecked()) {
        const QString path = ChosenName::of(locFileVal);
        if (hasRefusedCharacter(path))
            return refuse(invalid);
        if (path.isEmpty())
            return;
        if (QFileInfo(path).fileName() == path)
            return refuse(tr("Error: file path is required."));
        QString error;
        if (!isFileWritable(path, error, true))
            return refuse(error);
        if (newFile) {
            emit NewFile(path, true);
            accept();
        } else {
            emit SaveLocalFile(path);
        }
        return;
    }
    const QString name = svrFileVal->text().trimmed();
    if (hasRefusedCharacter(name) || name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return refuse(invalid);
    if (name.isEmpty())
        return;
    // A new server file stays open: the page asks about replacing a listed
    // one and accepts the dialog itself.
    if (newFile)
        emit NewFile(name, false);
    else
        emit SaveServerFile(name);
}

void BatchSave::slotCancel()
{
    reject();
}
