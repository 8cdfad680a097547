#pragma once

// What the fuzz targets share: a check that stops the run where a rule is broken, and the input
// read as a few texts.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Fails the input (libFuzzer keeps it as a crash) with the rule that did not hold.
#define CHECK(cond)                                                                                          \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                    \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// The input as `count` texts in UTF-8, separated by NUL bytes; those it does not hold are empty.
inline QList<QString> fuzzTexts(const uint8_t *data, size_t size, qsizetype count)
{
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    QList<QString> texts;
    for (qsizetype i = 0; i < count; ++i)
        texts << (i < parts.size() ? QString::fromUtf8(parts[i]) : QString());
    return texts;
}
