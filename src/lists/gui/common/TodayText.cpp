#include "lists/gui/common/TodayText.h"

#include "model/VXdateTime.h"

namespace fieldsearch {

QString todayText()
{
    return VXdateTime::now().date().toString(QStringLiteral("yy/MM/dd"));
}

} // namespace fieldsearch
