#pragma once

// A widget's part by object name, as a user finds it; a missing part fails the test.

#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace bruneld::test {

template <typename T = QWidget>
T *namedChild(const QObject *parent, const QString &name)
{
    T *found = parent ? parent->findChild<T *>(name) : nullptr;
    EXPECT_NE(found, nullptr) << "no " << name.toStdString();
    return found;
}

} // namespace bruneld::test
