#pragma once

#include <QObject>
#include <QString>
#include <initializer_list>
#include <utility>

// Gives each control the component name it had on the original form. The settings file's keys
// are built from these names, and tests find the controls by them.
inline void setObjectNames(std::initializer_list<std::pair<QObject *, const char *>> names)
{
    for (const auto &[object, name] : names)
        object->setObjectName(QString::fromLatin1(name));
}
