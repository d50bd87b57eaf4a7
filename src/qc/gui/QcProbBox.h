#pragma once

#include <QComboBox>
#include <QList>
#include <QStringList>

class QListWidget;
class QcProbMap;

// The combo box in which the user picks a query's problem code: the codes by
// their labels in the study's order, possibly only some of them, with codes
// that may not be chosen greyed out and never pickable, and a code outside
// the list shown as an extra top entry.
class QcProbBox : public QComboBox
{
    Q_OBJECT

public:
    explicit QcProbBox(QWidget *parent = nullptr);

    void setQcProbMap(QcProbMap *map);
    // Lists the study's field-level codes unless the box already lists the
    // codes of this key.
    void setKey(unsigned long long patient, unsigned int visit, unsigned int plate);
    void setShowProbList(const QList<int> &codes);
    void setEnableProbList(const QList<int> &codes);
    void setEnabled(int index, bool enabled);
    void setEnabled(bool enabled) { QWidget::setEnabled(enabled); }
    void setProbCode(int code);
    int getProbCode();

    bool eventFilter(QObject *watched, QEvent *event) override;

    QListWidget *listView() const { return view; }
    bool hasExtraItem() const { return extraItem; }

public slots:
    // Selects the first enabled item at or after index, else the last
    // enabled one before it.
    virtual void setCurrentIndex(int index);
    void slotProbCodeChanged(const QString &text);

signals:
    void ProbCodeChanged(int code);

private:
    void clearItems();
    void fillItems(const QStringList &labels);
    void raiseSizeHint(int row);
    QString undefinedLabel(int code) const;

    QListWidget *view = nullptr;
    QList<int> codeList;
    QStringList labelList;
    QcProbMap *probMap = nullptr;
    unsigned long long keyPatient = 0;
    unsigned int keyVisit = 0;
    unsigned int keyPlate = 0;
    bool extraItem = false;
    // The box lists the study's field-level codes as a key lists them, none
    // greyed out.
    bool wholeList = false;
    int defaultCode = 0;
    int currentCode = 0;
};
