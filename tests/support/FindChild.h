#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>

// A widget or action of a window, found by its object name (the component name it had on the
// original form). A missing child fails the test that asked instead of crashing the runner.
template <class T>
T *child(const QObject *parent, const char *name)
{
    T *found = parent ? parent->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("no child named ") + name);
    return found;
}

template <class T, class Owner>
T *child(const std::unique_ptr<Owner> &parent, const char *name)
{
    return child<T>(parent.get(), name);
}
