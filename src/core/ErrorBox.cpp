/*
 * Holds one process-wide presenter, which show looks up at each call.
 */
#include "ErrorBox.h"

#include <QDebug>

namespace ErrorBox {
namespace {
std::function<void(const QString &)> &presenter()
{
    // Built on first use, so a call during static initialisation finds it ready.
    static std::function<void(const QString &)> p;
    return p;
}
}   // namespace

void setPresenter(std::function<void(const QString &)> p)
{
    presenter() = std::move(p);
}

void show(const QString &message)
{
    if (presenter())
        presenter()(message);
    else
        qWarning().noquote() << message;
}

}   // namespace ErrorBox
