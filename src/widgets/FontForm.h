#pragma once

#include "ui_FontForm.h"

#include <QDialog>
#include <QFont>
#include <QStringList>

// Choice of a font family, from a short list of preferred families or from
// all families, and a point size, with a live preview.
class FontForm : public QDialog, public Ui::FontForm
{
    Q_OBJECT
public:
    explicit FontForm(QWidget *parent = nullptr);

    QFont getFont() const;
    void setFonts(const QStringList &all, const QStringList &preferred);
    void setDefaultFont(const QString &family, int pointSize);
    void setPreviewText(const QString &text, bool rich);

    // Test hook: the next exec() of a FontForm returns this at once.
    static void setNextAnswer(int answer);

public slots:
    int exec() override;
    void slotOk();
    void slotCancel();
    void slotFontChanged();
    void slotShowAllFonts();

private:
    void fillFamilies(const QStringList &families);

    bool autoShowAll;
    QStringList fonts;
    QStringList allFonts;
};
