#pragma once

#include "model/Study.h"

#include <type_traits>
#include <utility>

class DB;

// How the login window makes, names and checks the study it opens. The
// study model grows its own load while the window is built; these keep the
// window to the one form it will have and compile against the model as it
// stands.
namespace StudyOpening {

template <typename S, typename = void> struct HasNumberName : std::false_type
{
};
template <typename S>
struct HasNumberName<S, std::void_t<decltype(std::declval<S &>().setNumberName(0u, QString()))>> : std::true_type
{
};
template <typename S, typename = void> struct HasLoad : std::false_type
{
};
template <typename S> struct HasLoad<S, std::void_t<decltype(std::declval<S &>().Load())>> : std::true_type
{
};
template <typename S, typename = void> struct HasVisitMap : std::false_type
{
};
template <typename S>
struct HasVisitMap<S, std::void_t<decltype(std::declval<S &>().visitMap.records)>> : std::true_type
{
};

template <typename S = Study> S *make(DB *db)
{
    if constexpr (std::is_constructible_v<S, DB *>)
        return new S(db);
    else
        return new S();
}

template <typename S = Study> void setNumberName(S *study, unsigned number, const QString &name)
{
    if constexpr (HasNumberName<S>::value)
        study->setNumberName(number, name);
}

template <typename S = Study> constexpr bool canLoad()
{
    return HasLoad<S>::value;
}

// The outcome arrives by the study's load signals; without a load of the
// model's own this does nothing and returns false.
template <typename S = Study> bool load(S *study)
{
    if constexpr (HasLoad<S>::value)
        return study->Load();
    else
        return false;
}

template <typename S = Study> bool hasNoSites(S *study)
{
    return study->centers.getCenterList().isEmpty();
}

template <typename S = Study> bool hasNoVisits(S *study)
{
    if constexpr (HasVisitMap<S>::value)
        return study->visitMap.records.isEmpty();
    else
        return false;
}

} // namespace StudyOpening
