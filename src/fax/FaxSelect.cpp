#include "fax/FaxSelect.h"

#include "fax/FaxTree.h"
#include "model/Study.h"
#include "util/RangeLists.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

bool validRanges(const QString &text)
{
    rl_node *list = nullptr;
    const int bad = rl_fromstring(&list, text.toLocal8Bit().constData());
    rl_free(list);
    return bad == 0;
}

} // namespace

FaxSelect::FaxSelect(QWidget *parent, FaxSelectMode m)
    : QDialog(parent)
    , faxTree(qobject_cast<FaxTree *>(parent))
    , mode(m)
{
    setWindowTitle(QStringLiteral("Ostrella")
        + (mode == FAX_SELECT_MANUAL ? tr(" - Manual Retrieval") : tr(" - Automatic Retrieval")));
    auto *form = new QFormLayout;
    platesEdit = new QLineEdit;
    platesEdit->setPlaceholderText(tr("all"));
    visitsEdit = new QLineEdit;
    visitsEdit->setPlaceholderText(tr("all"));
    quantityBox = new QSpinBox;
    quantityBox->setRange(1, 500);
    quantityBox->setValue(20);
    ageBox = new QComboBox;
    ageBox->addItems({ tr("Oldest to newest"), tr("Newest to oldest") });
    byBox = new QComboBox;
    byBox->addItems({ tr("Fax"), tr("Page") });
    levelBox = new QSpinBox;
    levelBox->setRange(0, 7);
    levelBox->setValue(1);
    ecCheck = new QCheckBox(tr("Run edit checks"));
    ecCheck->setChecked(true);
    repeatCheck = new QCheckBox(tr("Retrieve further sets"));
    repeatCheck->setChecked(true);
    form->addRow(tr("Plates:"), platesEdit);
    form->addRow(tr("Visits:"), visitsEdit);
    form->addRow(tr("Pages per set:"), quantityBox);
    form->addRow(tr("Age:"), ageBox);
    form->addRow(tr("Retrieve by:"), byBox);
    form->addRow(tr("Level:"), levelBox);
    form->addRow(QString(), ecCheck);
    form->addRow(QString(), repeatCheck);
    countLbl = new QLabel;
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &FaxSelect::slotOkBtn);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *box = new QVBoxLayout(this);
    box->addWidget(countLbl);
    box->addLayout(form);
    box->addWidget(buttons);
}

void FaxSelect::setStartRaster(const QString &first, const QString &last, bool fwd)
{
    firstName = first;
    lastName = last;
    forward = fwd;
}

void FaxSelect::setNewRecordCount(int total, int inUse)
{
    countLbl->setText(tr("New queue contains <b>%1</b> pages, <b>%2</b> in use.").arg(total).arg(inUse));
}

QString FaxSelect::getSettings() const
{
    return QStringLiteral("a|%1|%2|%3|%4|%5")
        .arg(isRepeat() ? 1 : 0)
        .arg(quantityBox->value())
        .arg(isAgeByNewest() ? 1 : 0)
        .arg(byBox->currentIndex())
        .arg(platesEdit->text().trimmed());
}

void FaxSelect::setSettings(const QString &settings, const QString &visits)
{
    const QStringList f = settings.split(QLatin1Char('|'));
    if (f.value(0).startsWith(QLatin1Char('a')) || f.value(0).startsWith(QLatin1Char('m'))) {
        if (f.size() > 1)
            repeatCheck->setChecked(f.at(1).toInt() > 0);
        if (f.size() > 2 && f.at(2).toInt() > 0)
            quantityBox->setValue(f.at(2).toInt());
        if (f.size() > 3)
            ageBox->setCurrentIndex(f.at(3).toInt() > 0 ? 1 : 0);
        if (f.size() > 4)
            byBox->setCurrentIndex(f.at(4).toInt() == 0 ? 0 : 1);
        if (f.size() > 5)
            platesEdit->setText(f.at(5));
    }
    visitsEdit->setText(visits);
}

bool FaxSelect::isEcEnabled() const
{
    return ecCheck->isChecked();
}

int FaxSelect::signOffLevel() const
{
    return levelBox->value();
}

void FaxSelect::setSignLevel(int level)
{
    levelBox->setValue(level);
}

void FaxSelect::setDoEc(bool on)
{
    ecCheck->setChecked(on);
}

bool FaxSelect::isRepeat() const
{
    return mode == FAX_SELECT_MANUAL || repeatCheck->isChecked();
}

bool FaxSelect::isAgeByNewest() const
{
    return ageBox->currentIndex() == 1;
}

void FaxSelect::slotOkBtn()
{
    const QString plates = platesEdit->text().trimmed();
    const QString visits = visitsEdit->text().trimmed();
    for (const QString &list : { plates, visits }) {
        if (!list.isEmpty() && !validRanges(list)) {
            MesgForm box(this);
            box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
            box.setIcon(QMessageBox::Critical);
            box.setMesg(tr("Invalid plate or visit list: %1").arg(list.toHtmlEscaped()), true);
            box.exec();
            setResult(0);
            return;
        }
    }
    if (!faxTree) {
        done(0);
        return;
    }
    // Forwards the set follows the last page; backwards it comes before the
    // first, asked in the reverse age order.
    const bool newest = isAgeByNewest();
    const bool ascending = forward ? !newest : newest;
    const QString start = forward ? lastName : firstName;
    faxTree->requestFaxList(start, plates, visits, ascending, byBox->currentIndex() == 0, quantityBox->value());
    if (faxTree->faxCount() > 0 || faxTree->hiddenCount > 0) {
        done(1);
        return;
    }
    if (searchFromTop && isVisible()) {
        MesgForm box(this);
        box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Fax"));
        box.setIcon(QMessageBox::Information);
        box.setMesg(tr("No new pages match this selection."), true);
        box.exec();
    }
    done(0);
}

int FaxSelect::exec()
{
    int answer = QDialog::Rejected;
    if (ModalSeam::takeNextAnswer(QStringLiteral("FaxSelect"), &answer)) {
        if (answer == 1) {
            slotOkBtn();
            return result();
        }
        return answer;
    }
    return QDialog::exec();
}
