#pragma once

#include "core/AppError.h"

#include <QString>
#include <exception>
#include <functional>

// The application's default error handling. Every event handler runs its body through guarded():
// an error ends that handler, its message is shown, and the program goes on.
namespace ErrorBox {

// Who shows the message; the application installs its message box here at start.
// Without one, the message goes to the log.
void setPresenter(std::function<void(const QString &message)> presenter);
void show(const QString &message);

template <typename Fn>
void guarded(Fn &&fn)
{
    try {
        fn();
    } catch (const AppError &e) {
        show(e.message());
    } catch (const std::exception &e) {
        show(QString::fromUtf8(e.what()));
    }
}

}   // namespace ErrorBox
