#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>

class SearchLookups;
class Study;

// What the three search dialogs (fields, module fields, queries and
// reasons) do alike around their criteria editors: the site, assessment,
// page and level pickers and the values they hand back, and the
// expression editor.
class SearchDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SearchDialog(QWidget *parent);

public slots:
    // The pickers of the lookup set, built at their first use; a dialog
    // with pickers of its own answers these itself.
    virtual void slotSiteLookup();
    virtual void slotVisitLookup();
    virtual void slotPlateLookup();
    virtual void slotLevelLookup();
    // A picked value, when there is one, becomes the editor's text.
    void slotSiteSelected(const QString &value);
    void slotVisitSelected(const QString &value);
    void slotPlateSelected(const QString &value);
    void slotLevelSelected(const QString &value);

protected:
    // The editors the pickers fill, once the form is built.
    void setLookupBoxes(QLineEdit *site, QLineEdit *visit, QLineEdit *plate, QLineEdit *level);

    // Opens the expression editor on the box's expression (empty for "*");
    // an expression the user accepts goes back into the box.
    template <class Editor> static void editExpression(Editor *editor, QLineEdit *box)
    {
        const QString text = box->text().trimmed();
        editor->setExpression(text == QLatin1String("*") ? QString() : text);
        editor->populateFields();
        if (editor->exec() == QDialog::Accepted)
            box->setText(editor->getExpression());
    }

    QPointer<Study> study;
    SearchLookups *lookupSet = nullptr;

private:
    QLineEdit *siteBox = nullptr;
    QLineEdit *visitBox = nullptr;
    QLineEdit *plateBox = nullptr;
    QLineEdit *levelBox = nullptr;
};
