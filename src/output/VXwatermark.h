#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

// One watermark definition of the study: its name, the text printed across
// the page and the roles it applies to.
class VXwatermark
{
public:
    QString getName() const { return name; }
    QString getText() const { return text; }
    const QStringList &getRoles() const { return roles; }

    QString name;
    QString text;
    QStringList roles;
};

// The study's watermark definitions, as the "vessaro/watermark" reply gives
// them: one per line, "|"-separated, the name first, the text third and the
// comma-separated roles last.
class VXwatermarkList
{
public:
    VXwatermarkList() = default;
    ~VXwatermarkList();
    VXwatermarkList(const VXwatermarkList &) = delete;
    VXwatermarkList &operator=(const VXwatermarkList &) = delete;

    void load(QTextStream &stream);
    // The definition that applies to the role, or null.
    VXwatermark *findByRole(const QString &role) const;
    bool isEmpty() const { return list.isEmpty(); }
    int size() const { return int(list.size()); }

    QList<VXwatermark *> list;
};
