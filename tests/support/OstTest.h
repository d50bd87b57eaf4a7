#pragma once

// Registration of Qt Test classes into one executable per subsystem folder.
// Write OST_TEST(ClassName) at the start of a line after the class; the
// build turns each such line into a CTest test that runs only that class.

#include <QObject>
#include <QTest>

// The waiting checks give up after a minute rather than Qt's five seconds:
// the suite runs its tests side by side on small machines, where a dialog
// that shows in a millisecond on a quiet desktop can take seconds. A check
// that passes returns as soon as it holds, so only a failure waits longer.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define OST_WAIT_MS 60000
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), OST_WAIT_MS)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), OST_WAIT_MS)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), (expected), OST_WAIT_MS)

#include <functional>
#include <memory>
#include <vector>

namespace ost {

struct TestEntry {
    const char *name;
    std::function<std::unique_ptr<QObject>()> make;
};

std::vector<TestEntry> &testRegistry();

template <typename T>
struct TestRegistrar {
    explicit TestRegistrar(const char *name)
    {
        testRegistry().push_back({name, [] { return std::unique_ptr<QObject>(new T); }});
    }
};

} // namespace ost

#define OST_TEST(Cls) static ::ost::TestRegistrar<Cls> ost_test_registrar_##Cls(#Cls);
