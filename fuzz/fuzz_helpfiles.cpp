// The help files on any bytes: the same bytes as a help profile and as a
// contents file through both readers and the help configuration's loader,
// and as the full-text index's dictionary and document list. No crash, no
// hang; a refused read leaves an empty index, a read one only names pages
// of its document list, and the contents depths never go below zero.

#include "FuzzCheck.h"

#include "help/Config.h"
#include "help/DocuParser.h"
#include "help/Index.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <memory>

using ostfuzz::check;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

const QString &folder()
{
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/fuzz_helpfiles_")
            + QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

QString put(const char *name, const QByteArray &bytes)
{
    const QString path = folder() + QLatin1Char('/') + QLatin1String(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

void readWith(DocuParser &parser, const QString &path)
{
    QFile f(path);
    const bool ok = parser.parse(&f);
    check(ok || parser.errorProtocol().startsWith(QLatin1String("fatal parsing error: ")));
    for (const ContentItem &item : parser.getContentItems())
        check(item.depth >= 0);
    for (const IndexItem *item : parser.getIndexItems())
        check(item && !item->keyword.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString file = put("input.adp", input);
    {
        DocuParser310 contents;
        readWith(contents, file);
        DocuParser320 profile;
        readWith(profile, file);
        const std::unique_ptr<DocuParser> chosen(DocuParser::createParser(file));
        check(chosen != nullptr);
    }
    {
        const std::unique_ptr<Config> config(Config::loadConfig(file));
        if (config) {
            check(Config::configuration() == config.get());
            (void)config->homePage();
            (void)config->source();
            (void)config->title();
            (void)config->aboutApplicationMenuText();
            (void)config->docTitles();
        }
    }
    check(Config::configuration() == nullptr);

    // The bytes as the dictionary with a small list, then as the list with
    // the dictionary read before.
    const qsizetype half = input.size() / 2;
    Index index { QStringList(), QString() };
    index.setDictionaryFile(put("dict", input));
    index.setDocListFile(put("doc", input.mid(half)));
    const bool read = index.readDict();
    check(read || index.dictionaryEmpty());
    for (const QString &page : index.query({ QStringLiteral("a*") }, {}, {}))
        check(index.documentList().contains(page));
    return 0;
}
