#pragma once

// Registration of Qt Test classes into one executable per subsystem folder.
// Write OST_TEST(ClassName) at the start of a line after the class; the
// build turns each such line into a CTest test that runs only that class.

#include <QObject>
#include <QTest>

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
