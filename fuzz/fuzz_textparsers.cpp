// The text readers of the utilities: CSV lines, edit-check call lists,
// search terms, report parameters, control numbers and XML reply headers.

#include "util/ControlNumbers.h"
#include "util/SearchTerms.h"
#include "util/TextFunctions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    const QStringList fields = parseCSV(text);
    // A protected value reads back as itself.
    for (const QString &field : fields) {
        if (parseCSV(protectCSV(field) + QStringLiteral(",x")).value(0) != field && !field.isEmpty())
            std::abort();
    }
    getEcList(text);
    parseSearchTerms(text);
    QString parameters = text;
    QString message;
    checkPara(parameters, message);
    QString program = text;
    checkProg(program);

    const QString number = computeQCControlNumber(text.left(6), text.mid(6, 6));
    if (!number.isEmpty() && QcCntlNo2SiteDate(number, true) == number)
        std::abort();
    QcCntlNo2SiteDate(text, true);
    QcCntlNo2SiteDate(text, false);

    bool ok = true;
    QString error;
    parseXMLResponseHeader(text, &ok, error);
    return 0;
}
