#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

// Colours the XML of a batch control file while it is edited: markup and
// element names, attribute names, quoted values and comments. A value left
// open at the end of a line carries on into the next one (block state 1).
class CtlHighlight : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit CtlHighlight(QTextDocument *document);

    struct HighlightingRule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };

protected:
    void highlightBlock(const QString &text) override;

private:
    QVector<HighlightingRule> highlightingRules;
    QTextCharFormat keywordFormat;
    QTextCharFormat attributeFormat;
    QTextCharFormat commentFormat;
    QTextCharFormat valueFormat;
};
