#include "Wipe.h"

#include <QByteArray>
#include <QString>
#include <cstring>

namespace {

// A write the compiler may not drop as dead, though the memory is released right after.
void overwrite(void *data, std::size_t size)
{
    std::memset(data, 0, size);
    asm volatile("" : : "r"(data) : "memory");
}

}   // namespace

void wipe(QString &text)
{
    if (text.isDetached() && !text.isEmpty())
        overwrite(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

void wipe(QByteArray &bytes)
{
    if (bytes.isDetached() && !bytes.isEmpty())
        overwrite(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}
