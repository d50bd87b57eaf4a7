#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// One typed column value of a local database row.
class G_Field
{
public:
    enum GF_Type { GF_Text = 0, GF_Integer = 1, GF_Float = 2, GF_Blob = 3 };

    G_Field(G_Field::GF_Type type, QVariant value);
    G_Field(const G_Field &other) = default;
    G_Field &operator=(const G_Field &other) = default;

    GF_Type type() const { return m_type; }
    QVariant value() const { return m_value; }

    QString toString() const;
    int toInt() const;
    QByteArray toByteArray() const;

private:
    GF_Type m_type;
    QVariant m_value;
};

// One row: a field per column, in column order.
class G_Record
{
public:
    G_Record() = default;

    int count() const { return m_fields.count(); }
    const G_Field &at(int i) const { return m_fields.at(i); }
    G_Field *fieldPtr(int i);
    void insert(int i, const G_Field &field);
    void append(const G_Field &field) { m_fields.append(field); }
    void replace(int i, const G_Field &field);
    void clear() { m_fields.clear(); }

private:
    QList<G_Field> m_fields;
};

// The client's only access to a local SQLite file: one statement at a time,
// values bound by position to ":v1", ":v2" ... and rows handed back as
// G_Record rows.
class VXsqlite : public QObject
{
    Q_OBJECT

public:
    explicit VXsqlite(const QString &fileName);
    ~VXsqlite() override;

    // How long a statement waits for a lock another connection holds (the
    // preference file is shared by every client the user runs on the
    // machine), retrying all the while, before it fails with "database is
    // locked". Applies to the open database and to every later open.
    static constexpr int DefaultBusyTimeout = 5000;
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }

    bool openDB();
    int closeDB();
    bool isOpen() const { return m_db != nullptr; }

    bool execSQL(const QString &sql);
    bool isSelect() const { return m_select; }
    QString getSql() const { return m_sql; }
    QString getErrMsg() const { return m_errMsg; }
    QString fileName() const { return m_fileName; }

    int bindingCount() const;
    bool bindingValues(bool select, const QList<int> &types, const QList<QByteArray> &values);
    bool bindingValues(bool select);

    // Rows are allocated for the caller, who deletes each one.
    int getRowData(QList<G_Record *> &rows);
    int getRowData(QByteArray &data, bool &isBlob);
    int getColumnData(QByteArray &data);

    bool putData(const QString &sql, const QList<G_Record *> &rows);

    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();

    // Sample writers into the tables "re1" and "img1".
    bool putData();
    bool putBlob();

private:
    void finalize();
    QString sqliteMessage() const;
    void setExecError();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_fileName;
    QString m_errMsg;
    QString m_sql;
    int m_busyTimeout = DefaultBusyTimeout;
    bool m_select = false;
    bool m_transaction = false;
    bool m_exhausted = false;
    const QList<G_Record *> *m_boundRows = nullptr;
};
